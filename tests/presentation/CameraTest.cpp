/*
 * Checks how the CameraManager singleton chooses the current camera, keeps it through additions
 * and removals, and reports objects that fall out of view. Most tests run on the engine fixture
 * and expect to begin with no cameras; they add cameras by name and read the choice back through
 * currentName. The last test needs no engine, as it looks only at default values.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Camera.h"
#include "engine/CameraManager.h"
#include "engine/EventCameraOut.h"
#include "engine/EventManager.h"
#include "engine/WorldManager.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

// The whole engine: what is in view depends on the window's grid.
class CameraTest : public DesktopFixture {
protected:
    static bv::CameraManager& cameras() { return bv::CameraManager::getInstance(); }

    // Turns a null current camera into "none", so a comparison fails with a readable name instead
    // of dereferencing null. No camera in these tests may therefore be called "none".
    static std::string currentName() {
        const bv::Camera* camera = cameras().getCurrentCamera();
        return camera == nullptr ? "none" : camera->getCameraName();
    }
};

TEST_F(CameraTest, NoCamerasMeansNoCurrentCamera) {
    EXPECT_TRUE(cameras().isEmpty());
    EXPECT_EQ(cameras().getCount(), 0);
    EXPECT_EQ(cameras().getCurrentCamera(), nullptr);
    EXPECT_EQ(cameras().getCamera("any"), nullptr);
    EXPECT_EQ(cameras().removeCamera("any"), -1);
    EXPECT_EQ(cameras().setCurrentCamera("any"), -1);
}

// The first camera added becomes current by itself; later additions and a failed choice leave it
// so.
TEST_F(CameraTest, FirstCameraIsCurrentUntilAnotherIsChosen) {
    ASSERT_EQ(cameras().addCamera("one", bv::Vector(10, 5)), 0);
    EXPECT_FALSE(cameras().isEmpty());
    EXPECT_EQ(currentName(), "one");
    EXPECT_EQ(cameras().getCurrentCamera()->getCameraPos(), bv::Vector(10, 5));
    ASSERT_EQ(cameras().addCamera("two"), 0);
    EXPECT_EQ(cameras().getCamera("two")->getCameraPos(), bv::Vector(0, 0));
    EXPECT_EQ(currentName(), "one");
    EXPECT_EQ(cameras().addCamera("one"), -1);
    // A taken name is refused even with another position. The count of 2 at the end shows that
    // neither refused call added a camera.
    EXPECT_EQ(cameras().addCamera("two", bv::Vector(1, 1)), -1);
    EXPECT_EQ(cameras().setCurrentCamera("three"), -1);
    EXPECT_EQ(currentName(), "one");
    EXPECT_EQ(cameras().setCurrentCamera("two"), 0);
    EXPECT_EQ(currentName(), "two");
    EXPECT_EQ(cameras().getCount(), 2);
}

// Runs each case on cameras added in the order a, b, c. Removing another camera keeps the current
// one, even when an earlier entry goes; removing the current one moves the choice to "a", the
// first left.
TEST_F(CameraTest, RemovingKeepsOrMovesTheCurrentCamera) {
    struct RemoveCase {
        const char* name;
        const char* current; // chosen before the removal
        const char* removed;
        int result;
        const char* currentAfter;
    };
    const RemoveCase cases[] = {
        {"first removed, last current", "c", "a", 0, "c"},
        {"current removed", "b", "b", 0, "a"},
        {"last removed while current", "c", "c", 0, "a"},
        {"other removed", "a", "b", 0, "a"},
        {"unknown name", "b", "z", -1, "b"},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the cameras left by the previous case would make the additions below fail
        // as duplicates.
        ASSERT_EQ(cameras().clear(), 0);
        for (const char* name : {"a", "b", "c"}) {
            ASSERT_EQ(cameras().addCamera(name), 0);
        }
        // Needed because adding alone would leave "a" current in every case.
        ASSERT_EQ(cameras().setCurrentCamera(c.current), 0);
        EXPECT_EQ(cameras().removeCamera(c.removed), c.result);
        EXPECT_EQ(currentName(), c.currentAfter);
        // Three cameras were added, so a successful removal leaves 2 and a refused one leaves 3.
        EXPECT_EQ(cameras().getCount(), c.result == 0 ? 2 : 3);
        if (c.result == 0) {
            EXPECT_EQ(cameras().getCamera(c.removed), nullptr);
        }
    }
}

// Only a change of the current view may send the event, whether the current camera moves or
// another becomes current.
TEST_F(CameraTest, MovingTheCurrentCameraTellsObjectsOutOfView) {
    auto* object = new presentation::Recorder({});
    object->setPosition(bv::Vector(20, 10));
    ASSERT_EQ(cameras().addCamera("main"), 0);
    ASSERT_EQ(cameras().addCamera("side"), 0);
    // Counts over the whole recording, so the expected values are running totals: 0, 0, 1, then 2.
    const auto cameraOuts = [object] {
        int count = 0;
        for (const presentation::Heard& heard : object->events) {
            count += heard.type == bv::CAMERA_OUT_EVENT ? 1 : 0;
        }
        return count;
    };
    cameras().getCurrentCamera()->setCameraPos(bv::Vector(5, 5)); // still in view
    EXPECT_EQ(cameraOuts(), 0);
    cameras().getCamera("side")->setCameraPos(bv::Vector(500, 500)); // not the current one
    EXPECT_EQ(cameraOuts(), 0);
    cameras().getCurrentCamera()->setCameraPos(bv::Vector(200, 200));
    EXPECT_EQ(cameraOuts(), 1);
    // "side" has stood at (500, 500) since its unreported move, so choosing it leaves the object
    // out of view and sends a second event.
    EXPECT_EQ(cameras().setCurrentCamera("side"), 0);
    EXPECT_EQ(cameraOuts(), 2);
    // A camera outside the manager moves freely.
    bv::Camera loose("side");
    // It shares its name with the current camera but was never added to the manager; its position
    // must still change.
    loose.setCameraPos(bv::Vector(1, 1));
    EXPECT_EQ(loose.getCameraPos(), bv::Vector(1, 1));
}

// Tells an emptied manager from a stopped one: after clear the count is 0, after shutDown it is -1
// and changes are refused, while isEmpty is true and lookups give null.
TEST_F(CameraTest, ClearAndStoppedManager) {
    ASSERT_EQ(cameras().addCamera("a"), 0);
    EXPECT_EQ(cameras().clear(), 0);
    EXPECT_EQ(cameras().getCount(), 0);
    EXPECT_EQ(cameras().getCurrentCamera(), nullptr);
    ASSERT_EQ(cameras().addCamera("a"), 0);
    cameras().shutDown();
    EXPECT_EQ(cameras().clear(), -1);
    EXPECT_EQ(cameras().getCount(), -1);
    EXPECT_TRUE(cameras().isEmpty());
    EXPECT_EQ(cameras().addCamera("b"), -1);
    EXPECT_EQ(cameras().getCamera("a"), nullptr);
    EXPECT_EQ(cameras().getCurrentCamera(), nullptr);
    EXPECT_EQ(cameras().setCurrentCamera("a"), -1);
    ASSERT_EQ(cameras().startUp(), 0);
    EXPECT_EQ(cameras().startUp(), -1);
    // Camera "a" was present at the shutdown and must not come back with the restart.
    EXPECT_EQ(cameras().getCount(), 0);
}

TEST(CameraValueTest, Defaults) {
    const bv::Camera plain;
    EXPECT_EQ(plain.getCameraName(), "UNDEFINED_CAMERA");
    EXPECT_EQ(plain.getCameraPos(), bv::Vector(0, 0));
    const bv::Camera named("n", bv::Vector(3, 4));
    EXPECT_EQ(named.getCameraName(), "n");
    EXPECT_EQ(named.getCameraPos(), bv::Vector(3, 4));
    EXPECT_EQ(bv::EventCameraOut().getType(), "bv::CameraOut");
}

} // namespace
