#include "engine/InputManager.h"

namespace bv {

const int SF_TO_BV_KEYCODE_LUT[102] = {};
const int BV_TO_SF_KEYCODE_LUT[95] = {};

Keyboard::Key SFKeycodeToBrevaneKeycode(sf::Keyboard::Key) {
    return Keyboard::UNDEFINED_KEY;
}
sf::Keyboard::Key BrevaneKeycodeToSFKeycode(Keyboard::Key) {
    return sf::Keyboard::Unknown;
}

InputManager::InputManager()
    : leftPressed(false), middlePressed(false), rightPressed(false), otherPressed(false),
      clickThreshold(0) {
    setType("InputManager");
}

InputManager& InputManager::getInstance() {
    static InputManager inputKeeper;
    return inputKeeper;
}

int InputManager::startUp() {
    return -1;
}
void InputManager::shutDown() {
    Manager::shutDown();
}
void InputManager::getInput() {}

} // namespace bv
