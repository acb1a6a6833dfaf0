#include "engine/CellScreen.h"

namespace bv {

namespace {

// The nearest whole cell, halves away from zero as std::lround gives it, or
// -1 when that is outside 0 .. count - 1 (NaN included). Done here rather
// than with the library call: every cell of every frame comes through.
long nearestCell(float value, int count) {
    const double exact = value;
    if (!(exact > -0.5 && exact < static_cast<double>(count) - 0.5)) {
        return -1;
    }
    return static_cast<long>(exact + 0.5);
}

} // namespace

void CellScreen::resize(int newColumns, int newRows) {
    columns = newColumns > 0 ? newColumns : 0;
    rows = newRows > 0 ? newRows : 0;
    drawing.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                   ScreenCell());
    shown = drawing;
}

void CellScreen::clear(unsigned int background) {
    ScreenCell blank;
    blank.background = background;
    drawing.assign(drawing.size(), blank);
}

void CellScreen::draw(const FrameBatch& batch) {
    for (std::size_t i = 0; i < batch.cellCount; ++i) {
        const CellDrawing& cell = batch.cells[i];
        const long column = nearestCell(cell.column, columns);
        const long row = nearestCell(cell.row, rows);
        if (column < 0 || row < 0) {
            continue;
        }
        drawing[indexOf(static_cast<int>(column), static_cast<int>(row))] =
            ScreenCell{cell.character, cell.foreground, cell.background};
    }
}

void CellScreen::show() {
    // Swapped, not copied: the display clears the drawing buffer before
    // anything is drawn into it again.
    shown.swap(drawing);
}

int CellScreen::getColumns() const {
    return columns;
}

int CellScreen::getRows() const {
    return rows;
}

std::size_t CellScreen::indexOf(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
}

ScreenCell CellScreen::getCell(int column, int row) const {
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        return ScreenCell();
    }
    return shown[indexOf(column, row)];
}

std::string CellScreen::getLine(int row) const {
    if (row < 0 || row >= rows) {
        return "";
    }
    std::string line(static_cast<std::size_t>(columns), ' ');
    for (int column = 0; column < columns; ++column) {
        line[static_cast<std::size_t>(column)] = shown[indexOf(column, row)].character;
    }
    return line;
}

std::vector<std::string> CellScreen::getLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        lines.push_back(getLine(row));
    }
    return lines;
}

std::string CellScreen::getText() const {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += getLine(row);
        text += '\n';
    }
    return text;
}

CellPosition CellScreen::findText(const std::string& text) const {
    if (text.empty()) {
        return CellPosition();
    }
    for (int row = 0; row < rows; ++row) {
        const std::size_t at = getLine(row).find(text);
        if (at != std::string::npos) {
            return CellPosition{static_cast<int>(at), row};
        }
    }
    return CellPosition();
}

std::vector<std::string> CellScreen::getRectangle(int column, int row, int width,
                                                  int height) const {
    // In 64 bits, so that a far corner past the largest int is refused, not
    // wrapped round into the grid.
    const long long right = static_cast<long long>(column) + width;
    const long long bottom = static_cast<long long>(row) + height;
    if (width <= 0 || height <= 0 || column < 0 || row < 0 || right > columns || bottom > rows) {
        return {};
    }
    std::vector<std::string> lines;
    for (int y = row; y < bottom; ++y) {
        lines.push_back(
            getLine(y).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width)));
    }
    return lines;
}

} // namespace bv
