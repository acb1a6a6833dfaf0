#include "engine/Camera.h"

#include <utility>

#include "engine/CameraManager.h"
#include "engine/WorldManager.h"

namespace bv {

Camera::Camera() : cameraPos(0, 0), cameraName("UNDEFINED_CAMERA") {}

Camera::Camera(std::string name) : cameraPos(0, 0), cameraName(std::move(name)) {}

Camera::Camera(std::string name, Vector pos) : cameraPos(pos), cameraName(std::move(name)) {}

Vector Camera::getCameraPos() const {
    return cameraPos;
}

void Camera::setCameraPos(Vector pos) {
    cameraPos = pos;
    // Moving the camera that is in use changes what is in view: tell the
    // objects that just left it.
    CameraManager& cameras = CameraManager::getInstance();
    const Camera* current = cameras.getCurrentCamera();
    if (current != nullptr && current->getCameraName() == cameraName) {
        WorldManager::getInstance().massFrustromCheck();
    }
}

std::string Camera::getCameraName() const {
    return cameraName;
}

void Camera::setCameraName(std::string name) {
    cameraName = std::move(name);
}

} // namespace bv
