// The engine's accessors that answer in the desktop window library's own
// types. They live with the desktop platform, so the rest of the engine
// builds without SFML; on any other platform they answer null or empty.
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "engine/DisplayManager.h"
#include "engine/InputManager.h"
#include "engine/Music.h"
#include "engine/Sound.h"
#include "engine/desktop/DesktopMusic.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/DesktopSound.h"

namespace bv {

sf::RenderWindow* DisplayManager::getWindow() const {
    if (!isStarted() || currentPlatform().getType() != PlatformType::DESKTOP) {
        return nullptr;
    }
    return DesktopPlatform::getInstance().getRenderWindow();
}

bool InputManager::handleWindowEvent(const sf::Event& event) {
    return handlePlatformEvent(DesktopPlatform::getInstance().translate(event));
}

sf::Sound Sound::getSound() const {
    const auto* desktop = dynamic_cast<const DesktopSound*>(getPlatformSound());
    if (desktop != nullptr && desktop->getSfmlSound() != nullptr) {
        return *desktop->getSfmlSound();
    }
    return sf::Sound();
}

sf::Music* Music::getMusic() const {
    const auto* desktop = dynamic_cast<const DesktopMusic*>(getPlatformMusic());
    return desktop != nullptr ? desktop->getSfmlMusic() : nullptr;
}

} // namespace bv
