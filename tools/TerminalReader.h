#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Reads what a program writes to a terminal back into the screen it shows,
// for the bytes the terminal platform writes (engine/terminal/): printable
// characters and UTF-8, cursor moves (CSI row;column H, CSI n C), colours
// (CSI ... m with 38;5;n / 48;5;n and 38;2;r;g;b / 48;2;r;g;b), erasing the
// screen (CSI 2 J, in the background set, as terminals with bce do) and the
// private modes, which change nothing here. Anything else is counted in
// `unknownSequences`, so a test can tell when the writer sends what this
// does not read. Characters after the last column are dropped, not wrapped.
class TerminalReader {
public:
    struct Cell {
        // The character's UTF-8 bytes; " " for a blank cell.
        std::string character = " ";
        // The colours as the sequences set them: "5;n" or "2;r;g;b", "" for
        // the terminal's default.
        std::string foreground;
        std::string background;
    };

    TerminalReader(int columnCount, int rowCount)
        : columns(columnCount), rows(rowCount),
          cells(static_cast<std::size_t>(columnCount * rowCount)) {}

    void feed(const std::string& bytes) {
        pending += bytes;
        std::size_t at = 0;
        while (at < pending.size()) {
            const std::size_t used = readOne(at);
            if (used == 0) {
                break;
            }
            at += used;
        }
        pending.erase(0, at);
    }

    const Cell& cell(int column, int row) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    std::string line(int row) const {
        std::string text;
        for (int column = 0; column < columns; ++column) {
            text += cell(column, row).character;
        }
        return text;
    }

    int columns;
    int rows;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::size_t unknownSequences = 0;
    std::size_t bells = 0;

private:
    std::size_t readOne(std::size_t at) {
        const auto c = static_cast<unsigned char>(pending[at]);
        if (c == 0x1B) {
            return readEscape(at);
        }
        if (c == 0x07) {
            ++bells;
            return 1;
        }
        if (c < 0x20) {
            ++unknownSequences;
            return 1;
        }
        std::size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
        }
        if (at + length > pending.size()) {
            return 0;
        }
        put(pending.substr(at, length));
        return length;
    }

    std::size_t readEscape(std::size_t at) {
        if (at + 1 >= pending.size()) {
            return 0;
        }
        if (pending[at + 1] != '[') {
            ++unknownSequences;
            return 2;
        }
        std::size_t i = at + 2;
        while (i < pending.size() && pending[i] >= 0x20 && pending[i] <= 0x3F) {
            ++i;
        }
        if (i >= pending.size()) {
            return 0;
        }
        const std::string parameters = pending.substr(at + 2, i - at - 2);
        command(parameters, pending[i]);
        return i + 1 - at;
    }

    static std::vector<int> numbers(const std::string& parameters) {
        std::vector<int> values(1, 0);
        for (char c : parameters) {
            if (c == ';') {
                values.push_back(0);
            } else if (c >= '0' && c <= '9') {
                values.back() = values.back() * 10 + (c - '0');
            }
        }
        return values;
    }

    void command(const std::string& parameters, char final) {
        if (!parameters.empty() &&
            (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '<')) {
            // Private modes and the keyboard protocol's flags.
            return;
        }
        const std::vector<int> values = numbers(parameters);
        if (final == 'H') {
            cursorRow = (values[0] > 0 ? values[0] : 1) - 1;
            cursorColumn = (values.size() > 1 && values[1] > 0 ? values[1] : 1) - 1;
        } else if (final == 'C') {
            cursorColumn += values[0] > 0 ? values[0] : 1;
        } else if (final == 'J' && values[0] == 2) {
            for (Cell& each : cells) {
                each = Cell();
                each.background = background;
            }
        } else if (final == 'm') {
            colors(values);
        } else {
            ++unknownSequences;
        }
    }

    void colors(const std::vector<int>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int value = values[i];
            if (value == 0) {
                foreground.clear();
                background.clear();
            } else if ((value == 38 || value == 48) && i + 1 < values.size()) {
                std::string& target = value == 38 ? foreground : background;
                const std::size_t count = values[i + 1] == 2 ? 3 : 1;
                target = std::to_string(values[i + 1]);
                for (std::size_t k = 0; k < count && i + 2 + k < values.size(); ++k) {
                    target += ";" + std::to_string(values[i + 2 + k]);
                }
                i += 1 + count;
            } else {
                ++unknownSequences;
            }
        }
    }

    void put(const std::string& character) {
        if (cursorColumn < columns && cursorRow < rows) {
            Cell& target = cells[static_cast<std::size_t>(cursorRow * columns + cursorColumn)];
            target.character = character;
            target.foreground = foreground;
            target.background = background;
        }
        ++cursorColumn;
    }

    std::vector<Cell> cells;
    std::string pending;
    std::string foreground;
    std::string background;
};
