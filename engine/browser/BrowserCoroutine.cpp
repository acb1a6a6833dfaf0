#include "engine/browser/BrowserCoroutine.h"

#include <utility>

namespace bv {

namespace {

// The routine's own C stack: the map's planning keeps its plan on the heap
// and needs little more.
constexpr std::size_t STACK_BYTES = 512 * 1024;
// Where Asyncify keeps a side's call stack while the other side runs: the
// frame loop's calls down to the step handler, or the routine's down to its
// pause point.
constexpr std::size_t UNWOUND_BYTES = 128 * 1024;

} // namespace

BrowserCoroutine::BrowserCoroutine(std::function<void()> toRun)
    : routine(std::move(toRun)), stack(new char[STACK_BYTES]),
      routineUnwound(new char[UNWOUND_BYTES]),
      callerUnwound(new char[UNWOUND_BYTES]), routineFiber{}, callerFiber{}, finished(false) {
    emscripten_fiber_init(&routineFiber, &BrowserCoroutine::enter, this, stack.get(), STACK_BYTES,
                          routineUnwound.get(), UNWOUND_BYTES);
}

void BrowserCoroutine::enter(void* self) {
    auto* coroutine = static_cast<BrowserCoroutine*>(self);
    coroutine->routine();
    coroutine->finished = true;
    // A fiber must never return from its entry: back to the caller for good.
    emscripten_fiber_swap(&coroutine->routineFiber, &coroutine->callerFiber);
}

bool BrowserCoroutine::resume() {
    if (finished) {
        return true;
    }
    // The caller is wherever this is called from, a new place every time.
    emscripten_fiber_init_from_current_context(&callerFiber, callerUnwound.get(), UNWOUND_BYTES);
    emscripten_fiber_swap(&callerFiber, &routineFiber);
    return finished;
}

void BrowserCoroutine::suspend() {
    emscripten_fiber_swap(&routineFiber, &callerFiber);
}

} // namespace bv
