#pragma once
#include <emscripten/fiber.h>
#include <functional>
#include <memory>

#include "engine/PlatformCoroutine.h"

namespace bv {

// A coroutine in a browser tab, which has one thread: an emscripten fiber (a
// C stack of its own, switched to and from with Asyncify), so work spread
// over frames stops where it is and goes on at the next frame.
class BrowserCoroutine : public PlatformCoroutine {
public:
    explicit BrowserCoroutine(std::function<void()> routine);

    bool resume() override;
    void suspend() override;

private:
    static void enter(void* coroutine);

    std::function<void()> routine;
    // Left as the allocator gives them: nothing reads them before writing.
    std::unique_ptr<char[]> stack;
    std::unique_ptr<char[]> routineUnwound;
    std::unique_ptr<char[]> callerUnwound;
    emscripten_fiber_t routineFiber;
    emscripten_fiber_t callerFiber;
    bool finished;
};

} // namespace bv
