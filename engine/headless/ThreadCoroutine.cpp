/*
 * Passes control back and forth between a caller and a thread that runs the routine, under one
 * mutex and condition variable. resume() starts the thread on its first call, then waits until the
 * routine calls suspend() or returns. suspend() waits for the next resume().
 */
#include "engine/headless/ThreadCoroutine.h"

#include <utility>

namespace bv {

ThreadCoroutine::ThreadCoroutine(std::function<void()> toRun)
    : routine(std::move(toRun)), routineTurn(false), finished(false) {}

ThreadCoroutine::~ThreadCoroutine() {
    if (thread.joinable()) {
        thread.join();
    }
}

bool ThreadCoroutine::resume() {
    std::unique_lock<std::mutex> turn(turnLock);
    if (finished) {
        return true;
    }
    routineTurn = true;
    if (!thread.joinable()) {
        thread = std::thread([this] {
            {
                std::unique_lock<std::mutex> start(turnLock);
                turnChanged.wait(start, [this] { return routineTurn; });
            }
            // Runs with turnLock free, since suspend(), called from inside the routine, locks it.
            routine();
            const std::lock_guard<std::mutex> end(turnLock);
            finished = true;
            routineTurn = false;
            turnChanged.notify_all();
        });
    }
    turnChanged.notify_all();
    turnChanged.wait(turn, [this] { return !routineTurn; });
    return finished;
}

void ThreadCoroutine::suspend() {
    std::unique_lock<std::mutex> turn(turnLock);
    routineTurn = false;
    turnChanged.notify_all();
    turnChanged.wait(turn, [this] { return routineTurn; });
}

} // namespace bv
