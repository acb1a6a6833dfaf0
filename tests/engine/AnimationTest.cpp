/*
 * Checks the chain from frame to sprite to animation: a frame holds text and its size, a sprite
 * holds frames up to a fixed capacity plus a slowdown, and an animation points at a sprite and
 * steps through its frames. Drawing is what moves playback on, so the tests call draw and then
 * read the index and the slowdown count. Return values separate a draw that had a frame to show
 * (0) from one that had none (-1). No engine is started, and each test builds its own sprites.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Animation.h"
#include "engine/Frame.h"
#include "engine/Sprite.h"

// Drawing here goes to a stopped display, which ignores it: these tests watch
// playback and bookkeeping. What reaches the screen is checked in WindowTest.

namespace {

using bv::Animation;
using bv::Frame;
using bv::Sprite;
using bv::Vector;

// Each frame is filled with its own letter, so makeSprite(2, 3, 2, 1) holds "aa" and "bb".
// Capacity equals the frame count, so each addFrame has room. Keep the result in a variable that
// outlives the animation, which holds only a pointer to it.
Sprite makeSprite(int frames, int slowdown, int width = 1, int height = 1) {
    Sprite sprite(frames);
    sprite.setWidth(width);
    sprite.setHeight(height);
    sprite.setSlowdown(slowdown);
    for (int i = 0; i < frames; ++i) {
        sprite.addFrame(Frame(
            width, height,
            std::string(static_cast<std::size_t>(width * height), static_cast<char>('a' + i))));
    }
    return sprite;
}

// The frame index each of `draws` draws showed.
std::vector<int> playback(Animation& animation, int draws) {
    std::vector<int> shown;
    for (int i = 0; i < draws; ++i) {
        // Read before drawing, because draw may already move the index on to the next frame.
        shown.push_back(animation.getIndex());
        animation.draw(Vector(5, 5));
    }
    return shown;
}

TEST(Frame, DefaultsAndAccess) {
    Frame frame;
    EXPECT_EQ(frame.getWidth(), 0);
    EXPECT_EQ(frame.getHeight(), 0);
    EXPECT_EQ(frame.getString(), "");
    // A frame with no size and no text reports -1; the same call gives 0 once both are set below.
    EXPECT_EQ(frame.draw(Vector(1, 1), bv::RED, 0), -1);
    frame.setWidth(2);
    frame.setHeight(1);
    frame.setString("ab");
    EXPECT_EQ(frame.getWidth(), 2);
    EXPECT_EQ(frame.getHeight(), 1);
    EXPECT_EQ(frame.getString(), "ab");
    EXPECT_EQ(frame.draw(Vector(1, 1), bv::RED, 0), 0);
    // A string shorter than its size claims is drawn as far as it goes.
    EXPECT_EQ(Frame(5, 5, "xy").draw(Vector(1, 1), bv::RED, 0), 0);
}

TEST(Sprite, DefaultsCapacityAndFrameAccess) {
    Sprite empty;
    EXPECT_EQ(empty.getWidth(), 0);
    EXPECT_EQ(empty.getHeight(), 0);
    EXPECT_EQ(empty.getFrameCount(), 0);
    EXPECT_EQ(empty.getColor(), bv::UNDEFINED_COLOR);
    EXPECT_EQ(empty.getSlowdown(), 0);
    EXPECT_EQ(empty.getLabel(), "");
    EXPECT_EQ(empty.getTransparency(), 0);
    EXPECT_EQ(empty.getCustomColor(), 0u);
    EXPECT_EQ(empty.addFrame(Frame(1, 1, "x")), -1); // capacity 0

    Sprite sprite(2);
    EXPECT_EQ(sprite.addFrame(Frame(1, 1, "a")), 0);
    EXPECT_EQ(sprite.addFrame(Frame(1, 1, "b")), 0);
    EXPECT_EQ(sprite.addFrame(Frame(1, 1, "c")), -1);
    EXPECT_EQ(sprite.getFrameCount(), 2);
    EXPECT_EQ(sprite.getFrame(1).getString(), "b");
    // The indices just outside the valid 0 and 1: getFrame answers with an empty frame, while draw
    // reports -1.
    for (int index : {-1, 2}) {
        const Frame none = sprite.getFrame(index);
        EXPECT_EQ(none.getString(), "");
        EXPECT_EQ(none.getWidth(), 0);
        EXPECT_EQ(sprite.draw(index, Vector(1, 1)), -1);
    }
    EXPECT_EQ(sprite.draw(0, Vector(1, 1)), 0);

    sprite.setLabel("bug");
    sprite.setColor(bv::CUSTOM_COLOR);
    sprite.setTransparency('.');
    sprite.setCustomColor(0x11223344u);
    EXPECT_EQ(sprite.getLabel(), "bug");
    EXPECT_EQ(sprite.getColor(), bv::CUSTOM_COLOR);
    EXPECT_EQ(sprite.getTransparency(), '.');
    EXPECT_EQ(sprite.getCustomColor(), 0x11223344u);
}

TEST(Animation, Defaults) {
    Animation animation;
    EXPECT_EQ(animation.getSprite(), nullptr);
    EXPECT_EQ(animation.getName(), "undefined_anim");
    EXPECT_EQ(animation.getIndex(), 0);
    EXPECT_EQ(animation.getSlowdownCount(), 0);
    EXPECT_EQ(animation.draw(Vector(1, 1)), -1);
    animation.setName("walk");
    EXPECT_EQ(animation.getName(), "walk");
}

TEST(Animation, SlowdownHoldsEachFrameForThatManyDraws) {
    Sprite slow = makeSprite(2, 3);
    Animation animation;
    animation.setSprite(&slow);
    // With slowdown 3 the third draw moves the index to 1 and the sixth wraps it to 0, which the
    // seventh reading shows.
    EXPECT_EQ(playback(animation, 7), (std::vector<int>{0, 0, 0, 1, 1, 1, 0}));

    // Slowdowns 0 and 1 play alike: each draw moves on one frame.
    for (int slowdown : {0, 1}) {
        Sprite quick = makeSprite(3, slowdown);
        Animation every;
        every.setSprite(&quick);
        EXPECT_EQ(playback(every, 4), (std::vector<int>{0, 1, 2, 0})) << slowdown;
    }
}

TEST(Animation, FrozenAnimationStaysOnItsFrame) {
    Sprite sprite = makeSprite(4, 1);
    Animation animation;
    animation.setSprite(&sprite);
    // A count of -1 freezes playback: draws neither advance the index nor touch the count.
    animation.setSlowdownCount(-1);
    animation.setIndex(2);
    EXPECT_EQ(playback(animation, 5), (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_EQ(animation.getSlowdownCount(), -1);
}

TEST(Animation, SetSpriteResetsTheIndexButNotTheSlowdownCount) {
    Sprite first = makeSprite(3, 5);
    Sprite second = makeSprite(2, 5);
    Animation animation;
    animation.setSprite(&first);
    animation.setIndex(2);
    // Two draws of the five that slowdown asks for leave the count at 2, with the index not yet
    // moved.
    animation.draw(Vector(0, 0));
    animation.draw(Vector(0, 0));
    EXPECT_EQ(animation.getSlowdownCount(), 2);
    animation.setSprite(&second);
    EXPECT_EQ(animation.getSprite(), &second);
    EXPECT_EQ(animation.getIndex(), 0);
    EXPECT_EQ(animation.getSlowdownCount(), 2);
}

TEST(Animation, IndexPastTheEndDrawsNothingThenWraps) {
    Sprite sprite = makeSprite(4, 0);
    Animation animation;
    animation.setSprite(&sprite);
    // An index too large is cut to the frame count, 4, one past the last frame. Drawing there
    // fails but still wraps to 0, so the next draw succeeds.
    animation.setIndex(10);
    EXPECT_EQ(animation.getIndex(), 4);
    EXPECT_EQ(animation.draw(Vector(0, 0)), -1);
    EXPECT_EQ(animation.getIndex(), 0);
    EXPECT_EQ(animation.draw(Vector(0, 0)), 0);

    // When frozen, the failed draw does not wrap, so the index stays past the end.
    animation.setIndex(4);
    animation.setSlowdownCount(-1);
    EXPECT_EQ(animation.draw(Vector(0, 0)), -1);
    EXPECT_EQ(animation.getIndex(), 4);

    // Only the upper end is limited; a negative index is kept as given.
    animation.setIndex(-2);
    EXPECT_EQ(animation.getIndex(), -2);

    Animation unset; // without a sprite any index is kept as given
    unset.setIndex(10);
    EXPECT_EQ(unset.getIndex(), 10);
}

TEST(Animation, BoxIsTheSpriteCentredOnThePosition) {
    struct Case {
        int width;
        int height;
        float cornerX;
        float cornerY;
    };
    // The corner is minus half the size, with the half rounded down: width 5 gives -2 and height 3
    // gives -1, while a size of 1 gives 0.
    const Case cases[] = {
        {3, 1, -1, 0}, {4, 2, -2, -1}, {2, 1, -1, 0}, {1, 1, 0, 0}, {5, 3, -2, -1}};
    for (const Case& c : cases) {
        Sprite sprite = makeSprite(1, 0, c.width, c.height);
        Animation animation;
        animation.setSprite(&sprite);
        const bv::Box box = animation.getBox();
        EXPECT_TRUE(box.getCorner() == Vector(c.cornerX, c.cornerY)) << c.width << "x" << c.height;
        EXPECT_EQ(box.getHorizontal(), static_cast<float>(c.width));
        EXPECT_EQ(box.getVertical(), static_cast<float>(c.height));
    }
    // Without a sprite the box falls back to just under one cell, from -0.5 to 0.49 on both axes.
    const bv::Box none = Animation().getBox();
    EXPECT_TRUE(none.getCorner() == Vector(-0.5f, -0.5f));
    EXPECT_FLOAT_EQ(none.getHorizontal(), 0.99f);
    EXPECT_FLOAT_EQ(none.getVertical(), 0.99f);
}

} // namespace
