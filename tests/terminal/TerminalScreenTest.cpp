/*
 * Plays the bytes a TerminalScreen writes into a TerminalReader and checks that the reader ends up
 * showing the CellScreen they came from. Drawings go through show() into a frame, render() turns
 * the frame into text, feed() applies the text, and shows() compares cell by cell. Writer, reader
 * and frame live on between renders, since later output holds only differences. Further tests
 * bound the size of that output, keep control characters out of it, and pin the colour mapping and
 * the choice of depth.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/terminal/TerminalPalette.h"
#include "engine/terminal/TerminalScreen.h"
#include "tools/TerminalReader.h"

namespace {

using bv::CellDrawing;
using bv::CellScreen;
using bv::TerminalPalette;
using bv::TerminalScreen;
using Depth = TerminalPalette::Depth;

constexpr unsigned int BLACK = 0x000000FFu;
constexpr unsigned int GREEN = 0x00FF00FFu;
constexpr unsigned int RED = 0xFF0000FFu;
constexpr unsigned int ORANGE = 0xFF9E00FFu;
constexpr unsigned int BLUE = 0x0000FFFFu;
constexpr int COLUMNS = 115;
constexpr int ROWS = 30;

// A frame shown on a cell screen: every cell blank on black, then the
// drawings.
void show(CellScreen& screen, const std::vector<CellDrawing>& drawings) {
    // Clearing first means a drawing that moved leaves no trace on its old cell. The batch only
    // points into the vector, so the drawings must outlive the draw() call.
    screen.clear(BLACK);
    bv::FrameBatch batch;
    batch.cells = drawings.data();
    batch.cellCount = drawings.size();
    screen.draw(batch);
    screen.show();
}

// Gives the colour in the form the reader reports it, the tail of an SGR 38 or 48 sequence: ORANGE
// is "2;255;158;0" at direct depth and "5;214" with 256 colours.
std::string colorText(unsigned int color, Depth depth) {
    const bv::ColorBytes bytes = bv::unpackColor(color);
    if (depth == Depth::DIRECT) {
        return "2;" + std::to_string(bytes.r) + ";" + std::to_string(bytes.g) + ";" +
               std::to_string(bytes.b);
    }
    return "5;" + std::to_string(TerminalPalette::nearestOf256(bytes));
}

// Whether the terminal shows the frame: every cell's character and
// background, and the foreground of every cell that is not blank.
::testing::AssertionResult shows(const TerminalReader& terminal, const CellScreen& frame, int left,
                                 int top, Depth depth) {
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            const bv::ScreenCell want = frame.getCell(column, row);
            const TerminalReader::Cell& got = terminal.cell(left + column, top + row);
            const std::string character(1, want.character);
            // The foreground of a space cannot be seen, so the writer is free to leave any colour
            // there.
            if (got.character != character || got.background != colorText(want.background, depth) ||
                (want.character != ' ' && got.foreground != colorText(want.foreground, depth))) {
                return ::testing::AssertionFailure()
                       << "cell " << column << ", " << row << " shows '" << got.character << "' in "
                       << got.foreground << " on " << got.background << ", not '" << character
                       << "' in " << colorText(want.foreground, depth) << " on "
                       << colorText(want.background, depth);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TerminalScreen::Options optionsOf(Depth depth, bool clearsWithBackground) {
    TerminalScreen::Options options;
    options.palette = TerminalPalette(depth);
    options.clearsWithBackground = clearsWithBackground;
    return options;
}

// Frames of random changes, each read back by a terminal: after every frame
// the terminal shows exactly that frame, whatever the colour depth and
// whether the terminal clears in the colour set, centred in a larger one.
TEST(TerminalScreen, TheTerminalShowsEveryFrameWritten) {
    const unsigned int colors[] = {BLACK, GREEN, RED, ORANGE, BLUE};
    const char characters[] = {'#', '@', ' ', 'E', '}', '{', '>', 'v'};
    for (Depth depth : {Depth::COLORS_256, Depth::DIRECT}) {
        for (bool bce : {true, false}) {
            // The same seed for each of the four combinations gives them identical frames, and a
            // failure repeats on the next run.
            std::mt19937 random(7);
            TerminalScreen screen(optionsOf(depth, bce));
            // The spare columns and rows put the picture at column (120 - 115) / 2 = 2 and row (33
            // - 30) / 2 = 1, rounded down, which are the offsets given to shows() below.
            screen.resize(COLUMNS + 5, ROWS + 3, COLUMNS, ROWS);
            TerminalReader terminal(COLUMNS + 5, ROWS + 3);
            CellScreen frame;
            frame.resize(COLUMNS, ROWS);
            std::vector<CellDrawing> drawings;
            for (int i = 0; i < 600; ++i) {
                // Braces evaluate the column before the row, which keeps the random sequence the
                // same with every compiler.
                drawings.push_back(CellDrawing{static_cast<float>(random() % COLUMNS),
                                               static_cast<float>(random() % ROWS), '#', GREEN,
                                               BLACK});
            }
            for (int step = 0; step < 30; ++step) {
                for (int change = 0; change < 40; ++change) {
                    CellDrawing& drawing = drawings[random() % drawings.size()];
                    drawing.column = static_cast<float>(random() % COLUMNS);
                    drawing.row = static_cast<float>(random() % ROWS);
                    drawing.character = characters[random() % std::size(characters)];
                    drawing.foreground = colors[random() % std::size(colors)];
                    // About one change in eight gets a blue background; with the space among the
                    // characters this makes blank cells that are not black, where clearing in the
                    // current colour matters.
                    drawing.background = random() % 8 == 0 ? BLUE : BLACK;
                }
                show(frame, drawings);
                std::string out;
                screen.render(frame, out);
                terminal.feed(out);
                // Stops at the first wrong frame, because each later one builds on what the
                // terminal already shows.
                ASSERT_TRUE(shows(terminal, frame, 2, 1, depth))
                    << "frame " << step << (bce ? "" : ", no bce");
                ASSERT_EQ(terminal.unknownSequences, 0u);
            }
        }
    }
}

TEST(TerminalScreen, WritesOnlyWhatChanged) {
    TerminalScreen screen(optionsOf(Depth::DIRECT, true));
    screen.resize(COLUMNS, ROWS, COLUMNS, ROWS);
    CellScreen frame;
    frame.resize(COLUMNS, ROWS);
    std::vector<CellDrawing> trees;
    for (int column = 0; column < COLUMNS; column += 2) {
        trees.push_back(CellDrawing{static_cast<float>(column), 5, '#', GREEN, BLACK});
    }
    show(frame, trees);
    std::string out;
    EXPECT_TRUE(screen.render(frame, out)) << "the first frame is drawn whole";
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);

    out.clear();
    show(frame, trees);
    EXPECT_FALSE(screen.render(frame, out));
    EXPECT_EQ(out, "") << "an unchanged frame writes nothing";

    // The owl moves two cells: its old cell is blank, its new one drawn.
    trees.push_back(CellDrawing{10, 10, '>', 0xFFFF00FFu, BLACK});
    show(frame, trees);
    // Brings the writer up to date with the owl at column 10, so that the measured render below
    // holds the move alone.
    screen.render(frame, out);
    trees.back().column = 12;
    show(frame, trees);
    out.clear();
    screen.render(frame, out);
    // A cursor move such as ESC[11;11H takes 8 bytes and a colour such as ESC[38;2;255;255;0m
    // takes 17, so a small update fits the limit, while repainting the 58 trees would exceed it by
    // their characters alone.
    EXPECT_LT(out.size(), 40u) << "moving one glyph: " << out;

    screen.invalidate();
    out.clear();
    EXPECT_TRUE(screen.render(frame, out));
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "invalidated: drawn whole again";
}

// Nothing the picture holds reaches the terminal as a control character: a
// bell, an escape or a C1 code is shown as '?', Latin-1 letters in UTF-8.
TEST(TerminalScreen, CharactersTheTerminalWouldObeyAreShownAsQuestionMarks) {
    for (bool utf8 : {true, false}) {
        TerminalScreen::Options options = optionsOf(Depth::COLORS_256, true);
        options.utf8 = utf8;
        TerminalScreen screen(options);
        screen.resize(COLUMNS, ROWS, COLUMNS, ROWS);
        CellScreen frame;
        frame.resize(COLUMNS, ROWS);
        // 0x9B is the one-byte C1 form of ESC [, and 0xE9 is an accented e in Latin-1. The casts
        // avoid a narrowing error in the braces where char is signed.
        show(frame, {CellDrawing{0, 0, '\a', RED, BLACK}, CellDrawing{1, 0, '\x1b', RED, BLACK},
                     CellDrawing{2, 0, static_cast<char>(0x9B), RED, BLACK},
                     CellDrawing{3, 0, static_cast<char>(0xE9), RED, BLACK}});
        std::string out;
        screen.render(frame, out);
        TerminalReader terminal(COLUMNS, ROWS);
        terminal.feed(out);
        EXPECT_EQ(terminal.bells, 0u);
        EXPECT_EQ(terminal.unknownSequences, 0u);
        EXPECT_EQ(terminal.line(0).substr(0, 3), "???");
        // U+00E9 becomes two bytes, 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
        EXPECT_EQ(terminal.cell(3, 0).character, utf8 ? "\xc3\xa9" : "?");
    }
}

TEST(TerminalPalette, NearestOf256AndTheDepthATerminalSays) {
    // Colour cube entries are 16 + 36r + 6g + b, with steps at 0, 95, 135, 175, 215 and 255. The
    // green of ORANGE is 158, nearer to 175 than to 135, so its index is 16 + 36 * 5 + 6 * 3 =
    // 214. Grey 0x80 is met exactly by the grey ramp, at 232 + (128 - 8) / 10 = 244.
    const struct {
        unsigned int color;
        int index;
    } colors[] = {{BLACK, 16},        {0xFFFFFFFFu, 231}, {RED, 196},
                  {GREEN, 46},        {ORANGE, 214},      {0x875F00FFu, 94},
                  {0x808080FFu, 244}, {0x800080FFu, 90},  {0x9D692EFFu, 130}};
    for (const auto& c : colors) {
        EXPECT_EQ(TerminalPalette::nearestOf256(bv::unpackColor(c.color)), c.index)
            << std::hex << c.color;
    }
    EXPECT_EQ(TerminalPalette::depthOf("truecolor", false), Depth::DIRECT);
    EXPECT_EQ(TerminalPalette::depthOf("24bit", false), Depth::DIRECT);
    // Without a text the flag alone decides; a text other than the two above does not give direct
    // colour by itself.
    EXPECT_EQ(TerminalPalette::depthOf(nullptr, true), Depth::DIRECT);
    EXPECT_EQ(TerminalPalette::depthOf(nullptr, false), Depth::COLORS_256);
    EXPECT_EQ(TerminalPalette::depthOf("yes", false), Depth::COLORS_256);
}

} // namespace
