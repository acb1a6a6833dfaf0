/*
 * Declares the single shared store of sprites, sounds and music, reached through getInstance
 * because the constructor is private and copying is deleted. It also supplies the text rules
 * SpriteFile reads a sprite's header with: cleanLine for words, the parseNumericLine pair for
 * numbers.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Manager.h"

namespace bv {

class Sprite;
class Sound;
class Music;

inline constexpr int MAX_SPRITES = 500;
inline constexpr int MAX_SOUNDS = 50;
inline constexpr int MAX_MUSIC = 50;
// What parseNumericLineULong answers for a text that is not a number.
inline constexpr unsigned long long INVALID_ULONG = ~0ULL;

// Loads and owns sprites, sounds and music, found by label.
class ResourceManager : public Manager {
public:
    static ResourceManager& getInstance();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager() override;

    int startUp() override;
    void shutDown() override;

    int loadSprite(std::string filename, std::string label);
    int unloadSprite(std::string label);
    Sprite* getSprite(std::string label) const;
    std::string cleanLine(std::string line);
    std::string prepareNumericLine(std::string line);
    // SpriteFile refuses a frame count, width or height below 1 but a slowdown only below 0, so a
    // text that is no number must give a negative result to be refused everywhere.
    int parseNumericLineInt(std::string line);
    // SpriteFile keeps the low 32 bits of the result: 0x1FF0000FF becomes 0xFF0000FF.
    unsigned long long parseNumericLineULong(std::string line);

    int loadSound(std::string filename, std::string label);
    int unloadSound(std::string label);
    Sound* getSound(std::string label);
    int loadMusic(std::string filename, std::string label);
    int unloadMusic(std::string label);
    Music* getMusic(std::string label);

private:
    ResourceManager();

    std::vector<Sprite*> sprites;
    int spriteCount;
    std::vector<Sound*> sounds;
    int soundCount;
    std::vector<Music*> music;
    int musicCount;
    char decimalDigits[10];
    char hexDigits[16];
    std::string colorNames[12];
};

} // namespace bv
