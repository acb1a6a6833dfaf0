/*
 * Holds the cameras by value in one vector and marks the current one by its index, so a removal
 * has to keep that index on the right camera. Cameras are looked up by name, and adding a name
 * already held fails. Outside startUp and shutDown the lookups and changes are refused with -1 or
 * nullptr.
 */
#include "engine/CameraManager.h"

#include <utility>

#include "engine/WorldManager.h"

namespace bv {

CameraManager::CameraManager() : currentCamera(0) {
    setType("CameraManager");
}

CameraManager& CameraManager::getInstance() {
    static CameraManager CameraMan;
    return CameraMan;
}

int CameraManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    cameras.clear();
    currentCamera = 0;
    return Manager::startUp();
}

void CameraManager::shutDown() {
    cameras.clear();
    currentCamera = 0;
    Manager::shutDown();
}

int CameraManager::addCamera(std::string name) {
    return addCamera(std::move(name), Vector(0, 0));
}

int CameraManager::addCamera(std::string name, Vector pos) {
    if (!isStarted()) {
        return -1;
    }
    for (const Camera& camera : cameras) {
        if (camera.getCameraName() == name) {
            return -1;
        }
    }
    // Growing the vector can move the cameras, so a pointer taken earlier from getCamera or
    // getCurrentCamera must be fetched again.
    cameras.emplace_back(std::move(name), pos);
    return 0;
}

int CameraManager::removeCamera(std::string name) {
    if (!isStarted() || cameras.empty()) {
        return -1;
    }
    // The loop goes on past the first match, since Camera::setCameraName can give two cameras the
    // same name.
    bool removed = false;
    // From the back, so the camera moved into a freed slot has been looked at already.
    for (int i = static_cast<int>(cameras.size()) - 1; i >= 0; --i) {
        if (cameras[i].getCameraName() != name) {
            continue;
        }
        const int last = static_cast<int>(cameras.size()) - 1;
        if (i != last) {
            cameras[i] = cameras[last];
        }
        cameras.pop_back();
        removed = true;
        // The last camera now sits in slot i. With A, B, C and C current (index 2), removing A
        // puts C in slot 0 and the index follows it there; removing the current camera makes slot
        // 0 current.
        if (currentCamera == i) {
            currentCamera = 0;
        } else if (currentCamera == last) {
            currentCamera = i;
        }
    }
    return removed ? 0 : -1;
}

Camera* CameraManager::getCamera(std::string name) {
    if (!isStarted()) {
        return nullptr;
    }
    for (Camera& camera : cameras) {
        if (camera.getCameraName() == name) {
            return &camera;
        }
    }
    return nullptr;
}

int CameraManager::setCurrentCamera(std::string name) {
    if (!isStarted()) {
        return -1;
    }
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (cameras[i].getCameraName() == name) {
            currentCamera = static_cast<int>(i);
            // Runs after the index is set, so code that asks for the current camera during the
            // check gets the new one.
            WorldManager::getInstance().massFrustromCheck();
            return 0;
        }
    }
    return -1;
}

Camera* CameraManager::getCurrentCamera() {
    if (!isStarted() || cameras.empty()) {
        return nullptr;
    }
    // The vector is not empty here, so slot 0 exists to fall back on.
    if (currentCamera < 0 || currentCamera >= static_cast<int>(cameras.size())) {
        currentCamera = 0;
    }
    return &cameras[static_cast<std::size_t>(currentCamera)];
}

int CameraManager::getCount() const {
    if (!isStarted()) {
        return -1;
    }
    return static_cast<int>(cameras.size());
}

bool CameraManager::isEmpty() const {
    if (!isStarted()) {
        return true;
    }
    return cameras.empty();
}

int CameraManager::clear() {
    if (!isStarted()) {
        return -1;
    }
    cameras.clear();
    currentCamera = 0;
    return 0;
}

} // namespace bv
