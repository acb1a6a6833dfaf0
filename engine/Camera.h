#pragma once
#include <string>

#include "engine/Vector.h"

namespace bv {

// A named view position: camera-affected objects draw shifted by it.
class Camera {
public:
    Camera();
    explicit Camera(std::string name);
    Camera(std::string name, Vector pos);
    Vector getCameraPos() const;
    void setCameraPos(Vector pos);
    std::string getCameraName() const;
    void setCameraName(std::string name);

private:
    Vector cameraPos;
    std::string cameraName;
};

} // namespace bv
