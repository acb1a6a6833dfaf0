#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/PlatformCoroutine.h"

namespace bv {

// A coroutine made of a thread that runs only while its caller waits, and
// back: the headless platform's, so that work spread over frames
// (bv::SlicedWork) runs here as it runs in a browser, one side at a time.
class ThreadCoroutine : public PlatformCoroutine {
public:
    explicit ThreadCoroutine(std::function<void()> routine);
    // The routine must have returned (SlicedWork sees to it).
    ~ThreadCoroutine() override;

    bool resume() override;
    void suspend() override;

private:
    std::function<void()> routine;
    std::thread thread;
    std::mutex turnLock;
    std::condition_variable turnChanged;
    // Whose turn it is: the routine's, or its caller's.
    bool routineTurn;
    bool finished;
};

} // namespace bv
