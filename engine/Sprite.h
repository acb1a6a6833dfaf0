/*
 * Declares a sprite as frames plus the settings they share. Drawing takes the frame number from
 * the caller and applies the colour and transparency; the slowdown is only stored here for others
 * to read.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Frame.h"

namespace bv {

// A labelled sequence of frames with a colour, a transparent character and a slowdown.
class Sprite {
public:
    Sprite();
    explicit Sprite(int maxFrames);

    void setWidth(int width);
    int getWidth() const;
    void setHeight(int height);
    int getHeight() const;
    void setColor(Color color);
    Color getColor() const;
    int getFrameCount() const;
    int addFrame(Frame frame);
    Frame getFrame(int index) const;
    void setLabel(std::string label);
    std::string getLabel() const;
    void setSlowdown(int slowdown);
    int getSlowdown() const;
    void setTransparency(char transparency);
    char getTransparency() const;
    void setCustomColor(unsigned int customColor);
    unsigned int getCustomColor() const;
    int draw(int frameNumber, Vector position) const;

private:
    int width;
    int height;
    int maxFrameCount;
    // Equals frames.size(), since addFrame alone changes either one; the index checks rely on
    // this.
    int frameCount;
    Color color;
    int slowdown;
    std::vector<Frame> frames;
    std::string label;
    char transparency;
    // Used by draw only when color is CUSTOM_COLOR; SpriteFile fills it as 0xRRGGBBAA.
    unsigned int customColor;
};

} // namespace bv
