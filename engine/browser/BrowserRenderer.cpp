#include "engine/browser/BrowserRenderer.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <emscripten/html5.h>
#include <vector>

#include "engine/Color.h"

// The page's side (engine/browser/library_browser.js): the cell font as the
// page's canvas text draws it.
extern "C" {
int bvCellFontReady();
void bvRasteriseGlyphs(unsigned char* alpha, int width, int height, int tileWidth, int tileHeight,
                       int columns, double penX, double baseline, double fontPixels);
}

namespace bv {

namespace {

// Byte values 0 .. 255, sixteen to a row of the atlas.
constexpr int ATLAS_COLUMNS = 16;
constexpr int ATLAS_ROWS = 16;
// Each tile holds the cell's background quad with a pixel to spare around
// it, for the little ink that emboldening may push past the cell.
constexpr int TILE_MARGIN = 1;
// Tile 0 (byte 0, never drawn as a glyph) is solid: background quads sample
// it to show their colour flat.
constexpr int SOLID_TEXEL = 1;

enum Attribute : unsigned int { POSITION, COLOR, TEXEL };

const char* const VERTEX_SHADER = R"(
attribute vec2 position;
attribute vec4 color;
attribute vec2 texel;
uniform vec2 area;
uniform vec2 atlas;
varying vec4 tint;
varying vec2 atlasPoint;
void main() {
    tint = color;
    atlasPoint = texel / atlas;
    gl_Position = vec4(position.x / area.x * 2.0 - 1.0, 1.0 - position.y / area.y * 2.0, 0.0, 1.0);
}
)";

const char* const FRAGMENT_SHADER = R"(
precision highp float;
uniform sampler2D glyphs;
varying vec4 tint;
varying vec2 atlasPoint;
void main() {
    gl_FragColor = vec4(tint.rgb, tint.a * texture2D(glyphs, atlasPoint).a);
}
)";

GLuint compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void setUniform(GLuint program, const char* name, float x, float y) {
    glUniform2f(glGetUniformLocation(program, name), x, y);
}

} // namespace

bool BrowserRenderer::open(const std::string& selector, int width, int height, int columns,
                           int rows, std::string& error) {
    close();
    canvas = selector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // An opaque canvas needs no blending with the page; nothing here needs
    // depth, stencil or smoothing of edges.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 2;
    context = emscripten_webgl_create_context(canvas.c_str(), &attributes);
    if (context <= 0) {
        // WebGL 1 draws the same with 32-bit indices.
        attributes.majorVersion = 1;
        context = emscripten_webgl_create_context(canvas.c_str(), &attributes);
        if (context > 0 && !emscripten_webgl_enable_extension(context, "OES_element_index_uint")) {
            emscripten_webgl_destroy_context(context);
            context = 0;
        }
    }
    if (context <= 0) {
        context = 0;
        webGLRefused = true;
        error = "this browser gives the page no WebGL to draw with";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    pictureWidth = width;
    pictureHeight = height;
    this->columns = columns;
    this->rows = rows;
    cellWidth = static_cast<float>(width) / static_cast<float>(columns);
    cellHeight = static_cast<float>(height) / static_cast<float>(rows);
    if (!makeProgram(error)) {
        close();
        return false;
    }
    makeBuffers();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    fit();
    return true;
}

bool BrowserRenderer::makeProgram(std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
    const GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error) : 0;
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, POSITION, "position");
    glBindAttribLocation(program, COLOR, "color");
    glBindAttribLocation(program, TEXEL, "texel");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "the drawing program does not link";
        return false;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "glyphs"), 0);
    setUniform(program, "atlas", 1.0f, 1.0f);
    return true;
}

void BrowserRenderer::makeBuffers() {
    glGenBuffers(1, &corners);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    constexpr GLsizei stride = sizeof(Corner);
    glEnableVertexAttribArray(POSITION);
    glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, x)));
    glEnableVertexAttribArray(COLOR);
    glVertexAttribPointer(COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, r)));
    glEnableVertexAttribArray(TEXEL);
    glVertexAttribPointer(TEXEL, 2, GL_UNSIGNED_SHORT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Corner, u)));
    glGenBuffers(1, &indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);

    glGenTextures(1, &glyphTexture);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    // Texels meet pixels one to one: nothing to smooth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Until the glyphs are there, a solid texel for the backgrounds.
    const unsigned char solid = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &solid);
}

void BrowserRenderer::close() {
    if (context > 0) {
        emscripten_webgl_destroy_context(context);
    }
    *this = BrowserRenderer();
}

bool BrowserRenderer::isOpen() const {
    return context > 0;
}

bool BrowserRenderer::hasWebGL() const {
    return !webGLRefused;
}

bool BrowserRenderer::fit() {
    if (!isOpen()) {
        return false;
    }
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(canvas.c_str(), &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width == canvasWidth && height == canvasHeight && ratio == pixelRatio) {
        return false;
    }
    canvasWidth = width;
    canvasHeight = height;
    pixelRatio = ratio;
    emscripten_set_canvas_element_size(canvas.c_str(), width, height);
    picture = letterboxViewport(width, height, pictureWidth, pictureHeight);
    // The GL viewport counts rows from the bottom.
    glViewport(picture.left, height - picture.top - picture.height, picture.width, picture.height);
    setUniform(program, "area", static_cast<float>(picture.width),
               static_cast<float>(picture.height));
    scaleX = static_cast<float>(picture.width) / static_cast<float>(pictureWidth);
    scaleY = static_cast<float>(picture.height) / static_cast<float>(pictureHeight);
    // A resized canvas has lost its pixels: the frame starts afresh.
    clearPending = true;
    return true;
}

void BrowserRenderer::canvasToPicture(double cssX, double cssY, float& pictureX,
                                      float& pictureY) const {
    const double scaleX = picture.width > 0 ? double(pictureWidth) / picture.width : 1;
    const double scaleY = picture.height > 0 ? double(pictureHeight) / picture.height : 1;
    pictureX = static_cast<float>((cssX * pixelRatio - picture.left) * scaleX);
    pictureY = static_cast<float>((cssY * pixelRatio - picture.top) * scaleY);
}

void BrowserRenderer::updateGlyphs(unsigned int glyphSize) {
    if (glyphSize == 0 || picture.width <= 0 || !bvCellFontReady()) {
        return;
    }
    // Device pixels per picture pixel.
    const float scale = static_cast<float>(picture.width) / static_cast<float>(pictureWidth);
    const int tileWidth = static_cast<int>(std::ceil(cellWidth * scale)) + 2 * TILE_MARGIN;
    const int tileHeight = static_cast<int>(std::ceil(cellHeight * scale)) + 2 * TILE_MARGIN;
    if (glyphsReady && tileWidth == atlasTileWidth && tileHeight == atlasTileHeight &&
        glyphSize == atlasGlyphSize && scale == atlasScale) {
        return;
    }
    const int width = tileWidth * ATLAS_COLUMNS;
    const int height = tileHeight * ATLAS_ROWS;
    std::vector<unsigned char> alpha(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
    // The pen and the baseline where the desktop puts them in the cell's
    // background quad: a tenth of a cell from its left, the character size
    // below the cell's top, which is a fifth of a cell below the quad's.
    const double penX = TILE_MARGIN + cellWidth / 10.0 * scale;
    const double baseline = TILE_MARGIN + (cellHeight / 5.0 + glyphSize) * scale;
    bvRasteriseGlyphs(alpha.data(), width, height, tileWidth, tileHeight, ATLAS_COLUMNS, penX,
                      baseline, static_cast<double>(glyphSize) * scale);
    for (int y = 0; y < tileHeight; ++y) {
        std::fill_n(alpha.begin() + static_cast<std::ptrdiff_t>(y) * width, tileWidth, 255);
    }
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
    setUniform(program, "atlas", static_cast<float>(width), static_cast<float>(height));
    atlasTileWidth = tileWidth;
    atlasTileHeight = tileHeight;
    atlasGlyphSize = glyphSize;
    atlasScale = scale;
    glyphsReady = true;
}

void BrowserRenderer::applyClear() {
    if (!clearPending) {
        return;
    }
    const ColorBytes clearBytes = unpackColor(clearColor);
    glClearColor(
        static_cast<float>(clearBytes.r) / 255.0f, static_cast<float>(clearBytes.g) / 255.0f,
        static_cast<float>(clearBytes.b) / 255.0f, static_cast<float>(clearBytes.a) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    clearPending = false;
    drawnCells.assign(static_cast<std::size_t>(columns * rows), 0);
}

bool BrowserRenderer::backgroundShows(const CellDrawing& cell) {
    const float column = std::floor(cell.column);
    const float row = std::floor(cell.row);
    const bool whole = column == cell.column && row == cell.row;
    // The cells a background quad reaches into: its own at a whole cell, up
    // to four otherwise.
    const int right = static_cast<int>(column) + (whole ? 0 : 1);
    const int bottom = static_cast<int>(row) + (whole ? 0 : 1);
    bool drawnOn = !whole;
    for (int y = static_cast<int>(row); y <= bottom; ++y) {
        for (int x = static_cast<int>(column); x <= right; ++x) {
            if (x < 0 || y < 0 || x >= columns || y >= rows) {
                drawnOn = true;
                continue;
            }
            unsigned char& drawn = drawnCells[static_cast<std::size_t>(y * columns + x)];
            drawnOn = drawnOn || drawn != 0;
            drawn = 1;
        }
    }
    return drawnOn || cell.background != clearColor;
}

void BrowserRenderer::addQuad(float left, float top, float right, float bottom, unsigned int color,
                              int texLeft, int texTop, int texRight, int texBottom) {
    const ColorBytes bytes = unpackColor(color);
    Corner corner;
    corner.r = bytes.r;
    corner.g = bytes.g;
    corner.b = bytes.b;
    corner.a = bytes.a;
    auto at = [&](float x, float y, int u, int v) {
        corner.x = x;
        corner.y = y;
        corner.u = static_cast<std::uint16_t>(u);
        corner.v = static_cast<std::uint16_t>(v);
        quads.push_back(corner);
    };
    at(left, top, texLeft, texTop);
    at(right, top, texRight, texTop);
    at(left, bottom, texLeft, texBottom);
    at(right, bottom, texRight, texBottom);
}

void BrowserRenderer::reserveIndices(std::size_t count) {
    if (count <= indexedQuads) {
        return;
    }
    indexedQuads = count * 2;
    std::vector<GLuint> order;
    order.reserve(indexedQuads * 6);
    for (GLuint quad = 0; quad < indexedQuads; ++quad) {
        const GLuint first = quad * 4;
        for (GLuint corner : {0u, 1u, 2u, 2u, 1u, 3u}) {
            order.push_back(first + corner);
        }
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(order.size() * sizeof(GLuint)),
                 order.data(), GL_STATIC_DRAW);
}

void BrowserRenderer::draw(const CellDrawing* cells, std::size_t count, unsigned int glyphSize) {
    if (!isOpen()) {
        return;
    }
    // A resize reaches fit() through its event; a new pixel ratio (the
    // window moved to another screen) may come without one. Asking for the
    // canvas's size every frame would make the browser lay the page out.
    if (emscripten_get_device_pixel_ratio() != pixelRatio) {
        fit();
    }
    updateGlyphs(glyphSize);
    applyClear();
    quads.clear();
    const float width = cellWidth * scaleX;
    const float height = cellHeight * scaleY;
    for (std::size_t i = 0; i < count; ++i) {
        const CellDrawing& cell = cells[i];
        // The cell where the picture has it. The desktop draws each cell a
        // tenth of a cell left of that and a fifth above, which cuts the top
        // of the tall glyphs of the top row off the picture; here the whole
        // grid fits it from its first row of pixels to its last.
        const float left = cell.column * width;
        const float top = cell.row * height;
        if (backgroundShows(cell) && (cell.background & 0xFFu) != 0) {
            addQuad(left, top, left + width, top + height, cell.background, SOLID_TEXEL,
                    SOLID_TEXEL, SOLID_TEXEL, SOLID_TEXEL);
        }
        const unsigned char character = static_cast<unsigned char>(cell.character);
        if (!glyphsReady || character == ' ' || character == 0) {
            continue;
        }
        const float x = std::floor(left + 0.5f) - TILE_MARGIN;
        const float y = std::floor(top + 0.5f) - TILE_MARGIN;
        const int u = character % ATLAS_COLUMNS * atlasTileWidth;
        const int v = character / ATLAS_COLUMNS * atlasTileHeight;
        addQuad(x, y, x + static_cast<float>(atlasTileWidth),
                y + static_cast<float>(atlasTileHeight), cell.foreground, u, v, u + atlasTileWidth,
                v + atlasTileHeight);
    }
    if (quads.empty()) {
        return;
    }
    const std::size_t bytes = quads.size() * sizeof(Corner);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    if (bytes > cornerCapacity) {
        cornerCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cornerCapacity), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads.data());
    const std::size_t quadCount = quads.size() / 4;
    reserveIndices(quadCount);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_INT, nullptr);
}

void BrowserRenderer::present() {
    // A frame that drew nothing still shows cleared.
    if (isOpen()) {
        applyClear();
    }
}

void BrowserRenderer::clear(unsigned int color) {
    clearColor = color;
    clearPending = true;
}

} // namespace bv
