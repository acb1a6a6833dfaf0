#include "engine/CellScreen.h"

#include <cmath>

namespace bv {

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
        const long column = std::lround(cell.column);
        const long row = std::lround(cell.row);
        if (column < 0 || column >= columns || row < 0 || row >= rows) {
            continue;
        }
        drawing[indexOf(static_cast<int>(column), static_cast<int>(row))] =
            ScreenCell{cell.character, cell.foreground, cell.background};
    }
}

void CellScreen::show() {
    shown = drawing;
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

} // namespace bv
