/*
 * Declares the single shared set of views, reached through getInstance, which is filled by name
 * after startUp and hands out pointers into its own storage.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Manager.h"

namespace bv {

// Keeps the named cameras and which one is current.
class CameraManager : public Manager {
public:
    static CameraManager& getInstance();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    int startUp() override;
    void shutDown() override;
    int addCamera(std::string name);
    int addCamera(std::string name, Vector pos);
    int removeCamera(std::string name);
    Camera* getCamera(std::string name);
    int setCurrentCamera(std::string name);
    Camera* getCurrentCamera();
    int getCount() const;
    bool isEmpty() const;
    int clear();

private:
    CameraManager();
    // An index into cameras, not a pointer, so it survives the vector growing; it is 0 when there
    // are none.
    int currentCamera;
    std::vector<Camera> cameras;
};

} // namespace bv
