#include "engine/SlicedWork.h"

#include <utility>

#include "engine/LogManager.h"
#include "engine/Platform.h"
#include "engine/PlatformCoroutine.h"

namespace bv {

namespace {

// The work being resumed now, if any: only ever one, since resume() waits
// for its slice to end.
std::atomic<SlicedWork*> running{nullptr};

} // namespace

SlicedWork::SlicedWork(std::function<void()> toDo)
    : work(std::move(toDo)), done(false), sliceMicroseconds(0) {
    coroutine = currentPlatform().makeCoroutine([this] { runWork(); });
}

SlicedWork::~SlicedWork() {
    resume(0);
}

void SlicedWork::runWork() {
    workThread.store(std::this_thread::get_id());
    try {
        work();
    } catch (...) {
        // Nothing may leave a coroutine's stack; the work ends here.
        LogManager::getInstance().writeLog("sliced work: the work ended with an exception");
    }
}

bool SlicedWork::resume(long long slice) {
    if (done) {
        return true;
    }
    if (coroutine == nullptr) {
        runWork();
        done = true;
        return true;
    }
    sliceMicroseconds = slice;
    sliceClock.delta();
    SlicedWork* const outer = running.exchange(this);
    done = coroutine->resume();
    running.store(outer);
    return done;
}

bool SlicedWork::isDone() const {
    return done;
}

bool SlicedWork::isSliced() const {
    return coroutine != nullptr;
}

void SlicedWork::pausePoint() {
    SlicedWork* const current = running.load();
    if (current == nullptr || current->workThread.load() != std::this_thread::get_id() ||
        current->sliceMicroseconds <= 0 ||
        current->sliceClock.split() < current->sliceMicroseconds) {
        return;
    }
    current->coroutine->suspend();
}

} // namespace bv
