// The map objects, the shipped sprite files and loading the game's assets.
// Runs with the log, world and resource managers started in the suite's scratch folder;
// loading sounds needs an audio device (OpenAL's silent one is enough).

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "game/GameAssets.h"
#include "game/Ground.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/Tree.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, since the iterator of a failed stream equals
// the end iterator. Binary mode keeps line breaks byte for byte, which the sprite test needs when
// it searches for text that runs across one.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts what the map objects and the asset loader use, optionally in another folder,
// and puts everything back afterwards.
class GameAssets : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so managers and working folder don't leak into the next
    // test.
    void TearDown() override {
        stopManagers();
        if (!home.empty()) {
            fs::current_path(home);
        }
    }

    // An ASSERT in here ends only this helper; the test body that called it goes on. A failed
    // start therefore shows up as this failure plus whatever the test then trips over.
    void startManagers() {
        ASSERT_EQ(bv::LogManager::getInstance().startUp(false), 0);
        // Flushing lets log() read the file while the log manager still has it open.
        bv::LogManager::getInstance().setFlush(true);
        ASSERT_EQ(bv::WorldManager::getInstance().startUp(), 0);
        ASSERT_EQ(bv::ResourceManager::getInstance().startUp(), 0);
    }

    // Stops in the reverse of the order in startManagers(), so the log outlasts the two managers
    // started after it.
    static void stopManagers() {
        bv::ResourceManager::getInstance().shutDown();
        bv::WorldManager::getInstance().shutDown();
        bv::LogManager::getInstance().shutDown();
    }

    // Moves into a fresh folder below the scratch folder, holding only what `setUp` puts in.
    void enterFolder(const std::string& name) {
        // Call this at most once per test: a second call would store the subfolder as home, and
        // TearDown() would return there instead of to the scratch folder.
        home = fs::current_path();
        fs::path dir = home / name;
        // Clears what an earlier run left behind, which could otherwise satisfy a lookup that is
        // meant to fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }

    static std::string log() { return readFile(bv::LogManager::getInstance().getLogPath()); }

    // Empty as long as the test has stayed in the starting folder; TearDown() uses that to tell
    // whether it has to move back.
    fs::path home;
};

TEST_F(GameAssets, MapObjectsHaveTheirTypeSolidnessAndVisibility) {
    startManagers();
    // The objects join the world as this table is built, so each row adds one to the count of 5
    // checked below. Nothing here deletes them.
    const struct {
        bv::Object* object;
        const char* type;
        bv::Solidness solidness;
        bool visible;
    } cases[] = {
        {new pellun::Tree(), "Tree", bv::HARD, true},
        {new pellun::Tree(bv::Vector(8, 3)), "Tree", bv::HARD, true},
        {new pellun::Seed(), "Seed", bv::SOFT, true},
        {new pellun::MapExit(), "mapExit", bv::SOFT, true},
        {new pellun::Ground(), "Ground", bv::SPECTRAL, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->getType(), c.type);
        EXPECT_EQ(c.object->getSolidness(), c.solidness) << c.type;
        EXPECT_EQ(c.object->getVisible(), c.visible) << c.type;
        // The map builder sets the map's altitude; the objects keep the default until then.
        EXPECT_EQ(c.object->getAltitude(), 2) << c.type;
    }
    // Depends on row order: index 1 is the tree constructed with a position.
    EXPECT_EQ(cases[1].object->getPosition(), bv::Vector(8, 3));
    // Every object entered the world, which owns and deletes them.
    EXPECT_EQ(bv::WorldManager::getInstance().AllObjectsCount(), 5);
    EXPECT_EQ(bv::WorldManager::getInstance().objectsOfTypeCount("mapExit"), 1);
}

TEST_F(GameAssets, SeedIsCollectedOnceAndLeavesTheWorld) {
    startManagers();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    auto* seed = new pellun::Seed();
    // Only the first call reports success, so a caller that counts the true results counts this
    // seed once, even if it is hit again before the world removes it.
    EXPECT_TRUE(seed->collect());
    EXPECT_FALSE(seed->collect());
    EXPECT_FALSE(seed->collect());
    EXPECT_EQ(world.objectsOfTypeCount("Seed"), 1) << "deleted only at the next update";
    // Carries out the deletion that collect() left pending. The seed pointer must not be used
    // after this line.
    world.update();
    EXPECT_EQ(world.objectsOfTypeCount("Seed"), 0);
}

TEST_F(GameAssets, ExitIsUsedOnceAndStaysOnTheMap) {
    startManagers();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    auto* exit = new pellun::MapExit();
    EXPECT_TRUE(exit->use());
    EXPECT_FALSE(exit->use());
    world.update();
    EXPECT_EQ(world.objectsOfTypeCount("mapExit"), 1);
    // Unlike a collected seed, a used exit survives the update, so its pointer is still valid here
    // and it still refuses a second use.
    EXPECT_FALSE(exit->use());
}

TEST_F(GameAssets, ShippedSpritesLoadCleanlyAndShowTheirGlyphsInOneTile) {
    startManagers();
    const struct {
        const char* path;
        const char* label;
        std::vector<std::string> glyphs; // the visible characters of each frame
    } cases[] = {
        {"Resources/Sprites/player.sprite", "hero", {"^", ">", "v", "<"}},
        {"Resources/Sprites/tree.sprite", "tree", {"#"}},
        {"Resources/Sprites/seed.sprite", "seed", {"@"}},
        {"Resources/Sprites/exit.sprite", "exit", {"E"}},
        {"Resources/Sprites/enemy.sprite", "enemy", {"}{"}},
    };
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    for (const auto& c : cases) {
        ASSERT_EQ(resources.loadSprite(c.path, c.label), 0) << c.path;
        const bv::Sprite* sprite = resources.getSprite(c.label);
        ASSERT_NE(sprite, nullptr) << c.label;
        EXPECT_EQ(sprite->getWidth(), 2) << c.label;
        EXPECT_EQ(sprite->getHeight(), 1) << c.label;
        // Must be an ASSERT, because the loop below indexes the glyph list by frame number: four
        // entries for the hero, one for the others.
        ASSERT_EQ(sprite->getFrameCount(), static_cast<int>(c.glyphs.size())) << c.label;
        EXPECT_NE(sprite->getColor(), bv::UNDEFINED_COLOR) << c.label;
        EXPECT_NE(sprite->getColor(), bv::BLACK) << c.label;
        for (int i = 0; i < sprite->getFrameCount(); ++i) {
            const std::string cells = sprite->getFrame(i).getString();
            ASSERT_EQ(cells.size(), 2u) << c.label;
            // A single glyph sits in the tile's left cell; the right one is not drawn.
            const char blank = sprite->getTransparency();
            std::string shown;
            for (char ch : cells) {
                // A transparency of 0 is taken to mean that the sprite has none, so both cells
                // count as shown.
                if (blank == 0 || ch != blank) {
                    shown += ch;
                }
            }
            EXPECT_EQ(shown, c.glyphs[i]) << c.label << " frame " << i;
            // Pins the position as well as the character. If the blank were '.', the cells ".^"
            // would still give "^" above, but their first character is "." and this check fails.
            EXPECT_EQ(cells.substr(0, shown.size()), shown) << c.label << " frame " << i;
        }
    }
    const std::string text = log();
    for (const auto& c : cases) {
        // The entry spans two lines of the log, so a match proves that the success line directly
        // follows its own loading line and not that of another sprite.
        const std::string entry =
            std::string("loading: ") + c.label + " from: " + c.path + "\nsuccessful!";
        EXPECT_NE(text.find(entry), std::string::npos) << entry;
    }
}

TEST_F(GameAssets, LoadResourcesLoadsEveryAssetOfTheRunFolder) {
    startManagers();
    // The outcome is judged from outside, by looking up each label and by searching the log for
    // error texts.
    loadResources();
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    for (const char* label : {"hero", "tree", "seed", "exit", "enemy"}) {
        EXPECT_NE(resources.getSprite(label), nullptr) << label;
    }
    for (const char* label : {"move", "getseed", "nextlevel", "death"}) {
        EXPECT_NE(resources.getSound(label), nullptr) << label;
    }
    EXPECT_NE(resources.getMusic("outside"), nullptr);
    const std::string text = log();
    EXPECT_EQ(text.find("Error loading"), std::string::npos) << text;
    EXPECT_EQ(text.find("load error"), std::string::npos) << text;

    // Objects made after the load wear their sprites and take a one-tile box from them.
    auto* tree = new pellun::Tree(bv::Vector(2, 0));
    // Stops the test here, as the next line dereferences the sprite.
    ASSERT_NE(tree->getAnimation().getSprite(), nullptr);
    EXPECT_EQ(tree->getAnimation().getSprite()->getLabel(), "tree");
    // Matches the sprite's size of two cells by one; whole numbers this small are exact in a
    // float, so plain equality works.
    EXPECT_EQ(tree->getBox().getHorizontal(), 2.0f);
    EXPECT_EQ(tree->getBox().getVertical(), 1.0f);
    EXPECT_EQ((new pellun::Seed())->getAnimation().getSprite()->getLabel(), "seed");
    EXPECT_EQ((new pellun::MapExit())->getAnimation().getSprite()->getLabel(), "exit");
    // Ground gets no sprite even when all assets are loaded, in keeping with its being invisible.
    EXPECT_EQ((new pellun::Ground())->getAnimation().getSprite(), nullptr);
}

TEST_F(GameAssets, MissingSoundsAreLoggedByLabelThenPathAndTheRestStillLoads) {
    // Taken as a full path before the folder changes; a relative one would point into the new,
    // empty folder.
    const fs::path sprites = fs::current_path() / "Resources/Sprites";
    enterFolder("no-sounds");
    // The copy creates its target folder but not the parent, so the parent has to exist first.
    fs::create_directories("Resources");
    fs::copy(sprites, "Resources/Sprites", fs::copy_options::recursive);
    startManagers();
    loadResources();

    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    EXPECT_NE(resources.getSprite("hero"), nullptr);
    EXPECT_EQ(resources.getSound("move"), nullptr);
    EXPECT_EQ(resources.getMusic("outside"), nullptr);

    const std::string text = log();
    const char* lines[] = {
        "Error loading sound move from Resources/Sounds/move.wav",
        "Error loading sound getseed from Resources/Sounds/getseed.wav",
        "Error loading sound nextlevel from Resources/Sounds/nextlevel.wav",
        "Error loading sound death from Resources/Sounds/death.wav",
        "Error loading music outside from Resources/Sounds/outside.wav",
    };
    std::size_t previous = 0;
    for (const char* line : lines) {
        const std::size_t at = text.find(line);
        // Must stop here on a miss: npos + 1 wraps to 0, which would make the search for a second
        // copy start from the beginning.
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        // Each message has to begin no earlier than the one before it. With "move" found at 500
        // and "getseed" at 300, 300 >= 500 fails.
        EXPECT_GE(at, previous) << "out of order: " << line;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "logged twice: " << line;
        previous = at;
    }
}

TEST_F(GameAssets, AnEmptyFolderLoadsNothingAndObjectsStillWork) {
    enterFolder("no-assets");
    startManagers();
    loadResources();
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    EXPECT_EQ(resources.getSprite("hero"), nullptr);
    EXPECT_EQ(resources.getSound("death"), nullptr);
    auto* seed = new pellun::Seed();
    // Made without a loaded sprite, the seed holds a null one, yet collecting it works the same.
    EXPECT_EQ(seed->getAnimation().getSprite(), nullptr);
    EXPECT_TRUE(seed->collect());
    // This is the last message in the order checked by the previous test, so finding it shows that
    // the loader kept going after the earlier failures.
    EXPECT_NE(log().find("Error loading music outside"), std::string::npos);
}

} // namespace
