#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace bv {

// The template of a platform: every function of bv::Platform that a
// platform writes or may write, stubbed, with a line on what it must do.
// Built as it stands it is a platform that shows nothing, reads no input
// and plays no sound (BREVANE_PLATFORM=template), and the tests run the
// engine on it. A new platform starts as a copy of this folder.
//
// What the core already does for every platform (engine/Platform.cpp): the
// queue of input events and pollEvent, dropping repeated key presses while
// key repeat is off, the window settings and the cell size (getWindow
// Settings().cellWidth()), the frame's sleep (endFrame), a silent sound
// (makeSound, makeMusic) and a glyph for platforms that draw the cells
// themselves (getGlyph). Packed colours come apart with unpackColor
// (engine/Color.h); CellScreen keeps a frame's cells for a platform that
// draws characters.
class TemplatePlatform : public Platform {
public:
    static TemplatePlatform& getInstance();

    // --- The window: the functions a platform with more than one size,
    // full screen or a title has ------------------------------------------

    void setWindowTitle(const std::string& title) override;
    int fitPictureToWindow() override;
    int setFullscreen(bool fullscreen) override;

    // --- Drawing a frame: all three must be written -------------------------

    GlyphBox getGlyph(unsigned char character, unsigned int size) override;
    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;

    // --- Sound, frames, threads and files: each has the core's answer for
    // a platform without the feature -----------------------------------------

    std::unique_ptr<PlatformSound> makeSound() override;
    std::unique_ptr<PlatformSound> makeMusic() override;
    void runLoop(const std::function<bool()>& frame) override;
    void endFrame(int frameTimeMs, int sleepMs, bool paced) override;
    bool hasThreads() const override;
    void showPaused(bool paused) override;
    void setTextInput(bool wanted) override;
    bool hasTouchScreen() const override;
    bool waitToPlayAgain() override;
    void waitWhilePaused(int frameTimeMs) override;
    bool flushFile(int descriptor) override;
    bool beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                           std::string& error) override;
    bool endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                         std::string& error) override;

private:
    TemplatePlatform();

    // --- Opening and closing, and input: open and close must be written ---

    int open(const WindowSettings& settings, std::string& error) override;
    void close() override;
    void collectInput() override;
    void applyKeyRepeat(bool enabled) override;
};

} // namespace bv
