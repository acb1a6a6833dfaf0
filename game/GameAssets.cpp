/*
 * Registers the game's sprites, sounds and music with the resource manager from the tables below,
 * going on to the next asset when one fails. The paths are relative, so they depend on the working
 * directory.
 */
#include "game/GameAssets.h"

#include "engine/LogManager.h"
#include "engine/ResourceManager.h"

namespace {

struct AssetFile {
    const char* path;
    // The name game code asks for, as in setSprite("enemy") or getSound("move"): change it in both
    // places or the asset is not found.
    const char* label;
};

constexpr AssetFile SPRITES[] = {
    {"Resources/Sprites/player.sprite", "hero"}, {"Resources/Sprites/tree.sprite", "tree"},
    {"Resources/Sprites/seed.sprite", "seed"},   {"Resources/Sprites/exit.sprite", "exit"},
    {"Resources/Sprites/enemy.sprite", "enemy"},
};

constexpr AssetFile SOUNDS[] = {
    {"Resources/Sounds/move.wav", "move"},
    {"Resources/Sounds/getseed.wav", "getseed"},
    {"Resources/Sounds/nextlevel.wav", "nextlevel"},
    {"Resources/Sounds/death.wav", "death"},
};

constexpr AssetFile MUSIC = {"Resources/Sounds/outside.wav", "outside"};

} // namespace

void loadResources() {
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    bv::LogManager& log = bv::LogManager::getInstance();

    // The sprite loader logs its own failures, and objects draw a placeholder for a
    // missing sprite, so the results need no handling here.
    for (const AssetFile& sprite : SPRITES) {
        resources.loadSprite(sprite.path, sprite.label);
    }
    for (const AssetFile& sound : SOUNDS) {
        if (resources.loadSound(sound.path, sound.label) != 0) {
            log.writeLog("Error loading sound %s from %s", sound.label, sound.path);
        }
    }
    // This message spells out the label and path itself, so it must be edited along with MUSIC.
    if (resources.loadMusic(MUSIC.path, MUSIC.label) != 0) {
        log.writeLog("%s", "Error loading music outside from Resources/Sounds/outside.wav");
    }
}
