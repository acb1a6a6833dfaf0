#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "engine/EventKeyboard.h"
#include "engine/Platform.h"

namespace bv {

// Input events placed on the frames they belong to, by step number: what a
// replay plays back (bv::Recorder builds one from a recording) and what
// scripted play sends (the self-test, the soak, tests). An event goes to a
// frame's input step, as a platform's would, or, for a script that lets a key
// go between two frames, before the frame's step.
//
// While a timeline drives the input manager (InputManager::setTimeline),
// each frame's input step hands the game that frame's events from it, in the
// order they were added, exactly as if the platform had reported them; the
// platform's own events are read and dropped, so nothing a real keyboard or
// window does reaches the game. With window controls on, the window still
// answers its own controls: closing it ends the game, a resize fits the
// picture, F11 switches full screen when the display has it do so, and a
// press of the stop key ends the frame loop.
class InputTimeline {
public:
    // Adds an event after those already on the frame's input step.
    void add(unsigned long long frame, const PlatformEvent& event);
    void addKeyPress(unsigned long long frame, Keyboard::Key key);
    void addKeyRelease(unsigned long long frame, Keyboard::Key key);
    // Adds an event after those already waiting for the frame's start,
    // before its step.
    void addBeforeStep(unsigned long long frame, const PlatformEvent& event);
    // Takes the frame's events of its input step (or of its start), in the
    // order added; none when it has none.
    std::vector<PlatformEvent> take(unsigned long long frame);
    std::vector<PlatformEvent> takeBeforeStep(unsigned long long frame);
    // Events on frames from `frame` on, not yet taken.
    std::size_t countFrom(unsigned long long frame) const;
    void clear();

    // Whether the window's own close, resize and full-screen switch still
    // act while the timeline drives (a replay in a window); off until set.
    void setWindowControls(bool enabled);
    bool getWindowControls() const;
    // A real key whose press ends the frame loop while window controls are
    // on (Keyboard::UNDEFINED_KEY for none, the default).
    void setStopKey(Keyboard::Key key);
    Keyboard::Key getStopKey() const;

private:
    using Frames = std::map<unsigned long long, std::vector<PlatformEvent>>;
    static std::vector<PlatformEvent> takeFrom(Frames& frames, unsigned long long frame);

    Frames frames;
    Frames beforeStep;
    bool windowControls = false;
    Keyboard::Key stopKey = Keyboard::UNDEFINED_KEY;
};

} // namespace bv
