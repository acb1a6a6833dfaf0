#pragma once
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/EventManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "mapgen/EventMapGenDone.h"

// A hidden world object that hears every map-generation-done event and
// checks, while the event is being handed out, that each object the event
// lists is still in the world. The check compares addresses only and never
// touches a listed object: one that is no longer in the world may already
// have been freed.
class MapDoneWatcher : public bv::Object {
public:
    // What one done event carried.
    struct Report {
        bool error = false;
        int objectCount = 0;
        // The last object listed (the owl on a good map), to compare with.
        const bv::Object* last = nullptr;
        // Listed objects that are not in the world: their place in the list
        // and their address, which must not be followed.
        std::vector<std::pair<int, const void*>> strays;
        std::vector<std::string> messages;
    };

    MapDoneWatcher() {
        setType("SoakWatcher");
        setSolidness(bv::SPECTRAL);
        setVisible(false);
        bv::EventManager::getInstance().registerEvent(this, pellun::GEN_DONE_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        const auto* done = dynamic_cast<const pellun::EventMapGenDone*>(event);
        if (done == nullptr) {
            return 0;
        }
        Report report;
        report.error = done->getError();
        if (report.error) {
            report.messages = done->getErrorMessage();
        }
        const bv::ObjectList listed = done->getMapObjects();
        const bv::ObjectList world = bv::WorldManager::getInstance().getAllObjects();
        std::unordered_set<const bv::Object*> present;
        present.reserve(static_cast<std::size_t>(world.getCount()));
        for (int i = 0; i < world.getCount(); ++i) {
            present.insert(world[i]);
        }
        report.objectCount = listed.getCount();
        for (int i = 0; i < listed.getCount(); ++i) {
            const bv::Object* object = listed[i];
            if (present.count(object) == 0) {
                report.strays.emplace_back(i, static_cast<const void*>(object));
            }
            report.last = object;
        }
        reports.push_back(std::move(report));
        return 0;
    }

    // Nothing to show: the watcher is not part of the game.
    int draw() override { return 0; }

    // The reports since the last call, oldest first.
    std::vector<Report> takeReports() {
        std::vector<Report> taken;
        taken.swap(reports);
        return taken;
    }

private:
    std::vector<Report> reports;
};
