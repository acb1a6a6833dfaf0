#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/RealClock.h"

namespace bv {

class PlatformCoroutine;

// Work that would hold up the frames for longer than a frame, run on the
// frame thread a slice at a time where no other thread can take it (a
// browser): each resume() runs it until it reaches a pause point
// (SlicedWork::pausePoint) once its slice of time is spent, and the next
// resume() goes on from there, until the work returns. Where the platform
// cannot stop work in the middle (Platform::makeCoroutine gives none), the
// first resume() runs it to its end, as a plain call would.
//
// The work must end soon once asked to (a stop flag it reads at its pause
// points): destroyed before it has returned, a SlicedWork runs it to its end.
class SlicedWork {
public:
    explicit SlicedWork(std::function<void()> work);
    ~SlicedWork();
    SlicedWork(const SlicedWork&) = delete;
    SlicedWork& operator=(const SlicedWork&) = delete;

    // Runs the work for about `sliceMicroseconds` of real time (on to its
    // next pause point after that), or to its end when the slice is 0 or
    // less; true once the work has returned.
    bool resume(long long sliceMicroseconds);
    bool isDone() const;
    // Whether the work can stop in the middle here (false: it runs whole).
    bool isSliced() const;

    // Called by the work where it may stop for now; returns at once outside
    // sliced work, within its slice, and on any thread but the work's.
    static void pausePoint();

private:
    void runWork();

    std::function<void()> work;
    std::unique_ptr<PlatformCoroutine> coroutine;
    bool done;
    long long sliceMicroseconds;
    RealClock sliceClock;
    // The thread the work runs on, once it has begun.
    std::atomic<std::thread::id> workThread;
};

} // namespace bv
