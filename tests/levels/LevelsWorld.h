#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/DisplayManager.h"
#include "engine/Event.h"
#include "engine/EventCollision.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/Vector.h"
#include "engine/WorldManager.h"
#include "game/Tree.h"
#include "tests/common/TestWorld.h"

// A tile as whole columns and rows; ordered so it can key sets and maps.
using Tile = std::pair<int, int>;

inline Tile tileOf(const bv::Object* object) {
    const bv::Vector p = object->getPosition();
    return {static_cast<int>(std::lround(p.getX())), static_cast<int>(std::lround(p.getY()))};
}

inline bv::Vector at(int x, int y) {
    return bv::Vector(static_cast<float>(x), static_cast<float>(y));
}

// Stands in for the owl: as hard as the owl and one tile wide, but without its music,
// status line and death screen, so the tests see only what the level code does.
// It counts the enemies that run into it.
class OwlStandIn : public bv::Object {
public:
    OwlStandIn(int x, int y) {
        setType("Hero");
        setSolidness(bv::HARD);
        setSprite("hero");
        setPosition(at(x, y));
    }

    int eventHandler(const bv::Event* event) override {
        const auto* collision = dynamic_cast<const bv::EventCollision*>(event);
        if (collision == nullptr) {
            return 0;
        }
        const bv::Object* other =
            collision->getObject1() == this ? collision->getObject2() : collision->getObject1();
        if (other != nullptr && other->getType() == "Enemy") {
            enemyHits++;
        }
        return 1;
    }

    int enemyHits = 0;
};

// The world the level code works in, with every game sprite checked to have loaded.
class LevelsWorld : public TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (const char* label : {"hero", "tree", "seed", "exit", "enemy"}) {
            ASSERT_NE(bv::ResourceManager::getInstance().getSprite(label), nullptr) << label;
        }
    }

    static int columns() { return bv::DisplayManager::getInstance().getHorizontal(); }
    static int rows() { return bv::DisplayManager::getInstance().getVertical(); }

    template <typename T> static T* place(int x, int y) {
        auto* object = new T();
        object->setPosition(at(x, y));
        return object;
    }

    static void tree(int x, int y) { new pellun::Tree(at(x, y)); }

    // Trees on every tile of the rectangle's edge, corners included (x steps by a tile).
    static void treeRing(int left, int top, int right, int bottom) {
        for (int x = left; x <= right; x += 2) {
            tree(x, top);
            tree(x, bottom);
        }
        for (int y = top + 1; y < bottom; y++) {
            tree(left, y);
            tree(right, y);
        }
    }

    static std::set<Tile> tilesOfType(const std::string& type) {
        std::set<Tile> tiles;
        const bv::ObjectList found = world().objectsOfType(type);
        for (int i = 0; i < found.getCount(); i++) {
            tiles.insert(tileOf(found[i]));
        }
        return tiles;
    }

    static void removeAll(const std::string& type) {
        const bv::ObjectList found = world().objectsOfType(type);
        for (int i = 0; i < found.getCount(); i++) {
            world().markForDelete(found[i]);
        }
        world().update();
    }

    // Hops from the owl's tile to every tile it can reach inside the window, trees being
    // the only walls: an independent count to check the spawner against.
    static std::map<Tile, int> hopDistances(Tile from) {
        const std::set<Tile> trees = tilesOfType("Tree");
        const int dx[4] = {0, 2, 0, -2};
        const int dy[4] = {-1, 0, 1, 0};
        std::map<Tile, int> distance{{from, 0}};
        std::deque<Tile> queue{from};
        while (!queue.empty()) {
            const Tile here = queue.front();
            queue.pop_front();
            for (int d = 0; d < 4; d++) {
                const Tile next{here.first + dx[d], here.second + dy[d]};
                if (next.first < 0 || next.first >= columns() || next.second < 0 ||
                    next.second >= rows() || trees.count(next) != 0 || distance.count(next) != 0) {
                    continue;
                }
                distance[next] = distance[here] + 1;
                queue.push_back(next);
            }
        }
        return distance;
    }
};
