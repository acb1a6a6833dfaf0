#pragma once
#include <deque>
#include <random>
#include <vector>

#include "engine/EventKeyboard.h"
#include "selftest/Harness.h"
#include "tools/MapDoneWatcher.h"

// The soak's hands and dice. Every frame goes through the self-test's frame
// and key routines (selftest/Harness.h) with the keys pressed in it; after
// frames have run it takes what the map-generation-done watcher saw; and it
// makes the run's random choices from one engine seeded with the run's seed,
// so that a seed repeats the soak's choices.
class SoakPlayer {
public:
    using Key = bv::Keyboard::Key;

    SoakPlayer(unsigned int seed, MapDoneWatcher* watcher) : watcher(watcher), random(seed) {}

    // --- frames and keys ---------------------------------------------------
    void frame(const std::vector<selftest::KeyAction>& keys = {});
    void idle(int count);
    // The key goes down in a frame and comes up right after it.
    void tap(Key key);
    void tapTogether(const std::vector<Key>& keys);
    void press(Key key);
    void release(Key key);

    // Frames run so far, those of the harness's own routines included.
    long long frames() const { return framesRun; }
    // Called after every frame, by the frame observer.
    void countFrame() { ++framesRun; }

    // Takes what the watcher heard: after frames that the harness's own
    // routines ran (its waits and typing), as frame() and the taps do.
    void afterFrames();
    // Done events heard and not yet taken, oldest first.
    std::deque<MapDoneWatcher::Report>& doneReports() { return reports; }

    // --- choices -------------------------------------------------------------
    bool chance(double probability);
    int pick(int low, int high);
    // A number from 0 up to 1.
    double uniform();
    template <typename T> T pickOf(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(pick(0, static_cast<int>(choices.size()) - 1))];
    }

private:
    MapDoneWatcher* watcher;
    std::mt19937 random;
    long long framesRun = 0;
    std::deque<MapDoneWatcher::Report> reports;
};
