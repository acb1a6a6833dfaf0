#pragma once
#include <SFML/Graphics.hpp>
#include <array>
#include <bitset>
#include <string>

#include "engine/Color.h"
#include "engine/Manager.h"
#include "engine/Vector.h"

namespace bv {

inline const std::string WINDOW_TITLE_DEFAULT = "brevane";
inline const std::string FONT_FILE_DEFAULT = "bv-font.ttf";
inline constexpr int WINDOW_HORIZONTAL_PIXELS_DEFAULT = 1472;
inline constexpr int WINDOW_VERTICAL_PIXELS_DEFAULT = 960;
inline constexpr int WINDOW_HORIZONTAL_CHARS_DEFAULT = 115;
inline constexpr int WINDOW_VERTICAL_CHARS_DEFAULT = 30;

// Owns the window and draws character cells into one vertex array per frame.
class DisplayManager : public Manager {
public:
    static DisplayManager& getInstance();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;
    ~DisplayManager() override;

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
    sf::Color foregroundColor(Color color) const;
    const sf::Glyph& glyphFor(unsigned char ch) const;
    void destroyWindow();

    sf::Font font;
    sf::RenderWindow* window;
    int horizontalPixels;
    int verticalPixels;
    int horizontal;
    int vertical;
    sf::Color windowBackgroundColor;
    std::string windowTitle;
    std::string fontFile;
    unsigned int customColor;
    sf::Color customSfColor;
    unsigned int customWindowBackgroundColor;
    sf::Color customWindowBackgroundSfColor;
    Color backgroundColor;
    bool applyCamera;
    // Drawing is const in the interface but queues quads: the queue is scratch state.
    mutable sf::VertexArray vertices;
    mutable unsigned int characterSize;
    // The bold glyphs of the 256 byte values at glyphCacheSize, each looked up
    // in the font once: the font's own lookup walks two trees per character.
    // Kept by value, so a font replaced by shutDown leaves nothing dangling.
    mutable std::array<sf::Glyph, 256> glyphCache;
    mutable std::bitset<256> glyphCached;
    mutable unsigned int glyphCacheSize;
    // The window shows the picture at another size than its own (see
    // fitViewToWindow), so glyphs are sampled smoothly.
    bool pictureScaled;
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
