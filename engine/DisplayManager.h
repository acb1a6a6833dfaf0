#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/FileLocations.h"
#include "engine/Manager.h"
#include "engine/Platform.h"
#include "engine/StateHash.h"
#include "engine/Vector.h"

// The desktop platform's window is an SFML render window; a build with the
// desktop platform (BREVANE_DESKTOP_PLATFORM) gives its whole type.
#if BREVANE_DESKTOP_PLATFORM
#include <SFML/Graphics/RenderWindow.hpp>
#else
namespace sf {
class RenderWindow;
} // namespace sf
#endif

namespace bv {

inline const std::string WINDOW_TITLE_DEFAULT = "brevane";
inline const std::string FONT_FILE_DEFAULT = CELL_FONT_FILE;
inline constexpr int WINDOW_HORIZONTAL_PIXELS_DEFAULT = 1472;
inline constexpr int WINDOW_VERTICAL_PIXELS_DEFAULT = 960;
inline constexpr int WINDOW_HORIZONTAL_CHARS_DEFAULT = 115;
inline constexpr int WINDOW_VERTICAL_CHARS_DEFAULT = 30;

// Owns the window and draws character cells into one vertex array per frame.
//
// A cell is 12.8 x 32 picture pixels (1472 / 115 by 960 / 30), two and a
// half times as high as it is wide: a square on screen is about two cells
// across and one down. The window's real size may differ (a large or small
// screen, a resized window, full screen); the platform shows the picture at
// that size, text rasterised for it, and the game never sees the difference:
// cell and pixel sizes, positions, the queued vertices and pointer positions
// all stay in the picture's own pixels.
class DisplayManager : public Manager {
public:
    static DisplayManager& getInstance();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;
    ~DisplayManager() override;

    // Opens the window on the chosen platform (GameManager::setPlatform) and
    // loads the cell font, looked up (FileLocations::findDataFile) in the
    // working directory, then beside the executable, then in the installed
    // data folder share/games/<name>/ beside the executable's bin/ folder. 0; 0 and
    // nothing changed when the window is already open; -1 with the reason in
    // getStartUpError().
    int startUp() override;
    void shutDown() override;

    int drawCh(Vector pos, char ch, Color color) const;
    int drawString(Vector pos, std::string str, Justification just, Color color,
                   HeightAllignment valign) const;
    int flush() const;
    int swapBuffers();
    int clear() const;

    int getHorizontal() const;
    int getVertical() const;
    // The picture's size in pixels (1472 x 960), which the game draws in
    // whatever the window's size on the screen.
    int getHorizontalPixels() const;
    int getVerticalPixels() const;
    // The desktop platform's window; null when not started, and always on
    // another platform.
    sf::RenderWindow* getWindow() const;
    int setApplyCamera(bool apply);
    int getApplyCamera() const;
    int setCustomColor(unsigned int color);
    unsigned int getCustomColor() const;
    int setBackgroundColor(Color color);
    Color getBackgroundColor() const;
    int setCustomBackgroundColor(unsigned int color);
    unsigned int getCustomWindowBackgroundColor() const;
    // Scales the picture evenly into the window's present size, centred, with
    // bars on the long side, so it is never stretched; called at start-up and
    // whenever the window is resized. Returns 0, or -1 when not started.
    int fitViewToWindow();

    // The window's title from the next start-up on (and at once, when the
    // window is open). A setting: it holds until changed, across restarts.
    // "brevane" until set. 0, or -1 for an empty title.
    int setWindowTitle(std::string title);
    std::string getWindowTitle() const;
    // The picture file (PNG) the window shows as its icon from the next
    // start-up on, looked up as data files are (FileLocations); "" (until
    // set) for the platform's own. A file that is missing or cannot be read
    // leaves the platform's own icon. A setting: it holds until changed.
    void setWindowIcon(std::string file);
    std::string getWindowIcon() const;

    // Full screen (true) or a window (false), at once when the window is
    // open and at every later start-up. The picture keeps its shape full
    // screen too, with bars on the long side, and the game still draws in
    // its own pixels. A setting: it holds until changed, across restarts; a
    // window until set. 0, or -1 (and no change) when the platform cannot
    // show it.
    int setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    // Full screen when in a window, a window when full screen; as
    // setFullscreen.
    int toggleFullscreen();
    // Whether F11 switches between full screen and a window (see
    // toggleFullscreen). When on, F11 presses and releases are the engine's
    // and never reach game objects; when off, F11 is a key like any other. A
    // setting that survives restarts; off until set.
    void setFullscreenToggleKey(bool enabled);
    bool getFullscreenToggleKey() const;

    // The packed 0xRRGGBBAA colour a bv::Color draws in as a foreground now
    // (CUSTOM_COLOR gives the custom colour; values outside the table the
    // brown every unknown colour draws in).
    unsigned int getColorValue(Color color) const;

    // Whether drawing queues anything (true until set): a replay that is only
    // verified, with no one to look, draws just the frames it checks. With
    // it off, drawCh and drawString answer 0 and queue nothing.
    void setQueueing(bool queueing);
    // A hash of every cell drawn (place, character, colours) from now until
    // takeDrawDigest(), for a recording's checks of what a frame drew.
    void startDrawDigest();
    // The hash of the cells drawn since startDrawDigest(), which stops it.
    std::uint32_t takeDrawDigest();

    // Why the last start-up failed, for the error report ("" when it did not).
    std::string getStartUpError() const;
    // Number of vertices queued since the last flush (for tests and benchmarks).
    std::size_t getQueuedVertexCount() const;
    // Pixel position and packed 0xRRGGBBAA colour of one queued vertex, so
    // tests can see where and how a cell was laid out; (0, 0) and 0 past the end.
    Vector getQueuedVertexPosition(std::size_t index) const;
    unsigned int getQueuedVertexColor(std::size_t index) const;

private:
    DisplayManager();
    unsigned int foregroundColor(Color color) const;
    const GlyphBox& glyphFor(unsigned char ch) const;
    void forgetSizes();

    // The platform the window is open on; null when not started.
    Platform* platform;
    int horizontalPixels;
    int verticalPixels;
    int horizontal;
    int vertical;
    // Colours are kept packed (0xRRGGBBAA) as the platforms take them.
    unsigned int windowBackgroundColor;
    std::string windowTitle;
    std::string fontFile;
    unsigned int customColor;
    unsigned int customSfColor;
    unsigned int customWindowBackgroundColor;
    unsigned int customWindowBackgroundSfColor;
    Color backgroundColor;
    bool applyCamera;
    // The title and icon set for the next start-up; survive shut-downs.
    std::string configuredTitle;
    std::string configuredIcon;
    // Settings that survive shut-downs too.
    bool fullscreen;
    bool fullscreenToggleKey;
    // Drawing is const in the interface but queues quads and cells: the
    // queues are scratch state, emptied (not freed) at every flush.
    mutable std::vector<Vertex> vertices;
    mutable std::vector<CellDrawing> cells;
    // While a draw digest is taken, the cells flushed so far.
    bool digesting;
    bool queueing;
    mutable StateHash drawDigest;
    mutable unsigned int characterSize;
    // The bold glyphs of the 256 byte values at glyphCacheSize, each asked of
    // the platform once: the font's own lookup walks two trees per character.
    mutable std::array<GlyphBox, 256> glyphCache;
    mutable std::bitset<256> glyphCached;
    mutable unsigned int glyphCacheSize;
    std::string startUpError;
};

float charWidth();
float charHeight();
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);
unsigned int RGBAToUInt32ColorConverter(unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a);
unsigned char extractInt32ColorChannel(unsigned int color, channelToExtract channel);

} // namespace bv
