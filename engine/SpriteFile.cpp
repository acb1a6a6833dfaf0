#include "engine/SpriteFile.h"

#include <cstdint>
#include <istream>
#include <limits>
#include <sstream>
#include <utility>

#include "engine/DataFile.h"
#include "engine/Frame.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"

namespace bv {

namespace {

const std::string TRANSPARENCY_KEYWORD = "define_transparency_char";
// A sprite file is hand-written character art: 500 frames of a whole
// window of cells take under 2 MB. A larger file is not a sprite and is
// refused before it is read.
constexpr std::uintmax_t MAX_SPRITE_FILE_BYTES = 16 * 1024 * 1024;

// Reads a sprite file line by line and keeps the number of the next line.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in(in), next(0) {}

    // False at the end of the file; `line` then holds nothing useful.
    bool read(std::string& line) {
        if (!std::getline(in, line)) {
            return false;
        }
        ++next;
        return true;
    }

    // Number of the line the next read returns (or the missing one at the end).
    std::size_t nextNumber() const { return next; }
    // Number of the line the last read returned.
    std::size_t lastNumber() const { return next - 1; }

private:
    std::istream& in;
    std::size_t next;
};

std::string endedEarly(std::size_t lineNumber) {
    return "load error: file ended early at line: " + std::to_string(lineNumber) + "!";
}

std::string lineTooLong(std::size_t length, std::size_t lineNumber) {
    return "load error: line too long at length: " + std::to_string(length) +
           " at line: " + std::to_string(lineNumber) + "!\n";
}

} // namespace

SpriteFile::SpriteFile(const std::string& filename, const std::string& label)
    : label(label), text("loading: " + label + " from: " + filename + "\n") {}

int SpriteFile::refuse(const std::string& message) {
    text += message;
    write();
    return -1;
}

std::unique_ptr<Sprite> SpriteFile::refused(const std::string& message) {
    refuse(message);
    return nullptr;
}

std::unique_ptr<Sprite> SpriteFile::read(const std::string& path, ResourceManager& lines,
                                         std::span<const std::string> colorNames) {
    // Read whole through DataFile: a FIFO, a device or a huge file standing
    // at the path is refused instead of read for ever. Something there that
    // is no sprite file says what it is first.
    std::string contents;
    std::string why;
    const DataFile::State state = DataFile::readAll(path, MAX_SPRITE_FILE_BYTES, contents, why);
    if (state != DataFile::OPEN) {
        return refused((state == DataFile::REFUSED ? why + "\n" : std::string()) +
                       "load error: asset file could not be loaded!");
    }
    std::istringstream file(std::move(contents));
    LineReader reader(file);
    std::string line;
    bool errors = false;

    // Leading blank lines are tolerated but reported.
    for (;;) {
        if (!reader.read(line)) {
            return refused(endedEarly(reader.nextNumber()));
        }
        if (!lines.cleanLine(line).empty()) {
            break;
        }
        errors = true;
        add("load error: data not started yet at line: " + std::to_string(reader.lastNumber()) +
            "!\n");
    }

    const int frameCount = lines.parseNumericLineInt(line);
    if (frameCount < 1) {
        return refused("load error: invalid frame count of: " + std::to_string(frameCount) +
                       " at line: " + std::to_string(reader.lastNumber()) + "!");
    }
    if (!reader.read(line)) {
        return refused(endedEarly(reader.nextNumber()));
    }
    const int width = lines.parseNumericLineInt(line);
    if (width < 1) {
        return refused("load error: invalid width of: " + std::to_string(width) +
                       " at line: " + std::to_string(reader.lastNumber()) + "!");
    }
    if (!reader.read(line)) {
        return refused(endedEarly(reader.nextNumber()));
    }
    const int height = lines.parseNumericLineInt(line);
    if (height < 1) {
        return refused("load error: invalid height of: " + std::to_string(height) +
                       " at line: " + std::to_string(reader.lastNumber()) + "!");
    }
    if (!reader.read(line)) {
        return refused(endedEarly(reader.nextNumber()));
    }
    const int slowdown = lines.parseNumericLineInt(line);
    if (slowdown < 0) {
        return refused("load error: invalid slowdown of: " + std::to_string(slowdown) +
                       " at line: " + std::to_string(reader.lastNumber()) + "!");
    }

    if (!reader.read(line)) {
        return refused(endedEarly(reader.nextNumber()));
    }
    Color color = UNDEFINED_COLOR;
    const std::string colorWord = lines.cleanLine(line);
    for (std::size_t i = 0; i < colorNames.size(); ++i) {
        if (colorNames[i] == colorWord) {
            color = static_cast<Color>(i);
            break;
        }
    }
    if (color == UNDEFINED_COLOR) {
        errors = true;
        add("load error: no valid color found at line: " + std::to_string(reader.lastNumber()) +
            "! invalid value: " + colorWord + "\n");
    }

    unsigned int customColor = 0;
    if (color == CUSTOM_COLOR) {
        if (!reader.read(line)) {
            return refused(endedEarly(reader.nextNumber()));
        }
        const unsigned long long value = lines.parseNumericLineULong(line);
        if (value == INVALID_ULONG) {
            return refused(
                "load error: invalid custom color value of: " + std::to_string(INVALID_ULONG) +
                " at line: " + std::to_string(reader.lastNumber()) + "!");
        }
        // Only the low 32 bits are a colour: 0xRRGGBBAA.
        customColor = static_cast<unsigned int>(value);
    }

    if (!reader.read(line)) {
        return refused(endedEarly(reader.nextNumber()));
    }
    bool hasTransparency = false;
    char transparency = 0;
    bool rowPending = true; // `line` is the first frame row unless it is the keyword
    if (lines.cleanLine(line) == TRANSPARENCY_KEYWORD) {
        if (!reader.read(line)) {
            return refused(endedEarly(reader.nextNumber()));
        }
        if (line.empty()) {
            return refused("load error: no valid transparency character found at line: " +
                           std::to_string(reader.lastNumber()) + "!");
        }
        if (line.size() > 1) {
            errors = true;
            add(lineTooLong(line.size(), reader.lastNumber()));
        }
        hasTransparency = true;
        transparency = line[0];
        rowPending = false;
    }

    // Owned here until registered, so every refusal below destroys it.
    auto sprite = std::make_unique<Sprite>(frameCount);
    sprite->setWidth(width);
    sprite->setHeight(height);
    sprite->setSlowdown(slowdown);
    sprite->setColor(color);
    sprite->setCustomColor(customColor);
    sprite->setLabel(label);
    if (hasTransparency) {
        sprite->setTransparency(transparency);
    }

    const std::size_t rowWidth = static_cast<std::size_t>(width);
    for (int f = 0; f < frameCount; ++f) {
        std::string frameText;
        for (int r = 0; r < height; ++r) {
            if (rowPending) {
                rowPending = false;
            } else if (!reader.read(line)) {
                return refused(endedEarly(reader.nextNumber()));
            }
            if (line.size() < rowWidth) {
                return refused(
                    "load error: line too short at length: " + std::to_string(line.size()) +
                    " at line: " + std::to_string(reader.lastNumber()) + "!");
            }
            if (line.size() > rowWidth) {
                errors = true;
                add(lineTooLong(line.size(), reader.lastNumber()));
            }
            frameText.append(line, 0, rowWidth);
        }
        sprite->addFrame(Frame(width, height, std::move(frameText)));
    }
    const std::size_t lastRow = reader.lastNumber();

    // Whatever follows the last row only needs counting, however long it is.
    std::size_t extraLines = 0;
    while (file.peek() != std::istream::traits_type::eof()) {
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ++extraLines;
    }

    if (extraLines > 0) {
        add("load error: more lines than neccesary, extra lines: " + std::to_string(extraLines) +
            " at line: " + std::to_string(lastRow) + "!load completed with errors!");
    } else if (errors) {
        add("load completed with errors!");
    } else {
        add("successful!");
    }
    write();
    return sprite;
}

void SpriteFile::write() const {
    // The text holds file names and words from the file, so it is never a
    // format; a NUL byte would cut the entry short, so it is spelled out.
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c == '\0') {
            plain += "\\0";
        } else {
            plain += c;
        }
    }
    LogManager::getInstance().writeLog("%s", plain.c_str());
}

} // namespace bv
