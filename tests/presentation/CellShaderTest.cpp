#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/WorldManager.h"
#include "engine/desktop/DesktopPlatform.h"
#include "game/Enemy.h"
#include "game/GameAssets.h"
#include "game/GameOver.h"
#include "game/HighScores.h"
#include "game/Seed.h"
#include "game/TitleScreen.h"
#include "game/Tree.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/PresentationHelpers.h"

// The desktop draws a frame with its cell shader only where that gives the
// display's quads' own pixels. Each frame here is drawn twice, by the shader
// (where it takes the frame) and as quads, and the two back buffers must be
// the same to the bit, at the picture's own size and in windows of other
// sizes, where the frame is built at the window's resolution.

namespace {

using presentation::display;

bv::DesktopPlatform& shaderDesktop() {
    return bv::DesktopPlatform::getInstance();
}

struct WindowSize {
    const char* name;
    unsigned int width;
    unsigned int height;
};

// The picture's own size, twice it (a 3840 x 2160 screen's window), the window
// a 1366 x 768 laptop screen gets, and one whose cells are no whole number of
// pixels in either direction.
const WindowSize WINDOW_SIZES[] = {
    {"the picture's size", 1472, 960},
    {"twice the picture", 2944, 1920},
    {"a laptop's window", 1012, 660},
    {"an odd size", 1234, 804},
};

struct Frame {
    std::vector<std::uint8_t> pixels;
    std::size_t shaderCells = 0;
};

class CellShaderTest : public DesktopFixture {
protected:
    void TearDown() override {
        shaderDesktop().setCellShaderUse(bv::CellShaderUse::WHEN_FASTER);
        DesktopFixture::TearDown();
    }

    static void resize(const WindowSize& size) {
        sf::RenderWindow& window = *display().getWindow();
        window.setSize(sf::Vector2u(size.width, size.height));
        ASSERT_EQ(display().fitViewToWindow(), 0);
        // The renderer takes up a new window size at the next frame.
        display().swapBuffers();
        ASSERT_EQ(window.getSize(), sf::Vector2u(size.width, size.height));
    }

    // The back buffer after drawing the frame `draw` queues, with the cell
    // shader allowed or not.
    static Frame drawn(const std::function<void()>& draw, bool shader) {
        shaderDesktop().setCellShaderUse(shader ? bv::CellShaderUse::WHENEVER_EXACT
                                          : bv::CellShaderUse::NEVER);
        display().clear();
        draw();
        EXPECT_EQ(display().flush(), 0);
        Frame frame;
        frame.shaderCells = shaderDesktop().getCellsDrawnByShader();
        sf::RenderWindow& window = *display().getWindow();
        EXPECT_TRUE(window.setActive(true));
        const sf::Vector2u size = window.getSize();
        frame.pixels.resize(static_cast<std::size_t>(size.x) * size.y * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGBA,
                     GL_UNSIGNED_BYTE, frame.pixels.data());
        display().clear();
        return frame;
    }

    // Draws the frame both ways and expects the same pixels; returns how many
    // cells the shader drew.
    static std::size_t expectSamePixels(const std::string& what,
                                        const std::function<void()>& draw) {
        const Frame quads = drawn(draw, false);
        const Frame cells = drawn(draw, true);
        EXPECT_EQ(quads.shaderCells, 0u) << what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < quads.pixels.size(); i += 4) {
            if (quads.pixels[i] != cells.pixels[i] || quads.pixels[i + 1] != cells.pixels[i + 1] ||
                quads.pixels[i + 2] != cells.pixels[i + 2] ||
                quads.pixels[i + 3] != cells.pixels[i + 3]) {
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0u) << what << ": pixels the shader drew otherwise than the quads ("
                                 << cells.shaderCells << " cells by the shader)";
        return cells.shaderCells;
    }
};

void drawGrid(int variant, int layers = 1) {
    display().setApplyCamera(false);
    for (int layer = 0; layer < layers; ++layer) {
        for (int row = 0; row <= display().getVertical(); ++row) {
            for (int column = 0; column <= display().getHorizontal(); ++column) {
                const int index = column * 7 + row * 13 + (variant + layer) * 5;
                display().drawCh(bv::Vector(static_cast<float>(column), static_cast<float>(row)),
                                 static_cast<char>(33 + index % 94),
                                 static_cast<bv::Color>((index / 3) % 12));
            }
        }
    }
}

// Every printable character at every column offset, in every colour, over
// the whole grid and the column and row past it; drawn over once more, and
// with characters above 127.
TEST_F(CellShaderTest, GridsOfEveryCharacterAreTheQuadsPixels) {
    ASSERT_EQ(display().setCustomColor(0x30C0A0FFu), 1);
    for (const WindowSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(size.name);
        resize(size);
        const std::size_t once = expectSamePixels("every character", [] { drawGrid(0); });
        expectSamePixels("drawn over twice", [] { drawGrid(1, 3); });
        expectSamePixels("characters 128 to 255", [] {
            for (int i = 0; i < 116 * 31; ++i) {
                display().drawCh(
                    bv::Vector(static_cast<float>(i % 116), static_cast<float>(i / 116)),
                    static_cast<char>(128 + i % 128), bv::WHITE);
            }
        });
        if (size.width != 1472) {
            // At other sizes glyphs lie on whole pixels: the shader takes it all.
            EXPECT_EQ(once, 116u * 31u);
        }
    }
}

// What the shader cannot draw keeps its quads, and the pixels stay the same:
// cells from the first one off the grid on, a translucent colour, a
// translucent background, a custom one.
TEST_F(CellShaderTest, WhatTheShaderLeavesToTheQuadsKeepsThePixels) {
    const std::size_t before = 40;
    const auto offGrid = [&] {
        drawGrid(2);
        display().drawCh(bv::Vector(10.5f, 3.25f), '#', bv::YELLOW);
    };
    const auto offGridMidway = [&] {
        for (std::size_t i = 0; i < 2 * before; ++i) {
            const float column = i == before ? 20.4f : static_cast<float>(i);
            display().drawCh(bv::Vector(column, 4), '#', bv::GREEN);
        }
    };
    for (const WindowSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(size.name);
        resize(size);
        expectSamePixels("a cell between columns last", offGrid);
        const std::size_t taken = expectSamePixels("a cell between columns midway", offGridMidway);
        if (size.width != 1472) {
            EXPECT_EQ(taken, before) << "the cells before the one off the grid";
        }
        ASSERT_EQ(display().setCustomColor(0xFF40C080u), 1);
        expectSamePixels("a translucent colour", [] {
            for (int column = 0; column < 60; ++column) {
                display().drawCh(bv::Vector(static_cast<float>(column), 7), 'M',
                                 column % 2 == 0 ? bv::CUSTOM_COLOR : bv::CYAN);
            }
        });
        ASSERT_EQ(display().setCustomBackgroundColor(0x2040A0FFu), 1);
        ASSERT_EQ(display().setBackgroundColor(bv::CUSTOM_COLOR), 1);
        expectSamePixels("a custom background", [] { drawGrid(3); });
        ASSERT_EQ(display().setCustomBackgroundColor(0x2040A060u), 1);
        ASSERT_EQ(display().setBackgroundColor(bv::CUSTOM_COLOR), 1);
        EXPECT_EQ(expectSamePixels("a translucent background", [] { drawGrid(3); }), 0u);
        ASSERT_EQ(display().setBackgroundColor(bv::BLACK), 1);
    }
}

// At the picture's own size a cell is 12.8 pixels wide and the display fits
// each bold bitmap, a texel larger than its box, into the box: some pixels of
// most characters then sample a texel edge, which the software renderer
// rounds one way or the other depending on what else the draw holds. Only
// the frame's own draw gives those pixels, so a frame with such a character
// is left to its quads; one without, such as a forest of '#', is not.
TEST_F(CellShaderTest, AtThePicturesSizeOnlyFramesWithoutTexelEdgesUseTheShader) {
    const auto forest = [] {
        for (int row = 0; row <= 30; ++row) {
            for (int column = 0; column <= 115; ++column) {
                display().drawCh(bv::Vector(static_cast<float>(column), static_cast<float>(row)),
                                 '#', bv::GREEN);
            }
        }
    };
    EXPECT_EQ(expectSamePixels("a forest of trees", forest), 116u * 31u);
    const auto withSeeds = [&] {
        forest();
        for (int column = 0; column < 5; ++column) {
            display().drawCh(bv::Vector(static_cast<float>(column), 9), '@', bv::ORANGE);
        }
    };
    EXPECT_EQ(expectSamePixels("trees and seeds", withSeeds), 0u);
}

// The game's own screens: the title with its menu, the controls and the
// high scores, the forest with the owl (facing each way) and the bugs, and
// the death screen over it. (The owl object itself is left out: its status
// line shows the level's time as it runs, and the two drawings of a frame
// would differ there.)
TEST_F(CellShaderTest, TheGamesScreensAreTheQuadsPixels) {
    loadResources();
    {
        std::ofstream table(HIGH_SCORE_FILE, std::ios::trunc);
        table << "name,seeds,levels,time\nABC,21,3,95.5\nXYZ,12,2,61.25\nQ,3,1,12\n";
    }
    bv::WorldManager& world = bv::WorldManager::getInstance();
    auto* title = new TitleScreen();
    const auto drawWorld = [&world] { world.draw(); };
    for (const WindowSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(size.name);
        resize(size);
        expectSamePixels("the title screen", drawWorld);
        expectSamePixels("the controls", [title] { title->drawControls(); });
        expectSamePixels("the high scores", [title] { title->drawHighScores(); });
    }
    world.markForDelete(title);
    world.update();

    for (int x = 0; x < 57; ++x) {
        for (int y = 1; y < 30; ++y) {
            if ((x * 5 + y * 3) % 4 == 0) {
                continue;
            }
            bv::Object* object = (x * 7 + y * 3) % 11 == 0
                                     ? static_cast<bv::Object*>(new pellun::Seed())
                                     : new pellun::Tree();
            object->setPosition(bv::Vector(static_cast<float>(2 + 2 * x), static_cast<float>(y)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        (new pellun::Enemy())->setPosition(bv::Vector(static_cast<float>(10 + 20 * i), 8));
    }
    const auto forest = [&world] {
        world.draw();
        const char owl[] = "^>v<";
        for (int facing = 0; facing < 4; ++facing) {
            display().drawCh(bv::Vector(static_cast<float>(40 + 2 * facing), 15), owl[facing],
                             bv::YELLOW);
        }
    };
    for (const WindowSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(size.name);
        resize(size);
        expectSamePixels("the forest", forest);
    }
    new GameOver(42, 17, 3, 123.4);
    for (const WindowSize& size : WINDOW_SIZES) {
        SCOPED_TRACE(size.name);
        resize(size);
        expectSamePixels("the death screen", forest);
    }
}

} // namespace
