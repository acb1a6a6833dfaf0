#pragma once

namespace bv {

// A routine that runs on a stack of its own and can stop in the middle and go
// on later from there, on the frame thread: what a platform that has no
// threads gives for work spread over frames (Platform::makeCoroutine, for
// bv::SlicedWork).
class PlatformCoroutine {
public:
    PlatformCoroutine() = default;
    virtual ~PlatformCoroutine() = default;
    PlatformCoroutine(const PlatformCoroutine&) = delete;
    PlatformCoroutine& operator=(const PlatformCoroutine&) = delete;

    // Runs the routine from where it stopped until it suspends or returns;
    // true once it has returned (and at once after that).
    virtual bool resume() = 0;
    // From inside the routine: back to the resume() that ran it, until the
    // next resume().
    virtual void suspend() = 0;
};

} // namespace bv
