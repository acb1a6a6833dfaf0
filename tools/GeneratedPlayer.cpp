#include "tools/GeneratedPlayer.h"

#include "engine/ObjectList.h"
#include "engine/UniformDraw.h"
#include "engine/WorldManager.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "mapgen/MapBuilder.h"

namespace {

namespace Key = bv::Keyboard;

template <typename T> T* newestOf(const char* type) {
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
    T* newest = nullptr;
    for (int i = 0; i < found.getCount(); ++i) {
        if (newest == nullptr || found[i]->getId() > newest->getId()) {
            newest = dynamic_cast<T*>(found[i]);
        }
    }
    return newest;
}

bool mapIsBeingMade() {
    auto* builder = newestOf<pellun::MapBuilder>("mapBuilder");
    return builder != nullptr && !builder->isMapBuildFinished();
}

void tap(bv::InputTimeline& timeline, unsigned long long frame, Key::Key key) {
    timeline.addKeyPress(frame, key);
    timeline.addKeyRelease(frame, key);
}

} // namespace

GeneratedPlayer::GeneratedPlayer(std::uint32_t seed) : random(seed) {}

int GeneratedPlayer::draw(int low, int high) {
    return bv::drawUniform(random, low, high);
}

bool GeneratedPlayer::isDone() const {
    return stage == Stage::DONE;
}

bool GeneratedPlayer::hasDied() const {
    return died;
}

void GeneratedPlayer::plan(bv::InputTimeline& timeline, unsigned long long frame) {
    switch (stage) {
    case Stage::TITLE:
        planTitle(timeline, frame);
        break;
    case Stage::PLAYING:
        planPlay(timeline, frame);
        break;
    case Stage::DEATH_SCREEN:
        planDeathScreen(timeline, frame);
        break;
    case Stage::DONE:
        break;
    }
}

void GeneratedPlayer::planTitle(bv::InputTimeline& timeline, unsigned long long frame) {
    if (newestOf<Hero>("Hero") != nullptr) {
        stage = Stage::PLAYING;
        wait = draw(5, 20);
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    // Now and then a look at a menu screen first, as players do.
    const int choice = draw(0, 9);
    if (choice == 0) {
        tap(timeline, frame, Key::H);
    } else if (choice == 1) {
        tap(timeline, frame, Key::C);
    } else if (choice <= 3) {
        tap(timeline, frame, Key::S);
    } else {
        tap(timeline, frame, Key::P);
    }
    wait = draw(3, 15);
}

void GeneratedPlayer::planPlay(bv::InputTimeline& timeline, unsigned long long frame) {
    if (newestOf<GameOver>("GameOver") != nullptr) {
        if (holding > 0) {
            timeline.addKeyRelease(frame, Key::W);
            holding = 0;
        }
        died = true;
        stage = Stage::DEATH_SCREEN;
        wait = draw(0, 10);
        return;
    }
    if (holding > 0 && --holding == 0) {
        timeline.addKeyRelease(frame, Key::W);
        wait = draw(1, 6);
        return;
    }
    if (holding > 0 || mapIsBeingMade()) {
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    const int choice = draw(0, 99);
    if (choice < 55) {
        tap(timeline, frame, draw(0, 3) == 0 ? Key::SPACE : Key::W);
    } else if (choice < 65) {
        // Held over a few hops.
        timeline.addKeyPress(frame, Key::W);
        holding = draw(6, 30);
        return;
    } else if (choice < 82) {
        tap(timeline, frame, Key::A);
    } else {
        tap(timeline, frame, Key::D);
    }
    wait = draw(0, 8);
}

void GeneratedPlayer::planDeathScreen(bv::InputTimeline& timeline, unsigned long long frame) {
    const auto* screen = newestOf<GameOver>("GameOver");
    if (screen == nullptr) {
        stage = Stage::DONE;
        return;
    }
    if (screen->getInputDelay() > 0 || screen->isReturnRequested()) {
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    if (screen->isAwaitingInitials()) {
        if (initialsTyped < 3) {
            tap(timeline, frame, static_cast<Key::Key>(Key::A + draw(0, 25)));
            ++initialsTyped;
        } else {
            tap(timeline, frame, Key::ENTER);
        }
    } else {
        tap(timeline, frame, Key::SPACE);
    }
    wait = draw(1, 8);
}
