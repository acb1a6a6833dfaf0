#include "engine/template/TemplatePlatform.h"

#include "engine/PlatformSound.h"

namespace bv {

namespace {

// The name BREVANE_PLATFORM and GameManager::setPlatform choose it by.
constexpr PlatformType TEMPLATE{"template"};

} // namespace

TemplatePlatform& TemplatePlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static TemplatePlatform* platform = new TemplatePlatform();
    return *platform;
}

// Called by the build's list of platforms (engine/template/platform.cmake).
// The platform is made on its first use, not here.
void registerTemplatePlatform() {
    registerPlatform(TEMPLATE, []() -> Platform& { return TemplatePlatform::getInstance(); });
}

// Make nothing here that needs the machine: the platform is made when a
// program first asks for it, which may be to choose another.
TemplatePlatform::TemplatePlatform() : Platform(TEMPLATE) {}

// --- Opening and closing ----------------------------------------------------

int TemplatePlatform::open(const WindowSettings& /*settings*/, std::string& /*error*/) {
    // Open the window for the picture (settings.pictureWidth x pictureHeight
    // pixels, settings.columns x rows cells), load the cell font from
    // settings.fontPath and show settings.title; full screen when
    // settings.fullscreen. Repeat held keys as getKeyRepeat() says. On any
    // failure close what was opened, put the reason in `error` (the player
    // sees it) and return -1.
    return 0;
}

void TemplatePlatform::close() {
    // Close the window, release the font and put back everything open
    // changed; called only while open. The core drops the input queued.
}

void TemplatePlatform::setWindowTitle(const std::string& title) {
    // Show the title where the platform has a place for one.
    Platform::setWindowTitle(title);
}

int TemplatePlatform::fitPictureToWindow() {
    // Scale the picture evenly into the window's present size, centred and
    // letterboxed, never stretched; 0, or -1 when no window is open.
    return Platform::fitPictureToWindow();
}

int TemplatePlatform::setFullscreen(bool fullscreen) {
    // Show the picture full screen or in a window. A window made anew keeps
    // the title and key repeat and queues a FOCUS_LOST first (keys held in
    // the old window are never released in the new one). -1 when the
    // platform cannot.
    return Platform::setFullscreen(fullscreen);
}

// --- Input ------------------------------------------------------------------

void TemplatePlatform::collectInput() {
    // Queue the input that arrived since the last call, in arrival order,
    // each event in the engine's terms (PlatformEvent): keys translated to
    // bv::Keyboard::Key, pointer positions in picture pixels, a press the
    // system repeats marked `repeat`, CLOSED when the player closes the
    // window, FOCUS_LOST when keys can no longer be seen let go. Input that
    // arrives by callbacks is queued there (queueEvent) instead.
}

void TemplatePlatform::setTextInput(bool wanted) {
    // Where the keyboard shows only for a text field (a phone's), show it at
    // the player's next tap while `wanted`, hide it when not; typed text
    // comes as key presses.
    Platform::setTextInput(wanted);
}

bool TemplatePlatform::hasTouchScreen() const {
    // Whether touches come as input; TouchGestures turns them into the
    // engine's clicks and keys.
    return Platform::hasTouchScreen();
}

void TemplatePlatform::applyKeyRepeat(bool /*enabled*/) {
    // Tell the system whether to repeat held keys, if it can; the core drops
    // the repeats it still sends while repeat is off.
}

// --- Drawing a frame --------------------------------------------------------

GlyphBox TemplatePlatform::getGlyph(unsigned char character, unsigned int size) {
    // Give the bold glyph of `character` at `size` pixels from the cell font,
    // with its rectangle in the glyph texture that draw() uses. A platform
    // that draws the frame from its cells keeps the core's answer.
    return Platform::getGlyph(character, size);
}

void TemplatePlatform::draw(const FrameBatch& /*batch*/) {
    // Draw the batch over the frame so far: its quads (batch.vertices, in
    // picture pixels, textured from the glyphs at batch.glyphSize), or its
    // cells (batch.cells: character, column, row and packed colours).
}

void TemplatePlatform::display() {
    // Show the frame drawn since the last clear.
}

void TemplatePlatform::clear(unsigned int /*color*/) {
    // Start the next frame: everything drawn is replaced by `color`
    // (packed 0xRRGGBBAA; unpackColor takes it apart).
}

// --- Sound, frames, threads and files ---------------------------------------

std::unique_ptr<PlatformSound> TemplatePlatform::makeSound() {
    // Give a sound effect that decodes its file when it loads and plays from
    // memory. Without a sound device, the core's silent one.
    return Platform::makeSound();
}

std::unique_ptr<PlatformSound> TemplatePlatform::makeMusic() {
    // Give a music track that streams its file while it plays; silent
    // without a sound device.
    return Platform::makeMusic();
}

bool TemplatePlatform::waitToPlayAgain() {
    // Where a program must not simply end with its game (a page), say so
    // and wait for the player to ask for another; true then. Elsewhere false.
    return Platform::waitToPlayAgain();
}

void TemplatePlatform::runLoop(const std::function<bool()>& frame) {
    // Call `frame` until it answers false, or hand it to whatever drives the
    // platform's frames.
    Platform::runLoop(frame);
}

void TemplatePlatform::endFrame(int frameTimeMs, int sleepMs, bool paced) {
    // Wait out the rest of the frame (`sleepMs`, when `paced`); a platform
    // with a clock of its own moves it on a whole frame time instead.
    Platform::endFrame(frameTimeMs, sleepMs, paced);
}

bool TemplatePlatform::hasThreads() const {
    // Whether a game may start threads here.
    return Platform::hasThreads();
}

void TemplatePlatform::showPaused(bool paused) {
    // Show that the game is paused (or no longer) where the player looks,
    // and quiet the sound meanwhile if the platform can.
    Platform::showPaused(paused);
}

void TemplatePlatform::waitWhilePaused(int frameTimeMs) {
    // Wait a frame's time between two looks at the input of a paused game;
    // a platform with a clock of its own waits for nothing and leaves it be.
    Platform::waitWhilePaused(frameTimeMs);
}

bool TemplatePlatform::flushFile(int descriptor) {
    // Make what was written to the open file survive a crash of the machine;
    // true when it does. Files kept in a storage of the platform's own need
    // nothing here.
    return Platform::flushFile(descriptor);
}

bool TemplatePlatform::beginSharedChange(const std::vector<std::string>& paths,
                                         int waitMilliseconds, std::string& error) {
    // Where other running copies of the program share a storage of files:
    // take their common lock (waiting at most waitMilliseconds) and bring
    // `paths` in from it. Where each copy reads the files themselves: true.
    return Platform::beginSharedChange(paths, waitMilliseconds, error);
}

bool TemplatePlatform::endSharedChange(const std::vector<std::string>& paths,
                                       int waitMilliseconds, std::string& error) {
    // Store `paths` as they now stand (a missing one leaves the storage) and
    // let the lock go; true once the storage holds them.
    return Platform::endSharedChange(paths, waitMilliseconds, error);
}

} // namespace bv
