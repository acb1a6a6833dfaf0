/*
 * Runs frames through the self-test harness and then moves the watcher's reports into a queue for
 * the caller. The random choices share one engine, so adding, dropping or reordering a draw
 * changes all later ones for the same seed.
 */
#include "tools/SoakPlayer.h"

#include <utility>

#include "tools/GameInvariants.h"

void SoakPlayer::frame(const std::vector<selftest::KeyAction>& keys) {
    selftest::runFrameKeys(keys);
    afterFrames();
}

void SoakPlayer::idle(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

void SoakPlayer::tap(Key key) {
    selftest::pressKey(key);
    afterFrames();
}

void SoakPlayer::tapTogether(const std::vector<Key>& keys) {
    std::vector<selftest::KeyAction> actions;
    for (Key key : keys) {
        actions.push_back({key, bv::KEY_PRESSED});
    }
    // All presses go into one frame, and the releases wait until it has run.
    frame(actions);
    for (Key key : keys) {
        release(key);
    }
}

void SoakPlayer::press(Key key) {
    frame({{key, bv::KEY_PRESSED}});
}

void SoakPlayer::release(Key key) {
    selftest::releaseKeys({key});
}

// Takes the watcher's reports after frames have run: a done event that
// listed an object missing from the world is a fault at once.
void SoakPlayer::afterFrames() {
    for (MapDoneWatcher::Report& report : watcher->takeReports()) {
        // Checked before the move, which may leave the report empty.
        checkDoneEventListsWorldObjects(report);
        reports.push_back(std::move(report));
    }
}

bool SoakPlayer::chance(double probability) {
    return uniform() < probability;
}

// Both ends are included. low must not exceed high, so pickOf needs a non-empty list.
int SoakPlayer::pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

double SoakPlayer::uniform() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}
