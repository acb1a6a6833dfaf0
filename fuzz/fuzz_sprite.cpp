// Feeds arbitrary file contents to the sprite loader, the way a player's
// edited sprite file reaches it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "fuzz/FuzzScratch.h"

namespace {

FuzzScratch* scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = new FuzzScratch("sprite");
    if (bv::ResourceManager::getInstance().startUp() != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scratch->enter();
    scratch->restartLogEvery(5000);
    std::FILE* file = std::fopen("input.sprite", "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    const int result = resources.loadSprite("input.sprite", "fuzz");
    bv::Sprite* sprite = resources.getSprite("fuzz");
    // A load reports success exactly when it registered the sprite.
    if ((result == 0) != (sprite != nullptr)) {
        std::abort();
    }
    if (sprite != nullptr) {
        // Walk every frame so a sprite whose frames do not match its declared
        // size shows up as an out-of-bounds read here.
        for (int i = 0; i < sprite->getFrameCount(); ++i) {
            const bv::Frame frame = sprite->getFrame(i);
            const std::string text = frame.getString();
            if (frame.getWidth() != sprite->getWidth() ||
                frame.getHeight() != sprite->getHeight() ||
                text.size() != static_cast<std::size_t>(frame.getWidth()) *
                                   static_cast<std::size_t>(frame.getHeight())) {
                std::abort();
            }
        }
        if (resources.unloadSprite("fuzz") != 0) {
            std::abort();
        }
    }
    scratch->leave();
    return 0;
}
