#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/desktop/ScreenFrame.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/FrameCapture.h"
#include "tests/presentation/PresentationHelpers.h"

// Every printable character must keep its ink inside its own cell: a
// neighbouring cell's background, drawn later in the same frame, must not cut
// any of it away. Checked on the real window, pixel by pixel, at the
// picture's own size and at every glyph size a window of another size uses.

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

} // namespace
