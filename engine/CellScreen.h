#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace bv {

// One character cell of a frame as it shows: the character on top and its
// colours, packed 0xRRGGBBAA.
struct ScreenCell {
    char character = ' ';
    unsigned int foreground = 0xFFFFFFFFu;
    unsigned int background = 0x000000FFu;
};

// A cell of the grid by its column and row, counted from 0 at the top left;
// -1 and -1 stand for nowhere.
struct CellPosition {
    int column = -1;
    int row = -1;
    // False for nowhere.
    bool isFound() const { return column >= 0 && row >= 0; }
};

// The character cells of the frame being drawn and of the last frame shown,
// made from the display's cell drawings, for a platform that can tell what
// is on screen as text (headless, for tests; the browser, for its test hook).
// Where several drawings land on a cell the last one shows, as on a window;
// a drawing counts for the nearest whole cell.
class CellScreen {
public:
    // A grid of columns x rows, both frames blank.
    void resize(int columns, int rows);
    // Starts the next frame: every cell blank on `background`.
    void clear(unsigned int background);
    // Draws a batch's cells over the frame being drawn.
    void draw(const FrameBatch& batch);
    // The frame drawn becomes the one shown.
    void show();

    int getColumns() const;
    int getRows() const;
    // One cell of the frame shown; a blank default cell outside the grid.
    ScreenCell getCell(int column, int row) const;
    // One row as text, every cell's character (blanks as spaces); "" outside
    // the grid.
    std::string getLine(int row) const;
    // Every row, top to bottom.
    std::vector<std::string> getLines() const;
    // Every row, each ended by a newline.
    std::string getText() const;
    // Where `text` first shows, rows top to bottom and each row left to
    // right: the cell of its first character. Text is matched within a row
    // only (a line of text never runs on into the next row). Nowhere for an
    // empty text or one that is not on the screen.
    CellPosition findText(const std::string& text) const;
    // The characters of a rectangle of cells, one string per row: `height`
    // rows from `row` down, each `width` characters from `column` on. Empty
    // unless the rectangle has cells and lies wholly inside the grid.
    std::vector<std::string> getRectangle(int column, int row, int width, int height) const;

private:
    std::size_t indexOf(int column, int row) const;

    int columns = 0;
    int rows = 0;
    std::vector<ScreenCell> drawing;
    std::vector<ScreenCell> shown;
};

} // namespace bv
