#include "engine/browser/BrowserRenderer.h"

#include <GLES3/gl3.h>
#include <cmath>
#include <cstddef>
#include <emscripten/html5.h>
#include <vector>

// The page's side (engine/browser/library_browser.js): the cell font as the
// page's canvas text draws it.
extern "C" {
int bvCellFontReady();
void bvRasteriseGlyphs(unsigned char* alpha, int width, int height, int tileWidth, int tileHeight,
                       int columns, double penX, double baseline, double fontPixels);
}

namespace bv {

namespace {

// The cells go to the GPU as the display lays them out.
static_assert(sizeof(CellDrawing) == 20);
static_assert(offsetof(CellDrawing, column) == 0 && offsetof(CellDrawing, row) == 4);
static_assert(offsetof(CellDrawing, character) == 8);
static_assert(offsetof(CellDrawing, foreground) == 12 && offsetof(CellDrawing, background) == 16);

// Byte values 0 .. 255, sixteen to a row of the atlas.
constexpr int ATLAS_COLUMNS = 16;
constexpr int ATLAS_ROWS = 16;
// Each tile holds the cell's background quad with a pixel to spare around
// it, for the little ink that emboldening may push past the cell.
constexpr int TILE_MARGIN = 1;

enum Attribute : unsigned int { CORNER, CELL, CHARACTER, FOREGROUND, BACKGROUND };

// A cell is two quads, six corners each: x and y of the quad's corner (0 or
// 1), and 0 for the background quad, 1 for the glyph's.
constexpr float CELL_CORNERS[] = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0,
    0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1,
};

// Positions in the device pixels of the picture's area. The background quad
// is where the desktop puts it: a tenth of a cell left of the cell and a
// fifth above. The glyph quad starts on a whole pixel and spans a whole
// tile, so its texels meet pixels one to one. Colours are packed
// 0xRRGGBBAA, so their bytes arrive as a, b, g, r.
const char* const VERTEX_SHADER = R"(
attribute vec3 corner;
attribute vec2 cell;
attribute float character;
attribute vec4 foreground;
attribute vec4 background;
uniform vec2 picture;
uniform vec2 cellSize;
uniform vec2 area;
uniform vec2 tile;
uniform vec2 atlas;
varying vec4 color;
varying vec2 texel;
varying float glyph;
void main() {
    vec2 scale = area / picture;
    vec2 topLeft = (cell - vec2(0.1, 0.2)) * cellSize * scale;
    vec2 at;
    if (corner.z < 0.5) {
        at = topLeft + corner.xy * cellSize * scale;
        color = background.wzyx;
        glyph = 0.0;
        texel = vec2(0.0);
    } else {
        // A blank cell's glyph quad has no area.
        float inked = character == 32.0 ? 0.0 : 1.0;
        at = floor(topLeft + 0.5) - 1.0 + corner.xy * tile * inked;
        vec2 place = vec2(mod(character, 16.0), floor(character / 16.0));
        texel = (place + corner.xy) * tile / atlas;
        color = foreground.wzyx;
        glyph = 1.0;
    }
    gl_Position = vec4(at.x / area.x * 2.0 - 1.0, 1.0 - at.y / area.y * 2.0, 0.0, 1.0);
}
)";

const char* const FRAGMENT_SHADER = R"(
precision highp float;
uniform sampler2D glyphs;
uniform float glyphsReady;
varying vec4 color;
varying vec2 texel;
varying float glyph;
void main() {
    float ink = glyph > 0.5 ? texture2D(glyphs, texel).a * glyphsReady : 1.0;
    gl_FragColor = vec4(color.rgb, color.a * ink);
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
        // WebGL 1 draws the same with its instancing extension.
        attributes.majorVersion = 1;
        context = emscripten_webgl_create_context(canvas.c_str(), &attributes);
        if (context > 0 && !emscripten_webgl_enable_extension(context, "ANGLE_instanced_arrays")) {
            emscripten_webgl_destroy_context(context);
            context = 0;
        }
    }
    if (context <= 0) {
        context = 0;
        error = "this browser gives the page no WebGL to draw with";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    pictureWidth = width;
    pictureHeight = height;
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
    glBindAttribLocation(program, CORNER, "corner");
    glBindAttribLocation(program, CELL, "cell");
    glBindAttribLocation(program, CHARACTER, "character");
    glBindAttribLocation(program, FOREGROUND, "foreground");
    glBindAttribLocation(program, BACKGROUND, "background");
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
    glUniform1f(glGetUniformLocation(program, "glyphsReady"), 0.0f);
    setUniform(program, "picture", static_cast<float>(pictureWidth),
               static_cast<float>(pictureHeight));
    setUniform(program, "cellSize", cellWidth, cellHeight);
    return true;
}

void BrowserRenderer::makeBuffers() {
    glGenBuffers(1, &corners);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof CELL_CORNERS, CELL_CORNERS, GL_STATIC_DRAW);
    glEnableVertexAttribArray(CORNER);
    glVertexAttribPointer(CORNER, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    // One instance per cell, read straight from the display's CellDrawing.
    glGenBuffers(1, &instances);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    instanceCapacity = 0;
    constexpr GLsizei stride = sizeof(CellDrawing);
    auto perCell = [](Attribute attribute, GLint size, GLenum type, GLboolean normalised,
                      std::size_t offset) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, size, type, normalised, stride,
                              reinterpret_cast<const void*>(offset));
        glVertexAttribDivisor(attribute, 1);
    };
    perCell(CELL, 2, GL_FLOAT, GL_FALSE, offsetof(CellDrawing, column));
    perCell(CHARACTER, 1, GL_UNSIGNED_BYTE, GL_FALSE, offsetof(CellDrawing, character));
    perCell(FOREGROUND, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(CellDrawing, foreground));
    perCell(BACKGROUND, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(CellDrawing, background));

    glGenTextures(1, &glyphTexture);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    // Texels meet pixels one to one: nothing to smooth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
    setUniform(program, "tile", static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    setUniform(program, "atlas", static_cast<float>(width), static_cast<float>(height));
    glUniform1f(glGetUniformLocation(program, "glyphsReady"), 1.0f);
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
    glClearColor(static_cast<float>(clearColor >> 24 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor >> 16 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor >> 8 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    clearPending = false;
}

void BrowserRenderer::draw(const CellDrawing* cells, std::size_t count, unsigned int glyphSize) {
    if (!isOpen()) {
        return;
    }
    fit();
    updateGlyphs(glyphSize);
    applyClear();
    if (count == 0) {
        return;
    }
    const std::size_t bytes = count * sizeof(CellDrawing);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    if (bytes > instanceCapacity) {
        instanceCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), cells);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 12, static_cast<GLsizei>(count));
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
