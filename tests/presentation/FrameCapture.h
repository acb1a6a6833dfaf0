#pragma once
#include <gtest/gtest.h>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace presentation {

// A window's back buffer from its top down to row `bottom` (exclusive): the
// frame just drawn, before it is shown. Large windows are slow to read on a
// software renderer, so a test reads only the rows it looks at.
class FrameCapture {
public:
    FrameCapture(sf::RenderWindow& window, unsigned int bottom) {
        width = window.getSize().x;
        rows = std::min(bottom, window.getSize().y);
        EXPECT_TRUE(window.setActive(true));
        pixels.resize(static_cast<std::size_t>(width) * rows * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The buffer's rows count from the bottom.
        glReadPixels(0, static_cast<GLint>(window.getSize().y - rows), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(rows), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // The pixel as packed 0xRRGGBBAA; 0 outside what was read.
    sf::Uint32 at(int x, int y) const {
        if (x < 0 || y < 0 || static_cast<unsigned int>(x) >= width ||
            static_cast<unsigned int>(y) >= rows) {
            return 0;
        }
        const std::size_t index =
            (static_cast<std::size_t>(rows - 1 - static_cast<unsigned int>(y)) * width +
             static_cast<std::size_t>(x)) *
            4;
        return sf::Color(pixels[index], pixels[index + 1], pixels[index + 2], pixels[index + 3])
            .toInteger();
    }

    unsigned int getWidth() const { return width; }
    unsigned int getRows() const { return rows; }

private:
    unsigned int width = 0;
    unsigned int rows = 0;
    std::vector<sf::Uint8> pixels;
};

} // namespace presentation
