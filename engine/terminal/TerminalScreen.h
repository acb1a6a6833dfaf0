#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/terminal/TerminalPalette.h"

namespace bv {

// What the terminal shows of the picture, and the bytes that bring it to the
// next frame: only the cells that changed are written, each after the
// shortest move to it, with its colours set only where they differ from the
// last cell written. The picture is centred in a terminal larger than it.
class TerminalScreen {
public:
    struct Options {
        TerminalPalette palette;
        // The terminal clears with the colour set (terminfo's bce): a full
        // redraw clears the screen in the picture's background and writes
        // only the cells that are not blank on it.
        bool clearsWithBackground = true;
        // Characters 160 .. 255 of the picture are written as the Latin-1
        // letters they are, in UTF-8; otherwise, as every character the
        // terminal cannot show, as '?'.
        bool utf8 = true;
    };

    TerminalScreen();
    explicit TerminalScreen(Options options);

    // The terminal's size and the picture's, in cells. The next frame is
    // drawn whole.
    void resize(int terminalColumns, int terminalRows, int pictureColumns, int pictureRows);
    // Forgets what the terminal shows: the next frame is drawn whole.
    void invalidate();
    // Whether the picture fits the terminal.
    bool fits() const;

    // Appends the bytes that turn what the terminal shows into `frame`;
    // true when it was drawn whole.
    bool render(const CellScreen& frame, std::string& out);
    // Appends the bytes that clear the terminal and show `lines` from its
    // top-left corner, each cut to the terminal's width; the next frame is
    // drawn whole.
    void renderMessage(const std::vector<std::string>& lines, std::string& out);

private:
    void clearAll(unsigned int background, std::string& out);
    void moveTo(int column, int row, std::string& out);
    void writeCell(int column, int row, const ScreenCell& cell, std::string& out);
    bool writesAsIs(const ScreenCell& cell) const;
    std::size_t indexOf(int column, int row) const;

    Options options;
    int terminalColumns = 0;
    int terminalRows = 0;
    int pictureColumns = 0;
    int pictureRows = 0;
    // The picture's top-left cell on the terminal.
    int left = 0;
    int top = 0;
    // The picture as the terminal shows it; every cell is written anew
    // while `unknown` is set.
    std::vector<ScreenCell> shown;
    bool unknown = true;
    // The cursor, in picture cells; -1 when unknown (after a wrap, say).
    int cursorColumn = -1;
    int cursorRow = -1;
    // The colours set last; unknown after an attribute reset, which each
    // terminal answers with colours of its own.
    unsigned int foreground = 0;
    unsigned int background = 0;
    bool foregroundKnown = false;
    bool backgroundKnown = false;
    // The bytes each character value is written as.
    std::array<std::string, 256> characterBytes;
};

} // namespace bv
