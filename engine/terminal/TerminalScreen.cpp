#include "engine/terminal/TerminalScreen.h"

#include <algorithm>

namespace bv {

namespace {

// A gap of unchanged cells this short is written again rather than jumped,
// when its colours are the ones set: one byte a cell against a cursor move
// of four to eight.
constexpr int LONGEST_GAP_WRITTEN = 4;

void appendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

// The same cell as far as the terminal shows it: a blank cell's foreground
// shows nowhere.
bool sameOnScreen(const ScreenCell& a, const ScreenCell& b) {
    return a.character == b.character && a.background == b.background &&
           (a.character == ' ' || a.foreground == b.foreground);
}

} // namespace

TerminalScreen::TerminalScreen() : TerminalScreen(Options()) {}

TerminalScreen::TerminalScreen(Options screenOptions) : options(screenOptions) {
    for (int value = 0; value < 256; ++value) {
        std::string& bytes = characterBytes[static_cast<std::size_t>(value)];
        if (value >= 32 && value < 127) {
            bytes = std::string(1, static_cast<char>(value));
        } else if (value >= 160 && options.utf8) {
            bytes += static_cast<char>(0xC0 | (value >> 6));
            bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            // Control characters and the C1 range would be read by the
            // terminal as commands.
            bytes.assign(1, '?');
        }
    }
}

void TerminalScreen::resize(int columns, int rows, int picColumns, int picRows) {
    terminalColumns = columns;
    terminalRows = rows;
    pictureColumns = picColumns;
    pictureRows = picRows;
    left = std::max(0, (terminalColumns - pictureColumns) / 2);
    top = std::max(0, (terminalRows - pictureRows) / 2);
    shown.assign(static_cast<std::size_t>(std::max(0, pictureColumns * pictureRows)), ScreenCell());
    invalidate();
}

void TerminalScreen::invalidate() {
    unknown = true;
    cursorColumn = cursorRow = -1;
    foregroundKnown = backgroundKnown = false;
}

bool TerminalScreen::fits() const {
    return terminalColumns >= pictureColumns && terminalRows >= pictureRows;
}

std::size_t TerminalScreen::indexOf(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(pictureColumns) +
           static_cast<std::size_t>(column);
}

void TerminalScreen::clearAll(unsigned int color, std::string& out) {
    // An attribute reset first, so nothing of the terminal's state before
    // (bold, reverse) is left on what follows.
    out += "\x1b[0m";
    foregroundKnown = backgroundKnown = false;
    if (options.clearsWithBackground) {
        options.palette.appendColors(out, 0, color, false, true);
        background = color;
        backgroundKnown = true;
    }
    out += "\x1b[2J";
    cursorColumn = cursorRow = -1;
}

bool TerminalScreen::writesAsIs(const ScreenCell& cell) const {
    return backgroundKnown && cell.background == background &&
           (cell.character == ' ' || (foregroundKnown && cell.foreground == foreground));
}

void TerminalScreen::moveTo(int column, int row, std::string& out) {
    if (row == cursorRow && column == cursorColumn) {
        return;
    }
    if (row == cursorRow && column > cursorColumn && cursorColumn >= 0) {
        const int gap = column - cursorColumn;
        bool writeGap = gap <= LONGEST_GAP_WRITTEN;
        for (int c = cursorColumn; writeGap && c < column; ++c) {
            writeGap = writesAsIs(shown[indexOf(c, row)]);
        }
        if (writeGap) {
            for (int c = cursorColumn; c < column; ++c) {
                out += characterBytes[static_cast<unsigned char>(shown[indexOf(c, row)].character)];
            }
        } else {
            out += "\x1b[";
            appendNumber(out, gap);
            out += 'C';
        }
    } else {
        out += "\x1b[";
        appendNumber(out, top + row + 1);
        out += ';';
        appendNumber(out, left + column + 1);
        out += 'H';
    }
    cursorColumn = column;
    cursorRow = row;
}

void TerminalScreen::writeCell(int column, int row, const ScreenCell& cell, std::string& out) {
    moveTo(column, row, out);
    const bool blank = cell.character == ' ';
    const bool setForeground = !blank && (!foregroundKnown || cell.foreground != foreground);
    const bool setBackground = !backgroundKnown || cell.background != background;
    options.palette.appendColors(out, cell.foreground, cell.background, setForeground,
                                 setBackground);
    if (setForeground) {
        foreground = cell.foreground;
        foregroundKnown = true;
    }
    background = cell.background;
    backgroundKnown = true;
    out += characterBytes[static_cast<unsigned char>(cell.character)];
    shown[indexOf(column, row)] = cell;
    ++cursorColumn;
    if (left + cursorColumn >= terminalColumns) {
        // The terminal's last column: where the cursor goes next depends on
        // the terminal (a pending wrap), so the next cell moves there.
        cursorColumn = cursorRow = -1;
    }
}

bool TerminalScreen::render(const CellScreen& frame, std::string& out) {
    if (!fits() || frame.getColumns() != pictureColumns || frame.getRows() != pictureRows) {
        return false;
    }
    bool drawAll = false;
    const bool whole = unknown;
    if (unknown) {
        // Cleared in the picture's background (the colour of its corner cell,
        // which the display cleared the frame with), so only what is not
        // blank on it is written.
        const ScreenCell corner = frame.getCell(0, 0);
        clearAll(corner.background, out);
        if (options.clearsWithBackground) {
            std::fill(shown.begin(), shown.end(), ScreenCell{' ', 0, corner.background});
        } else {
            drawAll = true;
        }
        unknown = false;
    }
    for (int row = 0; row < pictureRows; ++row) {
        for (int column = 0; column < pictureColumns; ++column) {
            const ScreenCell cell = frame.getCell(column, row);
            if (!drawAll && sameOnScreen(cell, shown[indexOf(column, row)])) {
                continue;
            }
            writeCell(column, row, cell, out);
        }
    }
    return whole;
}

void TerminalScreen::renderMessage(const std::vector<std::string>& lines, std::string& out) {
    out += "\x1b[0m\x1b[2J";
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < terminalRows; ++i) {
        out += "\x1b[";
        appendNumber(out, static_cast<int>(i) + 1);
        out += ";1H";
        out += lines[i].substr(0, static_cast<std::size_t>(std::max(0, terminalColumns)));
    }
    invalidate();
}

} // namespace bv
