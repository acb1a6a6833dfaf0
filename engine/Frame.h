#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace bv {

// One rectangle of characters, stored row by row.
class Frame {
public:
    Frame();
    Frame(int width, int height, std::string frameString);

    void setWidth(int width);
    int getWidth() const;
    void setHeight(int height);
    int getHeight() const;
    void setString(std::string frameString);
    std::string getString() const;
    // Draws centred on `position`, skipping the transparent character (0: none).
    int draw(Vector position, Color color, char transparency) const;

private:
    int width;
    int height;
    std::string frameString;
};

} // namespace bv
