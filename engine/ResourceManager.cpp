#include "engine/ResourceManager.h"

#include "engine/Music.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"

namespace bv {

ResourceManager::ResourceManager()
    : spriteCount(0), soundCount(0), musicCount(0), decimalDigits{}, hexDigits{} {
    setType("ResourceManager");
}

ResourceManager::~ResourceManager() = default;

ResourceManager& ResourceManager::getInstance() {
    static ResourceManager resourceMan;
    return resourceMan;
}

int ResourceManager::startUp() {
    return Manager::startUp();
}
void ResourceManager::shutDown() {
    Manager::shutDown();
}
int ResourceManager::loadSprite(std::string, std::string) {
    return -1;
}
int ResourceManager::unloadSprite(std::string) {
    return -1;
}
Sprite* ResourceManager::getSprite(std::string) const {
    return nullptr;
}
std::string ResourceManager::cleanLine(std::string) {
    return "";
}
std::string ResourceManager::prepareNumericLine(std::string) {
    return "";
}
int ResourceManager::parseNumericLineInt(std::string) {
    return -1;
}
unsigned long long ResourceManager::parseNumericLineULong(std::string) {
    return ~0ULL;
}
int ResourceManager::loadSound(std::string, std::string) {
    return -1;
}
int ResourceManager::unloadSound(std::string) {
    return -1;
}
Sound* ResourceManager::getSound(std::string) {
    return nullptr;
}
int ResourceManager::loadMusic(std::string, std::string) {
    return -1;
}
int ResourceManager::unloadMusic(std::string) {
    return -1;
}
Music* ResourceManager::getMusic(std::string) {
    return nullptr;
}

} // namespace bv
