/*
 * Owns sprites, sounds and music tracks as lists of raw pointers found by label, and reads numbers
 * out of lines of text. Loading holds a new item in a smart pointer until it has loaded and its
 * place in the list is sure; unloading or shutting down deletes it, so a pointer got from a getter
 * is good until then. Each list has a count beside it that must change with it. The sprite methods
 * and the line parsers answer with failure until the manager is started, while the sound and music
 * methods do not ask.
 */
#include "engine/ResourceManager.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/DataFile.h"
#include "engine/FileLocations.h"
#include "engine/Music.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/SpriteFile.h"

namespace bv {

namespace {

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Maps A to Z alone, whatever the locale; bytes above 127 pass unchanged.
char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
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
        // The order of the list is not kept: removing the first of A, B, C leaves C, B.
        items[i] = items.back();
        items.pop_back();
        --count;
        removed = true;
    }
    return removed ? 0 : -1;
}

// The loaders call this to refuse a label already in use, and the getters to find an item.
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
    // Sprites alone are cleared: sounds and music can be loaded before the manager starts, and
    // they stay.
    destroyAll(sprites, spriteCount);
    return Manager::startUp();
}

void ResourceManager::shutDown() {
    destroyAll(sprites, spriteCount);
    destroyAll(music, musicCount);
    destroyAll(sounds, soundCount);
    Manager::shutDown();
}

// Gives the first word of the line in lower case and drops the rest: "  Frames 12" gives "frames".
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

// Accepts three forms and gives an empty string for the rest: "#FF00AA" becomes "0xff00aa", while
// 0x numbers and plain digits pass as they are. A sign is not a digit, so "-5" is refused, which
// leaves -1 free as parseNumericLineInt's failure value.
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
    // The lengths ask for at least one digit after the prefix, since allIn() is true for an empty
    // rest.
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
    // A number past int's range, such as 2147483648, sets the error and gives -1.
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
    // "010" gives 8. "089" stops after the 0, since 8 is no octal digit, and the end check refuses
    // it; a number past 64 bits sets errno, which is why it is cleared first.
    if (errno != 0 || end != text.c_str() + text.size()) {
        return INVALID_ULONG;
    }
    return value;
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
    if (!isStarted()) {
        return -1;
    }
    SpriteFile load(filename, label);
    try {
        if (spriteCount >= MAX_SPRITES) {
            return load.refuse("load error: simaltainous sprite limit reached!");
        }
        if (findByLabel(sprites, label) != nullptr) {
            return load.refuse("load error: sprite with the label: \"" + label +
                               "\" already exists!");
        }
        // Room first, so registering cannot fail once the log says it loaded.
        sprites.reserve(sprites.size() + 1);
        std::unique_ptr<Sprite> sprite =
            load.read(FileLocations::getInstance().findDataFile(filename), *this, colorNames);
        if (sprite == nullptr) {
            return -1;
        }
        // The room reserved above keeps push_back from throwing; otherwise the sprite, already
        // released, would have no owner.
        sprites.push_back(sprite.release());
        ++spriteCount;
        return 0;
    } catch (...) {
        // Running out of memory on an absurd file is the only way here: the
        // sprite is not registered yet, so refusing the file leaves no trace.
        try {
            load.refuse("load error: asset file could not be loaded!");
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

// Answers -1 for a full list, a label in use, a file that does not load and an exception alike,
// and the list is unchanged in each case.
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
        // Added while the smart pointer still owns it: if push_back throws, the sound is freed and
        // not leaked. It is released right after, or it would be deleted twice.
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

// Null when no sound has the label. The manager keeps ownership, so the caller must not delete it.
Sound* ResourceManager::getSound(std::string label) {
    return findByLabel(sounds, label);
}

// Works as loadSound does, down to the order of push_back and release.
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
