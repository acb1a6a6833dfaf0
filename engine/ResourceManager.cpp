#include "engine/ResourceManager.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/DataFile.h"
#include "engine/FileLocations.h"
#include "engine/Frame.h"
#include "engine/LogManager.h"
#include "engine/Music.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

namespace bv {

namespace {

constexpr unsigned long long INVALID_ULONG = ~0ULL;
const std::string TRANSPARENCY_KEYWORD = "define_transparency_char";
// A sprite file is hand-written character art: 500 frames of a whole
// window of cells take under 2 MB. A larger file is not a sprite and is
// refused before it is read.
constexpr std::uintmax_t MAX_SPRITE_FILE_BYTES = 16 * 1024 * 1024;

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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

// A load's message text, written to the log as one entry when the load ends.
class LoadReport {
public:
    LoadReport(const std::string& filename, const std::string& label)
        : text("loading: " + label + " from: " + filename + "\n") {}

    void add(const std::string& message) { text += message; }

    int refuse(const std::string& message) {
        text += message;
        write();
        return -1;
    }

    void write() const {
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

private:
    std::string text;
};

std::string endedEarly(std::size_t lineNumber) {
    return "load error: file ended early at line: " + std::to_string(lineNumber) + "!";
}

std::string lineTooLong(std::size_t length, std::size_t lineNumber) {
    return "load error: line too long at length: " + std::to_string(length) +
           " at line: " + std::to_string(lineNumber) + "!\n";
}

template <typename T> void destroyAll(std::vector<T*>& items, int& count) {
    for (T* item : items) {
        delete item;
    }
    items.clear();
    count = 0;
}

// Destroys every entry with `label`, moving the last entry into each freed
// slot. Walking from the back means the entry moved in was already looked at.
template <typename T>
int removeByLabel(std::vector<T*>& items, int& count, const std::string& label) {
    bool removed = false;
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i]->getLabel() != label) {
            continue;
        }
        delete items[i];
        items[i] = items.back();
        items.pop_back();
        --count;
        removed = true;
    }
    return removed ? 0 : -1;
}

template <typename T> T* findByLabel(const std::vector<T*>& items, const std::string& label) {
    for (T* item : items) {
        if (item->getLabel() == label) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

ResourceManager::ResourceManager()
    : spriteCount(0), soundCount(0),
      musicCount(0), decimalDigits{}, hexDigits{}, colorNames{"black",  "red",    "green",
                                                              "yellow", "orange", "brown",
                                                              "blue",   "purple", "magenta",
                                                              "cyan",   "white",  "custom_color"} {
    setType("ResourceManager");
    std::memcpy(decimalDigits, "1234567890", sizeof(decimalDigits));
    std::memcpy(hexDigits, "1234567890abcdef", sizeof(hexDigits));
}

ResourceManager::~ResourceManager() {
    destroyAll(sprites, spriteCount);
    destroyAll(sounds, soundCount);
    destroyAll(music, musicCount);
}

ResourceManager& ResourceManager::getInstance() {
    static ResourceManager resourceMan;
    return resourceMan;
}

int ResourceManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    destroyAll(sprites, spriteCount);
    return Manager::startUp();
}

void ResourceManager::shutDown() {
    destroyAll(sprites, spriteCount);
    destroyAll(music, musicCount);
    destroyAll(sounds, soundCount);
    Manager::shutDown();
}

std::string ResourceManager::cleanLine(std::string line) {
    std::string word;
    if (!isStarted()) {
        return word;
    }
    std::size_t i = 0;
    while (i < line.size() && isWhitespace(line[i])) {
        ++i;
    }
    for (; i < line.size() && !isWhitespace(line[i]); ++i) {
        word += toLowerAscii(line[i]);
    }
    return word;
}

std::string ResourceManager::prepareNumericLine(std::string line) {
    const std::string word = cleanLine(std::move(line));
    const auto allIn = [](const std::string& text, std::size_t from, const char* digits,
                          std::size_t digitCount) {
        for (std::size_t i = from; i < text.size(); ++i) {
            // memchr would also find a NUL byte at the end of a C string;
            // the digit arrays have none, but say so explicitly.
            if (text[i] == '\0' || std::memchr(digits, text[i], digitCount) == nullptr) {
                return false;
            }
        }
        return true;
    };
    if (word.size() >= 2 && word[0] == '#' && allIn(word, 1, hexDigits, sizeof(hexDigits))) {
        return "0x" + word.substr(1);
    }
    if (word.size() >= 3 && word[0] == '0' && word[1] == 'x' &&
        allIn(word, 2, hexDigits, sizeof(hexDigits))) {
        return word;
    }
    if (!word.empty() && allIn(word, 0, decimalDigits, sizeof(decimalDigits))) {
        return word;
    }
    return std::string();
}

int ResourceManager::parseNumericLineInt(std::string line) {
    const std::string text = prepareNumericLine(std::move(line));
    if (text.empty()) {
        return -1;
    }
    // Decimal only: a hexadecimal text stops after its leading 0 and reads 0.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    (void)end;
    if (error != std::errc()) {
        return -1;
    }
    return value;
}

unsigned long long ResourceManager::parseNumericLineULong(std::string line) {
    const std::string text = prepareNumericLine(std::move(line));
    if (text.empty()) {
        return INVALID_ULONG;
    }
    // Base from the form: 0x hexadecimal, a leading 0 octal, else decimal.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end != text.c_str() + text.size()) {
        return INVALID_ULONG;
    }
    return value;
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
    if (!isStarted()) {
        return -1;
    }
    LoadReport report(filename, label);
    try {
        if (spriteCount >= MAX_SPRITES) {
            return report.refuse("load error: simaltainous sprite limit reached!");
        }
        if (findByLabel(sprites, label) != nullptr) {
            return report.refuse("load error: sprite with the label: \"" + label +
                                 "\" already exists!");
        }
        // Read whole through DataFile: a FIFO, a device or a huge file
        // standing at the path is refused instead of read for ever.
        // Something there that is no sprite file says what it is first.
        std::string contents;
        std::string why;
        const DataFile::State read =
            DataFile::readAll(FileLocations::getInstance().findDataFile(filename),
                              MAX_SPRITE_FILE_BYTES, contents, why);
        if (read != DataFile::OPEN) {
            return report.refuse((read == DataFile::REFUSED ? why + "\n" : std::string()) +
                                 "load error: asset file could not be loaded!");
        }
        std::istringstream file(std::move(contents));
        LineReader reader(file);
        std::string line;
        bool errors = false;

        // Leading blank lines are tolerated but reported.
        for (;;) {
            if (!reader.read(line)) {
                return report.refuse(endedEarly(reader.nextNumber()));
            }
            if (!cleanLine(line).empty()) {
                break;
            }
            errors = true;
            report.add("load error: data not started yet at line: " +
                       std::to_string(reader.lastNumber()) + "!\n");
        }

        const int frameCount = parseNumericLineInt(line);
        if (frameCount < 1) {
            return report.refuse(
                "load error: invalid frame count of: " + std::to_string(frameCount) +
                " at line: " + std::to_string(reader.lastNumber()) + "!");
        }
        if (!reader.read(line)) {
            return report.refuse(endedEarly(reader.nextNumber()));
        }
        const int width = parseNumericLineInt(line);
        if (width < 1) {
            return report.refuse("load error: invalid width of: " + std::to_string(width) +
                                 " at line: " + std::to_string(reader.lastNumber()) + "!");
        }
        if (!reader.read(line)) {
            return report.refuse(endedEarly(reader.nextNumber()));
        }
        const int height = parseNumericLineInt(line);
        if (height < 1) {
            return report.refuse("load error: invalid height of: " + std::to_string(height) +
                                 " at line: " + std::to_string(reader.lastNumber()) + "!");
        }
        if (!reader.read(line)) {
            return report.refuse(endedEarly(reader.nextNumber()));
        }
        const int slowdown = parseNumericLineInt(line);
        if (slowdown < 0) {
            return report.refuse("load error: invalid slowdown of: " + std::to_string(slowdown) +
                                 " at line: " + std::to_string(reader.lastNumber()) + "!");
        }

        if (!reader.read(line)) {
            return report.refuse(endedEarly(reader.nextNumber()));
        }
        Color color = UNDEFINED_COLOR;
        const std::string colorWord = cleanLine(line);
        for (int i = 0; i < 12; ++i) {
            if (colorNames[i] == colorWord) {
                color = static_cast<Color>(i);
                break;
            }
        }
        if (color == UNDEFINED_COLOR) {
            errors = true;
            report.add(
                "load error: no valid color found at line: " + std::to_string(reader.lastNumber()) +
                "! invalid value: " + colorWord + "\n");
        }

        unsigned int customColor = 0;
        if (color == CUSTOM_COLOR) {
            if (!reader.read(line)) {
                return report.refuse(endedEarly(reader.nextNumber()));
            }
            const unsigned long long value = parseNumericLineULong(line);
            if (value == INVALID_ULONG) {
                return report.refuse(
                    "load error: invalid custom color value of: " + std::to_string(INVALID_ULONG) +
                    " at line: " + std::to_string(reader.lastNumber()) + "!");
            }
            // Only the low 32 bits are a colour: 0xRRGGBBAA.
            customColor = static_cast<unsigned int>(value);
        }

        if (!reader.read(line)) {
            return report.refuse(endedEarly(reader.nextNumber()));
        }
        bool hasTransparency = false;
        char transparency = 0;
        bool rowPending = true; // `line` is the first frame row unless it is the keyword
        if (cleanLine(line) == TRANSPARENCY_KEYWORD) {
            if (!reader.read(line)) {
                return report.refuse(endedEarly(reader.nextNumber()));
            }
            if (line.empty()) {
                return report.refuse("load error: no valid transparency character found at line: " +
                                     std::to_string(reader.lastNumber()) + "!");
            }
            if (line.size() > 1) {
                errors = true;
                report.add(lineTooLong(line.size(), reader.lastNumber()));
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
                    return report.refuse(endedEarly(reader.nextNumber()));
                }
                if (line.size() < rowWidth) {
                    return report.refuse(
                        "load error: line too short at length: " + std::to_string(line.size()) +
                        " at line: " + std::to_string(reader.lastNumber()) + "!");
                }
                if (line.size() > rowWidth) {
                    errors = true;
                    report.add(lineTooLong(line.size(), reader.lastNumber()));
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

        // Room first, so registering cannot fail once the log says it loaded.
        sprites.reserve(sprites.size() + 1);
        if (extraLines > 0) {
            report.add("load error: more lines than neccesary, extra lines: " +
                       std::to_string(extraLines) + " at line: " + std::to_string(lastRow) +
                       "!load completed with errors!");
        } else if (errors) {
            report.add("load completed with errors!");
        } else {
            report.add("successful!");
        }
        report.write();
        sprites.push_back(sprite.release());
        ++spriteCount;
        return 0;
    } catch (...) {
        // Running out of memory on an absurd file is the only way here: the
        // sprite is not registered yet, so refusing the file leaves no trace.
        try {
            report.refuse("load error: asset file could not be loaded!");
        } catch (...) {
        }
        return -1;
    }
}

int ResourceManager::unloadSprite(std::string label) {
    if (!isStarted() || sprites.empty()) {
        return -1;
    }
    return removeByLabel(sprites, spriteCount, label);
}

Sprite* ResourceManager::getSprite(std::string label) const {
    if (!isStarted()) {
        return nullptr;
    }
    return findByLabel(sprites, label);
}

int ResourceManager::loadSound(std::string filename, std::string label) {
    try {
        if (soundCount >= MAX_SOUNDS || findByLabel(sounds, label) != nullptr) {
            return -1;
        }
        auto sound = std::make_unique<Sound>();
        if (sound->loadSound(filename) != 0) {
            return -1;
        }
        sound->setLabel(label);
        sounds.push_back(sound.get());
        sound.release();
        ++soundCount;
        return 0;
    } catch (...) {
        return -1;
    }
}

int ResourceManager::unloadSound(std::string label) {
    return removeByLabel(sounds, soundCount, label);
}

Sound* ResourceManager::getSound(std::string label) {
    return findByLabel(sounds, label);
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
    try {
        if (musicCount >= MAX_MUSIC || findByLabel(music, label) != nullptr) {
            return -1;
        }
        auto track = std::make_unique<Music>();
        if (track->loadMusic(filename) != 0) {
            return -1;
        }
        track->setLabel(label);
        music.push_back(track.get());
        track.release();
        ++musicCount;
        return 0;
    } catch (...) {
        return -1;
    }
}

int ResourceManager::unloadMusic(std::string label) {
    return removeByLabel(music, musicCount, label);
}

Music* ResourceManager::getMusic(std::string label) {
    return findByLabel(music, label);
}

} // namespace bv
