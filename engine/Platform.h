#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"

namespace bv {

// A platform, by the name BREVANE_PLATFORM and GameManager::setPlatform take
// ("desktop", "headless", "terminal", ...). Every platform of a build is
// registered under its name (registerPlatform below), so a new platform
// needs no entry here: PlatformType("terminal") names it. The three
// constants are the names games and tests have always chosen by.
class PlatformType {
public:
    // `name` must outlive the program (a string literal).
    constexpr explicit PlatformType(const char* name) : name(name) {}
    constexpr const char* getName() const { return name; }
    friend constexpr bool operator==(PlatformType a, PlatformType b) {
        return std::string_view(a.name) == std::string_view(b.name);
    }

    static const PlatformType DESKTOP;
    static const PlatformType HEADLESS;
    static const PlatformType BROWSER;

private:
    const char* name;
};

inline constexpr PlatformType PlatformType::DESKTOP{"desktop"};
inline constexpr PlatformType PlatformType::HEADLESS{"headless"};
inline constexpr PlatformType PlatformType::BROWSER{"browser"};

// Prints the name (for test messages).
std::ostream& operator<<(std::ostream& out, PlatformType type);

// One corner of a queued quad, in picture pixels, with its colour and its
// texture coordinate in the platform's glyph texture (in texels). Laid out
// as the desktop's graphics library lays out its own vertex, so the desktop
// draws the display's queue as it stands.
struct Vertex {
    float x = 0;
    float y = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    float u = 0;
    float v = 0;
};

// One character cell as the display drew it: where (in cells, after the
// camera, not rounded), which character and its colours as packed
// 0xRRGGBBAA values. A blank cell (space, tab, newline) shows only its
// background.
struct CellDrawing {
    float column = 0;
    float row = 0;
    char character = ' ';
    unsigned int foreground = 0;
    unsigned int background = 0;
};

// Where the bold glyph of a character lies at a pixel size: its bounds
// relative to the pen position on the baseline, and its rectangle in the
// platform's glyph texture for that size.
struct GlyphBox {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    int textureLeft = 0;
    int textureTop = 0;
    int textureWidth = 0;
    int textureHeight = 0;
};

// The glyph a platform answers when it draws the frame from its cells, not
// from the quads: no font is rasterised and every glyph fills its cell from
// the top of the line.
GlyphBox wholeCellGlyph(unsigned int size, float cellWidth, float cellHeight);

// What the display hands the platform at a flush: the display's quads, drawn
// with the glyph texture of `glyphSize`, and the same frame as cells, for a
// platform that draws characters itself.
struct FrameBatch {
    const Vertex* vertices = nullptr;
    std::size_t vertexCount = 0;
    const CellDrawing* cells = nullptr;
    std::size_t cellCount = 0;
    unsigned int glyphSize = 0;
};

// An input event in the engine's own terms; the platform has already
// translated its key codes and pointer positions.
struct PlatformEvent {
    enum Type {
        OTHER,
        CLOSED,
        FOCUS_LOST,
        FOCUS_GAINED,
        KEY_PRESSED,
        KEY_RELEASED,
        MOUSE_PRESSED,
        MOUSE_RELEASED,
        MOUSE_MOVED,
        RESIZED,
    };
    Type type = OTHER;
    Keyboard::Key key = Keyboard::UNDEFINED_KEY;
    // A KEY_PRESSED the system repeats while the key is held (not the first
    // press); dropped while key repeat is off (Platform::setKeyRepeat).
    bool repeat = false;
    Mouse::Button button = Mouse::UNDEFINED_MOUSE_BUTTON;
    // The pointer, in picture pixels (0 .. 1472, 0 .. 960 for the standard
    // picture; outside it when the pointer is on a bar beside the picture).
    float x = 0;
    float y = 0;

    static PlatformEvent ofType(Type type) {
        PlatformEvent event;
        event.type = type;
        return event;
    }
    static PlatformEvent ofKey(Type type, Keyboard::Key key, bool repeat = false) {
        PlatformEvent event = ofType(type);
        event.key = key;
        event.repeat = repeat;
        return event;
    }
    static PlatformEvent ofButton(Type type, Mouse::Button button) {
        PlatformEvent event = ofType(type);
        event.button = button;
        return event;
    }
};

// The size of one cell in pixels: `pixels` across `cells`; 1 for a grid of
// no cells, as before a window opens.
inline float cellSize(int pixels, int cells) {
    return cells > 0 ? static_cast<float>(pixels) / static_cast<float>(cells) : 1.0f;
}

// What the display asks of the window it opens.
struct WindowSettings {
    std::string title;
    // The picture the game draws, in pixels (1472 x 960).
    int pictureWidth = 0;
    int pictureHeight = 0;
    // The grid of character cells it holds (115 x 30).
    int columns = 0;
    int rows = 0;
    // The glyph size its cells are drawn at (25).
    unsigned int glyphSize = 0;
    // The cell font, already looked up (FileLocations).
    std::string fontPath;
    // Open full screen (the screen's own size) instead of as a window.
    bool fullscreen = false;
    // The window's icon, a picture file already looked up (FileLocations);
    // "" for the platform's own. A platform without icons ignores it.
    std::string iconPath;

    // One cell of the picture in pixels (12.8 x 32); 1 before any is set.
    float cellWidth() const { return cellSize(pictureWidth, columns); }
    float cellHeight() const { return cellSize(pictureHeight, rows); }
};

class PlatformSound;
class PlatformCoroutine;

// Everything the engine needs of the machine it runs on: a window that
// shows a frame of quads and reports its input, a sound device, the pacing
// of frames and whether threads are there. The managers call only this.
//
// Each platform lives in a folder of its own under engine/ (desktop/,
// headless/, browser/, terminal/) with a platform.cmake that adds it to the
// build, and registers itself by name (registerPlatform). What every
// platform needs is done here once: the queue of input events and its
// filtering of repeated keys, the cell size, the frame's sleep and a silent
// sound. engine/template/ is a platform with every function stubbed and a
// line on what it must do: a new platform starts as a copy of it.
//
// Functions a platform must write are pure; the others do what a platform
// without the feature needs, and a platform overrides them when it has it.
class Platform {
public:
    explicit Platform(PlatformType type);
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    PlatformType getType() const;

    // --- The window -------------------------------------------------------

    // Opens the window for the picture and loads the cell font (closing one
    // already open first); 0, or -1 with the reason in `error` and nothing
    // left open. Input queued before is dropped, and held keys repeat until
    // setKeyRepeat says otherwise.
    int openWindow(const WindowSettings& settings, std::string& error);
    // Closes the window and forgets the font and the input queued;
    // harmless when none is open.
    void closeWindow();
    // Whether a window is open (between a successful openWindow and
    // closeWindow).
    bool isOpen() const;
    // The settings of the window open or last opened.
    const WindowSettings& getWindowSettings() const;
    // Shows the title where the platform has a place for one.
    virtual void setWindowTitle(const std::string& title);
    // Whether holding a key repeats its press: when off, the presses a
    // platform marks as repeats never reach the engine.
    void setKeyRepeat(bool enabled);
    bool getKeyRepeat() const;
    // Takes the next pending input event; false when there is none. Every
    // input event reaches the engine through here.
    bool pollEvent(PlatformEvent& event);
    // Whether the game waits for typed text (a death screen's initials): a
    // platform whose keyboard shows only for a text field (a phone's) shows
    // it at the player's next tap while this is on, and hides it when it goes
    // off; what is typed comes as key presses, as from any keyboard. A
    // platform with a keyboard always there does nothing.
    virtual void setTextInput(bool wanted);
    // Whether the machine has a touch screen, whose touches come as the
    // engine's input (see TouchGestures); false by default.
    virtual bool hasTouchScreen() const;
    // Scales the picture evenly into the window's present size (letterboxed,
    // never stretched); 0, or -1 when no window is open. A platform whose
    // picture never changes size has nothing to do.
    virtual int fitPictureToWindow();
    // Shows the picture full screen (letterboxed like a window, never
    // stretched) or back in a window. A platform that makes its window anew
    // for it keeps everything set on the old one (title, key repeat, the
    // hidden pointer, vertical sync), fits the picture to the new size and
    // reports a focus loss first, since keys held in the old window will not
    // be released in the new one. 0 once the window is in that state (a
    // platform with no full screen to switch may do nothing and answer 0),
    // -1 when this platform cannot show it.
    virtual int setFullscreen(bool fullscreen);

    // --- Drawing a frame --------------------------------------------------

    // The bold glyph of a character at a pixel size, from the cell font. The
    // glyph texture keeps a white square at its top-left corner: background
    // quads sample texel (1, 1) to show their vertex colour flat. A platform
    // that draws the frame from its cells keeps this one, which rasterises
    // nothing (wholeCellGlyph).
    virtual GlyphBox getGlyph(unsigned char character, unsigned int size);
    // Draws a batch over what the frame holds so far.
    virtual void draw(const FrameBatch& batch) = 0;
    // Shows the frame drawn since the last clear.
    virtual void display() = 0;
    // Starts the next frame: everything drawn is replaced by `color`
    // (packed 0xRRGGBBAA).
    virtual void clear(unsigned int color) = 0;

    // --- Sound ------------------------------------------------------------

    // A sound effect, decoded into memory when it loads. Without a sound
    // device: a silent one, which loads when its file can be read and plays
    // nothing (SilentSound).
    virtual std::unique_ptr<PlatformSound> makeSound();
    // A music track, streamed while it plays; silent as above.
    virtual std::unique_ptr<PlatformSound> makeMusic();

    // --- Frames and threads -----------------------------------------------

    // After a game has ended and its window closed: true once the player
    // asks to play again, where a program must not just end with its game (a
    // page would be left dead: it thanks the player and waits for a key or
    // a tap); false at once everywhere else.
    virtual bool waitToPlayAgain();
    // Runs the frame loop: calls `frame` until it answers false. A platform
    // whose frames are driven from outside hands `frame` to that instead
    // (the browser's need not: its endFrame gives the browser its turn).
    virtual void runLoop(const std::function<bool()>& frame);
    // Ends a frame of `frameTimeMs` whose work left `sleepMs` of it unused:
    // when `paced`, sleeps that long if it is 1 ms or more. A platform with a
    // clock of its own advances it by a whole frame time, paced or not.
    virtual void endFrame(int frameTimeMs, int sleepMs, bool paced);
    // Whether a map generator (or anything else) may start threads here.
    virtual bool hasThreads() const;
    // A routine that can stop in the middle and go on at a later frame, on
    // the frame thread (see PlatformCoroutine), for work spread over frames
    // where there are no threads (bv::SlicedWork); null where the platform
    // has none: such work then runs whole.
    virtual std::unique_ptr<PlatformCoroutine> makeCoroutine(std::function<void()> routine);
    // The game paused or went on (GameManager::setPaused): a platform shows
    // it where the player looks (the page says "paused") and may quiet its
    // sound meanwhile; one with nowhere to show it does nothing.
    virtual void showPaused(bool paused);
    // One turn of the frame loop while the game is paused, between two looks
    // at the input: sleeps a frame's time. A platform with a clock of its
    // own waits for nothing and leaves that clock where it is, as no frame
    // runs.
    virtual void waitWhilePaused(int frameTimeMs);

    // --- Files -----------------------------------------------------------

    // Makes what was written to the open file `descriptor` survive a crash
    // of the machine (fsync); true when it does. A platform whose files are
    // kept in a storage of their own (the browser's, brought up to date by
    // endSharedChange below) need do nothing here.
    virtual bool flushFile(int descriptor);

    // --- Files shared with other copies of the program ----------------------

    // Begins a change to files that other copies of the program running at
    // the same time may change too, where the platform keeps files in a
    // storage of its own that those copies share (a browser's tabs of one
    // page share its storage, each with a copy of the files in memory).
    // Waits at most `waitMilliseconds` for the lock every copy takes for such
    // a change, then brings `paths` in from the storage as the last change
    // left them. true once the lock is held; false with the reason in
    // `error`, and nothing held, when the wait ran out or the storage could
    // not be read. Where every copy reads and writes the files themselves
    // (the desktop, whose copies lock the files they share), there is
    // nothing to do.
    virtual bool beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                   std::string& error) {
        (void)paths;
        (void)waitMilliseconds;
        (void)error;
        return true;
    }
    // Ends the change begun last: stores `paths` as they now stand (one that
    // no longer exists leaves the storage too) and lets the next copy have
    // the lock. true once the storage holds them; false with the reason in
    // `error` when it did not take them within `waitMilliseconds`: it then
    // holds what it held before. An empty `paths` only lets the lock go.
    virtual bool endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                 std::string& error) {
        (void)paths;
        (void)waitMilliseconds;
        (void)error;
        return true;
    }

    // The same steps without waiting, for a game that keeps drawing frames
    // while the storage works: each start hands back the step's number at
    // once, and getSharedStep then answers PENDING until the platform is
    // done with it, and DONE, or FAILED with the reason in `error`, once;
    // after that the number is forgotten (and reads as FAILED). Changes run
    // one after another in the order begun. A platform whose steps cost
    // nothing keeps these: each start takes the waiting step above at once,
    // and its answer is there at the first look.
    enum class SharedStep { PENDING, DONE, FAILED };
    // beginSharedChange, not waiting.
    virtual int startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds);
    // endSharedChange, not waiting. Started with no change begun, it is a
    // change of its own that needs nothing brought in (files this copy alone
    // writes): it takes the common lock, stores `paths` and lets go.
    virtual int startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds);
    virtual SharedStep getSharedStep(int step, std::string& error);
    // Waits until the step is done, then answers as getSharedStep (never
    // PENDING): for a step that must end before the program goes on.
    virtual SharedStep finishSharedStep(int step, std::string& error);

protected:
    // Opens what openWindow promises, the settings already recorded; 0, or
    // -1 with the reason in `error` and nothing left open.
    virtual int open(const WindowSettings& settings, std::string& error) = 0;
    // Closes what open opened; called only while a window is open.
    virtual void close() = 0;
    // Hands the input that arrived since the last call to queueEvent; called
    // whenever pollEvent finds the queue empty. A platform whose input
    // arrives by callbacks queues it there and has nothing to do here.
    virtual void collectInput();
    // Tells the system whether to repeat held keys, for a platform whose
    // system can (the repeats it still sends are filtered anyway).
    virtual void applyKeyRepeat(bool enabled);
    // Adds an input event for the engine, in arrival order. A repeated
    // press is dropped here while key repeat is off.
    void queueEvent(const PlatformEvent& event);
    // Input events queued and not yet taken.
    std::size_t getQueuedEventCount() const;
    // Keeps the answer of a shared step done at once; its number.
    int keepSharedStepAnswer(bool done, const std::string& error);

private:
    PlatformType type;
    WindowSettings windowSettings;
    bool windowOpen;
    bool keyRepeat;
    std::deque<PlatformEvent> events;
    // The answers of shared steps done at once, until asked for.
    struct SharedStepAnswer {
        bool done = false;
        std::string error;
    };
    std::map<int, SharedStepAnswer> sharedStepAnswers;
    int lastSharedStep;
};

// --- The platforms of this build --------------------------------------------

// Gives the platform of a type; registered platforms are made on first use.
using PlatformInstance = Platform& (*)();
// Adds a platform to this build's list under its name; a second platform of
// the same name is refused (-1). The first one registered is the build's
// own. Each platform folder's register function calls it, and the build
// calls every folder's function once, before the first lookup.
int registerPlatform(PlatformType type, PlatformInstance instance);
// This build's platforms, in the order they were registered.
std::vector<PlatformType> platformsOfThisBuild();
// The platform of a type, or null when the build has none.
Platform* findPlatform(PlatformType type);
// The platform of a name as BREVANE_PLATFORM spells it, or null.
Platform* findPlatform(std::string_view name);
// The build's own platform: the first registered (the desktop, or the
// browser in the browser build).
PlatformType defaultPlatformType();

// The platform of the next or the running start-up: the one chosen with
// choosePlatform, else the one BREVANE_PLATFORM names, else the build's own.
PlatformType chosenPlatformType();
// Chooses the platform for the next start-up; the choice is configuration
// and holds until changed. -1 when this build has no such platform.
int choosePlatform(PlatformType type);
// The same by name ("terminal"); -1 when this build has none of that name.
int choosePlatform(std::string_view name);
// Forgets the choice, so BREVANE_PLATFORM or the build's own platform
// decides again.
void clearPlatformChoice();
// The platform chosenPlatformType() names. An unknown BREVANE_PLATFORM
// gives null and the reason in `error`.
Platform* resolvePlatform(std::string& error);
// The platform in use: the one the display started on while it runs,
// otherwise the one the next start-up would use (the build's own when
// BREVANE_PLATFORM names none this build has).
Platform& currentPlatform();
// Records the platform the display started on (null when it stops).
void setRunningPlatform(Platform* platform);
// The name of a platform type, as BREVANE_PLATFORM spells it.
const char* platformName(PlatformType type);

} // namespace bv
