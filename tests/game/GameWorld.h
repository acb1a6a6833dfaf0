#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "game/HighScores.h"
#include "tests/common/TestWorld.h"

// One key event of a scripted frame.
struct KeyAction {
    bv::Keyboard::Key key;
    bv::EventKeyboardAction action = bv::KEY_PRESSED;
};

// The running engine with the game's assets loaded and no high-score file.
// Frames are run by hand, in the frame loop's order, with scripted keys in
// place of the window's input; each ends as the loop ends its frames, so the
// engine's time moves on a frame (33 ms on the headless platform).
class GameWorld : public TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::remove(HIGH_SCORE_FILE.c_str());
    }

    void TearDown() override {
        TestWorld::TearDown();
        std::remove(HIGH_SCORE_FILE.c_str());
    }

    static void sendKey(bv::Keyboard::Key key, bv::EventKeyboardAction action = bv::KEY_PRESSED) {
        bv::EventKeyboard event;
        event.setKey(key);
        event.setKeyboardAction(action);
        bv::GameManager::getInstance().onEvent(&event);
    }

    // Step, keys, world update, drawing, end of the frame; the queued
    // characters are dropped instead of shown.
    void frame(const std::vector<KeyAction>& keys = {}) {
        beginFrame(keys);
        endFrame();
    }

    // The first half of a frame: step and keys. Objects marked for deletion
    // in it are still there to inspect until endFrame().
    void beginFrame(const std::vector<KeyAction>& keys = {}) {
        frameClock.delta();
        bv::EventStep step(stepCount++);
        bv::GameManager::getInstance().onEvent(&step);
        for (const KeyAction& key : keys) {
            sendKey(key.key, key.action);
        }
    }

    void endFrame() {
        world().update();
        world().draw();
        bv::DisplayManager::getInstance().clear();
        bv::GameManager::getInstance().endFrame(frameClock.delta(), false);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // A frame in which the key goes down (and stays down).
    void press(bv::Keyboard::Key key) { frame({{key, bv::KEY_PRESSED}}); }
    // A frame in which the key goes down and comes up again.
    void tap(bv::Keyboard::Key key) { frame({{key, bv::KEY_PRESSED}, {key, bv::KEY_RELEASED}}); }

    static int count(const std::string& type) { return world().objectsOfTypeCount(type); }

    template <typename T> static T* newest(const std::string& type) {
        bv::ObjectList found = world().objectsOfType(type);
        T* best = nullptr;
        for (int i = 0; i < found.getCount(); ++i) {
            if (best == nullptr || found[i]->getId() > best->getId()) {
                best = dynamic_cast<T*>(found[i]);
            }
        }
        return best;
    }

    static std::string readFile(const std::string& name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void writeFile(const std::string& name, const std::string& text) {
        std::ofstream out(name, std::ios::trunc);
        out << text;
    }

    unsigned long long stepCount = 0;
    bv::Clock frameClock;
};
