/*
 * Checks what frames, sprites, objects and the world put on the display, and which objects count
 * as in view. Drawing is measured by the growth of the display's queued vertex count, compared
 * with what single characters add, so no pixels are read. The view tests build on the same fixture
 * and use Probe objects, whose received events show who was told about leaving the view. Objects
 * made with new join the running world by themselves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "engine/EventCameraOut.h"
#include "engine/EventOut.h"
#include "engine/Frame.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/WorldManager.h"
#include "tests/common/DesktopFixture.h"
#include "tests/engine/Probe.h"

namespace {

using bv::DisplayManager;
using bv::Frame;
using bv::Vector;

class WindowTest : public DesktopFixture {
protected:
    // Vertices queued by `draw`: every drawn cell adds its own quads.
    std::size_t queued(const std::function<void()>& draw) {
        const std::size_t before = display.getQueuedVertexCount();
        draw();
        return display.getQueuedVertexCount() - before;
    }

    // Measuring a character queues vertices too, which does not disturb the tests because queued()
    // takes differences.
    std::size_t cell(char ch) {
        return queued([&] { display.drawCh(Vector(10, 10), ch, bv::WHITE); });
    }

    DisplayManager& display = DisplayManager::getInstance();
};

// With '.' transparent only the a is queued; with 0 all three cells are, and a space counts as a
// character like any other.
TEST_F(WindowTest, FrameSkipsOnlyTheTransparentCharacter) {
    const Frame frame(3, 1, ".a.");
    EXPECT_EQ(queued([&] { EXPECT_EQ(frame.draw(Vector(10, 5), bv::RED, '.'), 0); }), cell('a'));
    EXPECT_EQ(queued([&] { frame.draw(Vector(10, 5), bv::RED, 0); }), 2 * cell('.') + cell('a'));
    const Frame spaced(3, 1, " b ");
    EXPECT_EQ(queued([&] { spaced.draw(Vector(10, 5), bv::RED, 0); }), 2 * cell(' ') + cell('b'));
}

// A frame starts half its size, rounded down, before the position. Three wide at x = 0 starts at
// -1 and loses a cell; at x = 1 it starts at 0 and is whole.
TEST_F(WindowTest, FrameIsCentredOnThePosition) {
    // Cells left of column 0 are not drawn, which shows where a frame starts.
    const std::size_t x = cell('x');
    const Frame three(3, 1, "xxx");
    EXPECT_EQ(queued([&] { three.draw(Vector(0, 5), bv::RED, 0); }), 2 * x);
    EXPECT_EQ(queued([&] { three.draw(Vector(1, 5), bv::RED, 0); }), 3 * x);
    // Four wide at x = 1 starts at -1, so 3 cells in each of 2 rows remain, 6 in all; at x = 2 all
    // 8 do.
    const Frame four(4, 2, "xxxxxxxx");
    EXPECT_EQ(queued([&] { four.draw(Vector(1, 5), bv::RED, 0); }), 6 * x);
    EXPECT_EQ(queued([&] { four.draw(Vector(2, 5), bv::RED, 0); }), 8 * x);
    // Two rows from y = 1: the top row lands on row 0; from y = 0 it is off screen.
    EXPECT_EQ(queued([&] { four.draw(Vector(2, 0), bv::RED, 0); }), 4 * x);
}

// Two characters for 12 cells: the missing ten are skipped and draw still returns 0.
TEST_F(WindowTest, ShortFrameStringDrawsOnlyWhatItHas) {
    const Frame shortFrame(4, 3, "xx");
    EXPECT_EQ(queued([&] { EXPECT_EQ(shortFrame.draw(Vector(10, 10), bv::RED, 0), 0); }),
              2 * cell('x'));
}

TEST_F(WindowTest, CustomColourSpriteLeavesTheDisplayColourAsItWas) {
    bv::Sprite sprite(1);
    sprite.setWidth(1);
    sprite.setHeight(1);
    sprite.setColor(bv::CUSTOM_COLOR);
    sprite.setCustomColor(0xff0000ffu);
    sprite.addFrame(Frame(1, 1, "@"));
    // Differs from the sprite's colour, so a sprite colour left behind by draw would show.
    ASSERT_EQ(display.setCustomColor(0x00ff00ffu), 1);
    EXPECT_EQ(queued([&] { EXPECT_EQ(sprite.draw(0, Vector(5, 5)), 0); }), cell('@'));
    EXPECT_EQ(display.getCustomColor(), 0x00ff00ffu);
}

TEST_F(WindowTest, ObjectWithoutSpriteShowsAPlaceholder) {
    bv::Object* object = new bv::Object();
    object->setPosition(Vector(20, 10));
    const std::size_t placeholder = queued([&] {
        display.drawString(Vector(20, 10), "<UO>", bv::CENTER_JUSTIFIED, bv::UNDEFINED_COLOR,
                           bv::TOP_ALIGNED);
    });
    // Without this the comparison below would also hold if nothing were drawn at all.
    ASSERT_GT(placeholder, 0u);
    EXPECT_EQ(queued([&] { EXPECT_EQ(object->draw(), 0); }), placeholder);
    object->setVisible(false);
    EXPECT_EQ(queued([&] { EXPECT_EQ(object->draw(), 0); }), 0u);
}

TEST_F(WindowTest, ObjectWithSpriteDrawsItsFrame) {
    bv::Sprite sprite(1);
    sprite.setWidth(2);
    sprite.setHeight(1);
    sprite.addFrame(Frame(2, 1, "}{"));
    bv::Animation animation;
    animation.setSprite(&sprite);
    bv::Object* object = new bv::Object();
    object->setPosition(Vector(20, 10));
    object->setAnimation(animation);
    EXPECT_EQ(queued([&] { object->draw(); }), cell('}') + cell('{'));
    delete object; // before the sprite it points at
}

TEST_F(WindowTest, WorldDrawGoesThroughTheDisplay) {
    bv::Object* low = new bv::Object();
    low->setPosition(Vector(20, 10));
    bv::Object* hidden = new bv::Object();
    // It has no sprite either, so if it were drawn its placeholder would raise the world's count
    // above one.
    hidden->setVisible(false);
    const std::size_t one = queued([&] { low->draw(); });
    EXPECT_EQ(queued([] { bv::WorldManager::getInstance().draw(); }), one);
}

class ViewTest : public WindowTest {
protected:
    // The box has its corner at the position. Being spectral, the probe collides with nothing when
    // it is moved.
    Probe* boxed(float x, float y) {
        Probe* probe = new Probe();
        probe->setPosition(Vector(x, y));
        probe->setBox(bv::Box(Vector(0, 0), 1, 1));
        probe->setSolidness(bv::SPECTRAL);
        return probe;
    }

    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::CameraManager& cameras = bv::CameraManager::getInstance();
};

// The window is 115 by 30 cells, so 114,29 is the last cell inside. The box at x = -1 ends at 0
// and merely touches the window, which does not count.
TEST_F(ViewTest, FrustromCheckTestsTheBoxAgainstTheWindow) {
    EXPECT_EQ(world.frustromCheck(boxed(10, 5)), 1);
    EXPECT_EQ(world.frustromCheck(boxed(114, 29)), 1);
    EXPECT_EQ(world.frustromCheck(boxed(115, 5)), 0);
    EXPECT_EQ(world.frustromCheck(boxed(-1, 5)), 0);
    EXPECT_EQ(world.frustromCheck(boxed(10, 30)), 0);
    EXPECT_EQ(world.frustromCheck(new bv::Object()), 0); // a 0 x 0 box meets nothing
}

TEST_F(ViewTest, CameraShiftsTheViewForCameraAffectedObjects) {
    Probe* affected = boxed(200, 5);
    Probe* fixed = boxed(200, 5);
    fixed->setCameraAffected(false);
    Probe* home = boxed(10, 5);
    home->setCameraAffected(false);
    EXPECT_EQ(world.frustromCheck(affected), 0);

    // The camera takes effect as soon as it is added: the affected probe at 200 is now seen at 10,
    // while the other two are tested at their own positions.
    ASSERT_EQ(cameras.addCamera("far", Vector(190, 0)), 0);
    EXPECT_EQ(world.frustromCheck(affected), 1);
    EXPECT_EQ(world.frustromCheck(fixed), 0);
    EXPECT_EQ(world.frustromCheck(home), 1);

    // Forgets what came before, so the counts below belong to massFrustromCheck alone.
    for (Probe* probe : {affected, fixed, home}) {
        probe->received.clear();
    }
    EXPECT_EQ(world.massFrustromCheck(), 0);
    EXPECT_EQ(affected->count(bv::CAMERA_OUT_EVENT), 0);
    EXPECT_EQ(fixed->count(bv::CAMERA_OUT_EVENT), 1);
    EXPECT_EQ(home->count(bv::CAMERA_OUT_EVENT), 0);
}

// x = 201 is out of the window but inside the world box, hence a camera-out event and no out
// event. The bystander at 300 is out of view too and still hears nothing, since a move tests the
// mover alone.
TEST_F(ViewTest, MovingOutOfViewTellsOnlyTheMover) {
    Probe* mover = boxed(10, 5);
    Probe* bystander = boxed(300, 5);
    EXPECT_EQ(world.moveObject(mover, Vector(20, 5)), 0);
    EXPECT_EQ(mover->count(bv::CAMERA_OUT_EVENT), 0);
    // Tested where the mover stands before it moves: the first move out is
    // not yet reported, every further move out is.
    EXPECT_EQ(world.moveObject(mover, Vector(200, 5)), 0);
    EXPECT_EQ(mover->count(bv::CAMERA_OUT_EVENT), 0);
    EXPECT_EQ(world.moveObject(mover, Vector(201, 5)), 0);
    EXPECT_EQ(mover->count(bv::CAMERA_OUT_EVENT), 1);
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 0);
    EXPECT_TRUE(bystander->received.empty());
}

} // namespace
