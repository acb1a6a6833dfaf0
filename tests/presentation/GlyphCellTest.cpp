#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/ScreenFrame.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/FrameCapture.h"
#include "tests/presentation/PresentationHelpers.h"

// Every printable character must keep its ink inside its own cell: a
// neighbouring cell's background, drawn later in the same frame, must not cut
// any of it away. Checked on the real window, pixel by pixel, at the
// picture's own size and at every glyph size a window of another size uses.
// And every glyph size a window of another size uses must keep the letters'
// shapes: the holes and gaps a glyph shows in the picture stay open.

namespace {

using presentation::display;

std::vector<unsigned char> printableCharacters() {
    std::vector<unsigned char> characters;
    for (int ch = 33; ch <= 126; ++ch) {
        characters.push_back(static_cast<unsigned char>(ch));
    }
    for (int ch = 161; ch <= 255; ++ch) {
        characters.push_back(static_cast<unsigned char>(ch));
    }
    return characters;
}

// Characters sit three cells apart, so each owns a block of three by three
// cells (its own in the middle) that no other character's cell or glyph
// reaches.
constexpr int BLOCK = 3;
constexpr int BLOCKS_PER_ROW = 37;
// A cell is 12.8 pixels wide, so its left edge falls on one of five
// sub-pixel offsets; shifting every character by one to four more columns
// tries it at each of them.
constexpr int PHASES = 5;

struct Placement {
    int column;
    int row;
};

Placement placementOf(std::size_t index, int phase) {
    const int block = static_cast<int>(index);
    return Placement{BLOCK * (block % BLOCKS_PER_ROW) + 1 + phase,
                     BLOCK * (block / BLOCKS_PER_ROW) + 1};
}

void drawAt(Placement place, char ch) {
    display().drawCh(bv::Vector(static_cast<float>(place.column), static_cast<float>(place.row)),
                     ch, bv::WHITE);
}

struct InkCount {
    int shown = 0; // pixels of the block that differ from the background when drawn alone
    int lost = 0;  // of those, the ones that differ once the neighbours are drawn
};

// The block of a character's placement in window pixels: its own cell and
// one cell around it, wherever the picture lies in the window and at
// whatever size.
sf::IntRect blockOnScreen(Placement place) {
    const bv::PixelRect area = bv::DesktopPlatform::getInstance().getPictureArea();
    const float sx =
        static_cast<float>(area.width) / static_cast<float>(display().getHorizontalPixels());
    const float sy =
        static_cast<float>(area.height) / static_cast<float>(display().getVerticalPixels());
    const float w = bv::charWidth() * sx;
    const float h = bv::charHeight() * sy;
    const int left = area.left + static_cast<int>((static_cast<float>(place.column) - 1) * w);
    const int right = area.left + static_cast<int>((static_cast<float>(place.column) + 2) * w);
    const int top = area.top + static_cast<int>((static_cast<float>(place.row) - 1) * h);
    const int bottom = area.top + static_cast<int>((static_cast<float>(place.row) + 2) * h);
    return sf::IntRect(left, top, right - left, bottom - top);
}

InkCount countInk(const presentation::FrameCapture& alone,
                  const presentation::FrameCapture& surrounded, Placement place) {
    const sf::IntRect block = blockOnScreen(place);
    const sf::Uint32 background = alone.at(0, 0);
    InkCount count;
    for (int y = block.top; y < block.top + block.height; ++y) {
        for (int x = block.left; x < block.left + block.width; ++x) {
            const sf::Uint32 ink = alone.at(x, y);
            if (ink != background) {
                ++count.shown;
                if (surrounded.at(x, y) != ink) {
                    ++count.lost;
                }
            }
        }
    }
    return count;
}

// Draws every printable character alone and then with its eight neighbours
// blank, at each column offset, and expects every ink pixel of the first
// picture to be in the second: no neighbour's background cuts any of it.
void expectNoInkCut(const std::string& where) {
    const std::vector<unsigned char> characters = printableCharacters();
    ASSERT_LE(placementOf(characters.size() - 1, PHASES - 1).row + 1, display().getVertical());
    ASSERT_LE(placementOf(BLOCKS_PER_ROW - 1, PHASES - 1).column + 1, display().getHorizontal());

    // Only the rows that hold characters are read back: large windows are
    // slow to read on a software renderer.
    const sf::IntRect lowest = blockOnScreen(placementOf(characters.size() - 1, 0));
    const auto bottom = static_cast<unsigned int>(lowest.top + lowest.height);
    std::vector<int> lostByCharacter(characters.size(), 0);
    for (int phase = 0; phase < PHASES; ++phase) {
        display().clear();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            drawAt(placementOf(i, phase), static_cast<char>(characters[i]));
        }
        ASSERT_EQ(display().flush(), 0);
        const presentation::FrameCapture alone(*display().getWindow(), bottom);

        display().clear();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const Placement place = placementOf(i, phase);
            drawAt(place, static_cast<char>(characters[i]));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) {
                        drawAt(Placement{place.column + dx, place.row + dy}, ' ');
                    }
                }
            }
        }
        ASSERT_EQ(display().flush(), 0);
        const presentation::FrameCapture surrounded(*display().getWindow(), bottom);

        for (std::size_t i = 0; i < characters.size(); ++i) {
            const InkCount count = countInk(alone, surrounded, placementOf(i, phase));
            // A character without ink would pass for the wrong reason.
            EXPECT_GT(count.shown, 0) << where << ": character " << static_cast<int>(characters[i])
                                      << " shows no ink at column offset " << phase;
            lostByCharacter[i] += count.lost;
        }
    }

    int charactersCut = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (lostByCharacter[i] > 0) {
            ++charactersCut;
        }
        EXPECT_EQ(lostByCharacter[i], 0)
            << where << ": character " << static_cast<int>(characters[i]) << " lost "
            << lostByCharacter[i] << " ink pixels over " << PHASES << " column offsets";
    }
    EXPECT_EQ(charactersCut, 0) << where << ": of " << characters.size() << " printable characters";
}

// The counters of a glyph's bitmap, read with one level of ink: its holes
// (blank areas the ink closes in, as in "o" or "B") and its gaps (blank
// between strokes, as between the stems of "m" or under the dot of "?"),
// counted as the most separate strokes any one row or column crosses.
struct Counters {
    int holes = 0;
    int rowStrokes = 0;
    int columnStrokes = 0;
};

Counters fewerOfEach(const Counters& a, const Counters& b) {
    return Counters{std::min(a.holes, b.holes), std::min(a.rowStrokes, b.rowStrokes),
                    std::min(a.columnStrokes, b.columnStrokes)};
}

bool keepsAll(const Counters& drawn, const Counters& expected) {
    return drawn.holes >= expected.holes && drawn.rowStrokes >= expected.rowStrokes &&
           drawn.columnStrokes >= expected.columnStrokes;
}

// A glyph's bitmap as ink or blank, with a blank border so that everything
// outside the glyph is one blank area.
class InkMask {
public:
    InkMask(const sf::Image& page, const sf::IntRect& rect, sf::Uint8 inkAlpha)
        : width(rect.width + 2), height(rect.height + 2),
          ink(static_cast<std::size_t>(width * height), false) {
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const sf::Color texel = page.getPixel(static_cast<unsigned int>(rect.left + x),
                                                      static_cast<unsigned int>(rect.top + y));
                ink[index(x + 1, y + 1)] = texel.a >= inkAlpha;
            }
        }
    }

    Counters counters() const {
        Counters found;
        for (int y = 0; y < height; ++y) {
            found.rowStrokes = std::max(found.rowStrokes, strokesAlong(0, y, 1, 0, width));
        }
        for (int x = 0; x < width; ++x) {
            found.columnStrokes = std::max(found.columnStrokes, strokesAlong(x, 0, 0, 1, height));
        }
        // Every blank area but the outside one is a hole. Blank areas join
        // only side by side, so ink that touches at a corner closes a hole.
        found.holes = blankAreas() - 1;
        return found;
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width + x); }

    int strokesAlong(int x, int y, int dx, int dy, int length) const {
        int strokes = 0;
        bool inStroke = false;
        for (int step = 0; step < length; ++step, x += dx, y += dy) {
            const bool here = ink[index(x, y)];
            strokes += here && !inStroke ? 1 : 0;
            inStroke = here;
        }
        return strokes;
    }

    int blankAreas() const {
        std::vector<bool> seen(ink.size(), false);
        int areas = 0;
        for (int start = 0; start < width * height; ++start) {
            if (ink[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)]) {
                continue;
            }
            ++areas;
            std::vector<int> toVisit{start};
            seen[static_cast<std::size_t>(start)] = true;
            while (!toVisit.empty()) {
                const int at = toVisit.back();
                toVisit.pop_back();
                const int x = at % width;
                const int y = at / width;
                const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) {
                        continue;
                    }
                    const std::size_t i = index(n[0], n[1]);
                    if (!ink[i] && !seen[i]) {
                        seen[i] = true;
                        toVisit.push_back(n[1] * width + n[0]);
                    }
                }
            }
        }
        return areas;
    }

    int width;
    int height;
    std::vector<bool> ink;
};

// Ink is read twice: where a pixel is at least half covered, and at least
// three quarters. A gap half filled with grey still reads as a gap to the
// eye, so a counter counts as lost only when neither reading finds it.
constexpr sf::Uint8 INK_LEVELS[] = {128, 192};
constexpr std::size_t INK_LEVEL_COUNT = std::size(INK_LEVELS);

// Every printable character's counters at one glyph size, at each level of
// ink, from the bitmaps the window draws one texel to one pixel.
using CountersByLevel = std::array<Counters, INK_LEVEL_COUNT>;

std::vector<CountersByLevel> countersAtSize(sf::Font& font, unsigned int size, bool bold) {
    const std::vector<unsigned char> characters = printableCharacters();
    std::vector<sf::IntRect> rects;
    for (const unsigned char ch : characters) {
        rects.push_back(font.getGlyph(ch, size, bold, 0).textureRect);
    }
    // Read once every glyph is on the page: a page that grows moves none of
    // them, but only a copy made after the last one holds them all.
    const sf::Image page = font.getTexture(size).copyToImage();
    std::vector<CountersByLevel> counters(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        for (std::size_t level = 0; level < INK_LEVEL_COUNT; ++level) {
            counters[i][level] = InkMask(page, rects[i], INK_LEVELS[level]).counters();
        }
    }
    return counters;
}

class GlyphCellTest : public DesktopFixture {};

TEST_F(GlyphCellTest, NeighbouringCellsCutNoInkOfAnyPrintableCharacter) {
    ASSERT_EQ(bv::DesktopPlatform::getInstance().getScreenGlyphSize().size, 25u);
    expectNoInkCut("the picture's own size");
}

// A window of another size draws text rasterised for it, at the sizes of a
// fixed ladder. Each size is checked where its cells are smallest: in a
// window whose cells are all exactly the narrowest the size is used for.
TEST_F(GlyphCellTest, EveryScreenGlyphSizeKeepsInsideItsCells) {
    sf::RenderWindow& window = *display().getWindow();
    for (const bv::ScreenGlyphSize& size : bv::ScreenFrame::getGlyphSizes()) {
        const std::string where = "glyph size " + std::to_string(size.size) +
                                  (size.bold ? " bold" : " regular") + " in cells " +
                                  std::to_string(size.narrowestCell) + " pixels across";
        SCOPED_TRACE(where);
        const auto width =
            static_cast<unsigned int>(display().getHorizontal() * size.narrowestCell);
        // The picture's shape, so the picture fills the window.
        const auto height = static_cast<unsigned int>(
            std::lround(static_cast<float>(width * display().getVerticalPixels()) /
                        static_cast<float>(display().getHorizontalPixels())));
        window.setSize(sf::Vector2u(width, height));
        ASSERT_EQ(display().fitViewToWindow(), 0);
        // The renderer takes up a new window size at the next frame.
        display().swapBuffers();
        ASSERT_EQ(window.getSize(), sf::Vector2u(width, height));
        const bv::ScreenGlyphSize used = bv::DesktopPlatform::getInstance().getScreenGlyphSize();
        ASSERT_EQ(used.size, size.size);
        ASSERT_EQ(used.bold, size.bold);
        expectNoInkCut(where);
    }
}

// Each glyph size of the ladder must keep every counter that a glyph shows
// in the picture and that the size's pixels can hold: those its regular
// glyph keeps. Bold adds a pixel to every stroke whatever the size, which
// closes the narrow gaps of the smaller sizes ("m" became a solid block at
// 16 and 18): a size is drawn bold only where that closes none of them.
TEST_F(GlyphCellTest, EveryScreenGlyphSizeKeepsTheCountersOfThePicture) {
    const bv::ScreenGlyphSize pictureSize = bv::DesktopPlatform::getInstance().getScreenGlyphSize();
    ASSERT_EQ(pictureSize.size, 25u);
    sf::Font font;
    ASSERT_TRUE(
        font.loadFromFile(bv::FileLocations::getInstance().findDataFile(bv::CELL_FONT_FILE)));
    const std::vector<unsigned char> characters = printableCharacters();
    const std::vector<CountersByLevel> picture = countersAtSize(font, pictureSize.size, true);

    for (const bv::ScreenGlyphSize& size : bv::ScreenFrame::getGlyphSizes()) {
        const std::vector<CountersByLevel> drawn = countersAtSize(font, size.size, size.bold);
        const std::vector<CountersByLevel> regular = countersAtSize(font, size.size, false);
        std::string lost;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            bool keptAtSomeLevel = false;
            for (std::size_t level = 0; level < INK_LEVEL_COUNT; ++level) {
                const Counters expected = fewerOfEach(picture[i][level], regular[i][level]);
                keptAtSomeLevel = keptAtSomeLevel || keepsAll(drawn[i][level], expected);
            }
            if (!keptAtSomeLevel) {
                lost += " " + std::to_string(characters[i]);
                if (characters[i] < 127) {
                    lost += std::string(" '") + static_cast<char>(characters[i]) + "'";
                }
            }
        }
        EXPECT_TRUE(lost.empty()) << "glyph size " << size.size
                                  << (size.bold ? " bold" : " regular")
                                  << ": these characters lose a hole or gap of the picture's:"
                                  << lost;
    }
}

} // namespace
