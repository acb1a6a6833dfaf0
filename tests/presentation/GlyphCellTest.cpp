#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <vector>

#include "engine/DisplayManager.h"
#include "tests/common/DesktopFixture.h"

// Every printable character must keep its ink inside its own cell: a
// neighbouring cell's background, drawn later in the same frame, must not cut
// any of it away. Checked on the real window, pixel by pixel.

namespace {

bv::DisplayManager& display() {
    return bv::DisplayManager::getInstance();
}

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

sf::Image readBack() {
    sf::RenderWindow& window = *display().getWindow();
    sf::Texture texture;
    EXPECT_TRUE(texture.create(window.getSize().x, window.getSize().y));
    texture.update(window);
    return texture.copyToImage();
}

void drawAt(Placement place, char ch) {
    display().drawCh(bv::Vector(static_cast<float>(place.column), static_cast<float>(place.row)),
                     ch, bv::WHITE);
}

struct InkCount {
    int shown = 0; // pixels of the block that differ from the background when drawn alone
    int lost = 0;  // of those, the ones that differ once the neighbours are drawn
};

InkCount countInk(const sf::Image& alone, const sf::Image& surrounded, Placement place) {
    const float w = bv::charWidth();
    const float h = bv::charHeight();
    const int left = static_cast<int>((static_cast<float>(place.column) - 1) * w);
    const int right = static_cast<int>((static_cast<float>(place.column) + 2) * w);
    const int top = static_cast<int>((static_cast<float>(place.row) - 1) * h);
    const int bottom = static_cast<int>((static_cast<float>(place.row) + 2) * h);
    const sf::Color background = alone.getPixel(0, 0);
    InkCount count;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const auto ux = static_cast<unsigned int>(x);
            const auto uy = static_cast<unsigned int>(y);
            const sf::Color ink = alone.getPixel(ux, uy);
            if (ink != background) {
                ++count.shown;
                if (surrounded.getPixel(ux, uy) != ink) {
                    ++count.lost;
                }
            }
        }
    }
    return count;
}

class GlyphCellTest : public DesktopFixture {};

TEST_F(GlyphCellTest, NeighbouringCellsCutNoInkOfAnyPrintableCharacter) {
    const std::vector<unsigned char> characters = printableCharacters();
    ASSERT_LE(placementOf(characters.size() - 1, PHASES - 1).row + 1, display().getVertical());
    ASSERT_LE(placementOf(BLOCKS_PER_ROW - 1, PHASES - 1).column + 1, display().getHorizontal());

    std::vector<int> lostByCharacter(characters.size(), 0);
    for (int phase = 0; phase < PHASES; ++phase) {
        display().clear();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            drawAt(placementOf(i, phase), static_cast<char>(characters[i]));
        }
        ASSERT_EQ(display().flush(), 0);
        const sf::Image alone = readBack();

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
        const sf::Image surrounded = readBack();

        for (std::size_t i = 0; i < characters.size(); ++i) {
            const InkCount count = countInk(alone, surrounded, placementOf(i, phase));
            // A character without ink would pass for the wrong reason.
            EXPECT_GT(count.shown, 0) << "character " << static_cast<int>(characters[i])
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
            << "character " << static_cast<int>(characters[i]) << " lost " << lostByCharacter[i]
            << " ink pixels over " << PHASES << " column offsets";
    }
    EXPECT_EQ(charactersCut, 0) << "of " << characters.size() << " printable characters";
}

} // namespace
