// Where the time of a full frame goes on the renderer at hand, and how a full
// frame compares with libtcod presenting a console of the same size in a
// window of the same size, alternating inside one run.
//
// Scenes of ours (the CPU side, queueing the cells, is never timed):
//   map    the full map of bench/full_map.h, drawn by the world manager
//          (about 1,700 objects: half the cells hold a glyph);
//   grid   every one of the 115 x 30 cells holds a coloured glyph, as in the
//          console libtcod presents;
//   empty  nothing queued: clearing and presenting the window only;
//   map-q, grid-q  the map and the grid with the cell shader switched off:
//          every frame drawn as the display's quads.
// The desktop draws a frame with its cell shader where that gives exactly
// the quads' pixels (engine/desktop/CellShader.h); the cells column of the
// phases says how many cells of a frame it drew.
// And one scene of another drawing contract, for comparison only: the grid's
// glyph quads alone, drawn with plain SFML and the same font, every cell's
// background left to the window's clear (glyphs  in the tables).
//
// 1. Phases: each frame is split by glFinish into drawing the vertex array,
//    presenting (the swap that copies the back buffer to the X server) and
//    clearing the back buffer.
// 2. Alternation: frames exactly as the game makes them (swapBuffers), in
//    rounds that alternate our scenes and libtcod's present (OpenGL 2
//    renderer, the cell font as its tileset), each window shown only while it
//    is measured. libtcod's part is built only when libtcod is found.
//
// Needs a display and the run folder's files; for example
//   cd build/run && ../../scripts/with-display.sh ../bin/present_bench
// Options: --rounds N (default 7), --frames N per block (default 20),
//          --phases-only, --screenshot PREFIX (writes PREFIX-map.png,
//          PREFIX-grid.png, PREFIX-map-q.png and PREFIX-grid-q.png from the
//          back buffer of one frame of each scene: the first two and the last
//          two must be the same pictures),
//          --window WxH (resizes the window first, for example to 2944x1920,
//          the window a 3840 x 2160 screen gets: the frame is then built at
//          that resolution).
#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/Color.h"
#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "engine/desktop/DesktopPlatform.h"
#include "full_map.h"

#ifdef BREVANE_BENCH_LIBTCOD
#include <SDL.h>
#include <libtcod.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr int COLUMNS = 115;
constexpr int ROWS = 30;

// The full console: a forest-like mix of glyphs and colours, the same for
// our grid scene and libtcod's console. Two variants alternate frame by
// frame, so every cell changes every frame in both.
struct Cell {
    char glyph;
    bv::Color color;
};

Cell gridCell(int x, int y, int variant) {
    static const char GLYPHS[] = {'#', '#', '#', '@', 'T', '^', '%', '&', 'Y', '*', 'o', 'E'};
    static const bv::Color COLORS[] = {bv::GREEN,  bv::GREEN, bv::BROWN, bv::YELLOW,
                                       bv::ORANGE, bv::WHITE, bv::CYAN,  bv::MAGENTA};
    const int index = x * 7 + y * 13 + variant * 5;
    return Cell{GLYPHS[index % 12], COLORS[(index / 3) % 8]};
}

void queueGrid(int variant) {
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    display.setApplyCamera(false);
    for (int y = 0; y < ROWS; ++y) {
        for (int x = 0; x < COLUMNS; ++x) {
            const Cell cell = gridCell(x, y, variant);
            display.drawCh(bv::Vector(static_cast<float>(x), static_cast<float>(y)), cell.glyph,
                           cell.color);
        }
    }
}

void queueMap(int) {
    bv::WorldManager::getInstance().draw();
}

void queueNothing(int) {}

// The grid's glyph quads without their background quads, in the display's
// geometry (25-pixel bold glyphs, the baseline 25 pixels below the cell's
// top, each quad widened by a pixel), drawn in one call with the same blending
// and sampling. Another contract than the display's: the window's clear
// paints every background, which is only the same picture when every cell's
// background is the clear colour.
class GlyphsOnly {
public:
    bool load() {
        if (!font.loadFromFile(bv::FONT_FILE_DEFAULT)) {
            return false;
        }
        const float w = static_cast<float>(bv::WINDOW_HORIZONTAL_PIXELS_DEFAULT) / COLUMNS;
        const float h = static_cast<float>(bv::WINDOW_VERTICAL_PIXELS_DEFAULT) / ROWS;
        const unsigned int size = static_cast<unsigned int>(2 * std::min(w, h));
        for (int variant = 0; variant < 2; ++variant) {
            sf::VertexArray& quads = variants[variant];
            quads.setPrimitiveType(sf::Triangles);
            for (int y = 0; y < ROWS; ++y) {
                for (int x = 0; x < COLUMNS; ++x) {
                    appendGlyph(quads, x * w, y * h + static_cast<float>(size),
                                gridCell(x, y, variant), size);
                }
            }
        }
        texture = &font.getTexture(size);
        return true;
    }

    void frame(int variant) {
        sf::RenderWindow& window = *bv::DisplayManager::getInstance().getWindow();
        sf::RenderStates states;
        states.blendMode = sf::BlendAlpha;
        states.texture = texture;
        window.draw(variants[variant % 2], states);
        window.display();
        window.clear(sf::Color::Black);
    }

private:
    void appendGlyph(sf::VertexArray& quads, float penX, float baseline, const Cell& cell,
                     unsigned int size) {
        // The display's colour table, BLACK to WHITE.
        static const sf::Color COLORS[] = {
            sf::Color(0, 0, 0),     sf::Color(255, 0, 0),    sf::Color(0, 255, 0),
            sf::Color(255, 255, 0), sf::Color(255, 158, 0),  sf::Color(135, 95, 0),
            sf::Color(0, 0, 255),   sf::Color(128, 0, 128),  sf::Color(255, 0, 255),
            sf::Color(0, 255, 255), sf::Color(255, 255, 255)};
        const sf::Color color = cell.color >= bv::BLACK && cell.color <= bv::WHITE
                                    ? COLORS[cell.color]
                                    : sf::Color::White;
        const sf::Glyph& glyph = font.getGlyph(static_cast<unsigned char>(cell.glyph), size, true);
        const sf::FloatRect& b = glyph.bounds;
        const sf::IntRect& r = glyph.textureRect;
        const float left = penX + b.left - 1;
        const float top = baseline + b.top - 1;
        const float right = penX + b.left + b.width + 1;
        const float bottom = baseline + b.top + b.height + 1;
        const float tl = static_cast<float>(r.left - 1);
        const float tt = static_cast<float>(r.top - 1);
        const float tr = static_cast<float>(r.left + r.width + 1);
        const float tb = static_cast<float>(r.top + r.height + 1);
        const sf::Vertex corners[] = {
            {{left, top}, color, {tl, tt}},    {{right, top}, color, {tr, tt}},
            {{left, bottom}, color, {tl, tb}}, {{left, bottom}, color, {tl, tb}},
            {{right, top}, color, {tr, tt}},   {{right, bottom}, color, {tr, tb}},
        };
        for (const sf::Vertex& corner : corners) {
            quads.append(corner);
        }
    }

    sf::Font font;
    const sf::Texture* texture = nullptr;
    sf::VertexArray variants[2];
};

using Queue = std::function<void(int)>;

struct Scene {
    const char* name;
    Queue queue;
    // Drawn as quads only, the cell shader switched off.
    bool quads;
};

std::vector<Scene> scenes() {
    return {{"map", queueMap, false},
            {"grid", queueGrid, false},
            {"empty", queueNothing, false},
            {"map-q", queueMap, true},
            {"grid-q", queueGrid, true}};
}

void queueScene(const Scene& scene, int frame) {
    bv::DesktopPlatform::getInstance().setCellShaderUse(
        scene.quads ? bv::CellShaderUse::NEVER : bv::CellShaderUse::WHENEVER_EXACT);
    scene.queue(frame % 2);
}

// The frame as the game makes it: everything queued, then one swapBuffers.
double ourFrame(const Scene& scene, int frame) {
    queueScene(scene, frame);
    const Clock::time_point start = Clock::now();
    bv::DisplayManager::getInstance().swapBuffers();
    return msSince(start);
}

struct Phases {
    std::vector<double> draw, present, clear, total;
    std::size_t shaderCells = 0;
};

// The same frame split by glFinish: drawing the vertex array, presenting,
// clearing the back buffer for the next frame.
void phasedFrame(const Scene& scene, int frame, Phases& phases) {
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    sf::RenderWindow& window = *display.getWindow();
    queueScene(scene, frame);
    const bool anything = display.getQueuedVertexCount() > 0;
    const Clock::time_point start = Clock::now();
    display.flush();
    glFinish();
    const double drawn = msSince(start);
    phases.shaderCells = anything ? bv::DesktopPlatform::getInstance().getCellsDrawnByShader() : 0;
    window.display();
    const double presented = msSince(start);
    window.clear(sf::Color::Black);
    glFinish();
    const double cleared = msSince(start);
    phases.draw.push_back(drawn);
    phases.present.push_back(presented - drawn);
    phases.clear.push_back(cleared - presented);
    phases.total.push_back(cleared);
}

void pumpOurEvents() {
    sf::RenderWindow& window = *bv::DisplayManager::getInstance().getWindow();
    sf::Event event;
    while (window.pollEvent(event)) {
    }
}

// Another library may have made its own context current behind the window's
// back; releasing and taking the window's context makes it current again.
void takeOurContext() {
    sf::RenderWindow& window = *bv::DisplayManager::getInstance().getWindow();
    (void)window.setActive(false);
    (void)window.setActive(true);
}

void runPhases(int frames) {
    std::printf(
        "Phases of a frame, split by glFinish (median of %d frames, ms; cells: how many of\n"
        "the frame's cells the cell shader drew, 0 when the frame was drawn as quads):\n",
        frames);
    std::printf("  %-6s %8s %8s %8s %8s %8s\n", "scene", "draw", "present", "clear", "total",
                "cells");
    for (const Scene& scene : scenes()) {
        Phases phases;
        for (int i = 0; i < 3; ++i) {
            Phases warmUp;
            phasedFrame(scene, i, warmUp);
        }
        for (int i = 0; i < frames; ++i) {
            phasedFrame(scene, i, phases);
            pumpOurEvents();
        }
        std::printf("  %-6s %8.2f %8.2f %8.2f %8.2f %8zu\n", scene.name, median(phases.draw),
                    median(phases.present), median(phases.clear), median(phases.total),
                    phases.shaderCells);
    }
}

// Reads the back buffer after drawing one frame of a scene (before it is
// shown), so two builds can be compared pixel for pixel.
void screenshot(const std::string& prefix) {
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    sf::RenderWindow& window = *display.getWindow();
    for (const Scene& scene : scenes()) {
        if (std::strcmp(scene.name, "empty") == 0) {
            continue;
        }
        // The back buffer holds nothing defined before the window's first
        // clear; the frame loop clears it after every frame.
        window.clear(sf::Color::Black);
        queueScene(scene, 0);
        display.flush();
        sf::Texture capture;
        capture.create(window.getSize().x, window.getSize().y);
        capture.update(window);
        const std::string file = prefix + "-" + scene.name + ".png";
        if (!capture.copyToImage().saveToFile(file)) {
            std::fprintf(stderr, "present_bench: could not write %s\n", file.c_str());
        }
        display.swapBuffers();
    }
}

#ifdef BREVANE_BENCH_LIBTCOD

struct Tcod {
    TCOD_Context* context = nullptr;
    TCOD_Console* consoles[2] = {nullptr, nullptr};
    TCOD_Tileset* tileset = nullptr;
};

TCOD_ColorRGB tcodColor(bv::Color color) {
    switch (color) {
    case bv::GREEN:
        return {0, 255, 0};
    case bv::BROWN:
        return {135, 95, 0};
    case bv::YELLOW:
        return {255, 255, 0};
    case bv::ORANGE:
        return {255, 158, 0};
    case bv::CYAN:
        return {0, 255, 255};
    case bv::MAGENTA:
        return {255, 0, 255};
    default:
        return {255, 255, 255};
    }
}

int tcodTileWidth = 12;
int tcodTileHeight = 32;

bool startTcod(Tcod& tcod) {
    // The cell font at the cell's height; 12 pixels across (the cell is 12.8)
    // gives a 1380 x 960 console, which libtcod stretches to the window.
    tcod.tileset =
        TCOD_load_truetype_font_(bv::FONT_FILE_DEFAULT.c_str(), tcodTileWidth, tcodTileHeight);
    if (tcod.tileset == nullptr) {
        std::fprintf(stderr, "present_bench: libtcod could not load the font: %s\n",
                     TCOD_get_error());
        return false;
    }
    TCOD_ContextParams params{};
    params.tcod_version = TCOD_COMPILEDVERSION;
    params.pixel_width = bv::WINDOW_HORIZONTAL_PIXELS_DEFAULT;
    params.pixel_height = bv::WINDOW_VERTICAL_PIXELS_DEFAULT;
    params.columns = COLUMNS;
    params.rows = ROWS;
    params.renderer_type = TCOD_RENDERER_OPENGL2;
    params.tileset = tcod.tileset;
    params.vsync = 1;
    params.window_title = "libtcod";
    if (TCOD_context_new(&params, &tcod.context) != TCOD_E_OK) {
        std::fprintf(stderr, "present_bench: libtcod could not open its window: %s\n",
                     TCOD_get_error());
        return false;
    }
    for (int variant = 0; variant < 2; ++variant) {
        TCOD_Console* console = TCOD_console_new(COLUMNS, ROWS);
        const TCOD_ColorRGB black{0, 0, 0};
        for (int y = 0; y < ROWS; ++y) {
            for (int x = 0; x < COLUMNS; ++x) {
                const Cell cell = gridCell(x, y, variant);
                const TCOD_ColorRGB fg = tcodColor(cell.color);
                TCOD_console_put_rgb(console, x, y, static_cast<unsigned char>(cell.glyph), &fg,
                                     &black, TCOD_BKGND_SET);
            }
        }
        tcod.consoles[variant] = console;
    }
    return true;
}

void stopTcod(Tcod& tcod) {
    for (TCOD_Console*& console : tcod.consoles) {
        TCOD_console_delete(console);
        console = nullptr;
    }
    TCOD_context_delete(tcod.context);
    TCOD_tileset_delete(tcod.tileset);
}

// Makes libtcod's context current again: the window library's context was
// current last, and SDL skips making current what it believes already is.
void takeTcodContext() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (window != nullptr && context != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_MakeCurrent(window, context);
    }
}

double tcodFrame(Tcod& tcod, int frame) {
    const Clock::time_point start = Clock::now();
    TCOD_context_present(tcod.context, tcod.consoles[frame % 2], nullptr);
    return msSince(start);
}

void showOnly(bool ours, Tcod& tcod) {
    sf::RenderWindow& window = *bv::DisplayManager::getInstance().getWindow();
    SDL_Window* tcodWindow = TCOD_context_get_sdl_window(tcod.context);
    if (ours) {
        SDL_HideWindow(tcodWindow);
        window.setVisible(true);
    } else {
        window.setVisible(false);
        SDL_ShowWindow(tcodWindow);
    }
    SDL_PumpEvents();
    pumpOurEvents();
    // Lets the server map the window before its frames are timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDL_PumpEvents();
    pumpOurEvents();
}

#endif

void runAlternation(int rounds, int frames) {
    std::vector<Scene> ours = scenes();
    std::map<std::string, std::vector<double>> all;
    std::map<std::string, std::vector<double>> roundMedians;
    GlyphsOnly glyphsOnly;
    const bool haveGlyphs = glyphsOnly.load();
#ifdef BREVANE_BENCH_LIBTCOD
    Tcod tcod;
    const bool haveTcod = startTcod(tcod);
#else
    const bool haveTcod = false;
    std::printf("(libtcod was not found when this was built: our frames only)\n");
#endif
    for (int round = 0; round < rounds; ++round) {
#ifdef BREVANE_BENCH_LIBTCOD
        if (haveTcod) {
            showOnly(true, tcod);
        }
#endif
        takeOurContext();
        for (const Scene& scene : ours) {
            std::vector<double> times;
            for (int i = 0; i < 3; ++i) {
                ourFrame(scene, i);
            }
            for (int i = 0; i < frames; ++i) {
                times.push_back(ourFrame(scene, i));
                pumpOurEvents();
            }
            all[scene.name].insert(all[scene.name].end(), times.begin(), times.end());
            roundMedians[scene.name].push_back(median(times));
        }
        if (haveGlyphs) {
            std::vector<double> times;
            for (int i = 0; i < 3 + frames; ++i) {
                const Clock::time_point start = Clock::now();
                glyphsOnly.frame(i);
                if (i >= 3) {
                    times.push_back(msSince(start));
                }
                pumpOurEvents();
            }
            all["glyphs"].insert(all["glyphs"].end(), times.begin(), times.end());
            roundMedians["glyphs"].push_back(median(times));
        }
#ifdef BREVANE_BENCH_LIBTCOD
        if (haveTcod) {
            showOnly(false, tcod);
            takeTcodContext();
            std::vector<double> times;
            for (int i = 0; i < 3; ++i) {
                tcodFrame(tcod, i);
            }
            for (int i = 0; i < frames; ++i) {
                times.push_back(tcodFrame(tcod, i));
                SDL_PumpEvents();
            }
            all["libtcod"].insert(all["libtcod"].end(), times.begin(), times.end());
            roundMedians["libtcod"].push_back(median(times));
        }
#endif
    }
#ifdef BREVANE_BENCH_LIBTCOD
    if (haveTcod) {
        showOnly(true, tcod);
        stopTcod(tcod);
        takeOurContext();
    }
#endif

    std::printf("\nWhole frames (swapBuffers; libtcod: TCOD_context_present), %d rounds of %d "
                "frames, alternating, ms:\n",
                rounds, frames);
    std::printf("  %-8s %8s   %s\n", "scene", "median", "median of each round");
    std::vector<std::string> names = {"map", "grid", "empty", "map-q", "grid-q"};
    if (haveGlyphs) {
        names.push_back("glyphs");
    }
    if (haveTcod) {
        names.push_back("libtcod");
    }
    for (const std::string& name : names) {
        std::printf("  %-8s %8.2f  ", name.c_str(), median(all[name]));
        for (double value : roundMedians[name]) {
            std::printf(" %6.2f", value);
        }
        std::printf("\n");
    }
    if (haveTcod) {
        const double tcodMedian = median(all["libtcod"]);
        std::printf("\nRatio to libtcod's present (median over median; median of the rounds' "
                    "ratios):\n");
        for (const std::string& name : names) {
            if (name == "empty" || name == "libtcod") {
                continue;
            }
            std::vector<double> ratios;
            for (std::size_t i = 0; i < roundMedians[name].size(); ++i) {
                ratios.push_back(roundMedians[name][i] / roundMedians["libtcod"][i]);
            }
            std::printf("  %-8s %6.2f  %6.2f\n", name.c_str(), median(all[name]) / tcodMedian,
                        median(ratios));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    int frames = 20;
    bool phasesOnly = false;
    std::string screenshotPrefix;
    unsigned int windowWidth = 0;
    unsigned int windowHeight = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
#ifdef BREVANE_BENCH_LIBTCOD
        } else if (arg == "--tcod-tile" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &tcodTileWidth, &tcodTileHeight) == 2) {
            ++i;
#endif
        } else if (arg == "--phases-only") {
            phasesOnly = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshotPrefix = argv[++i];
        } else if (arg == "--window" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%ux%u", &windowWidth, &windowHeight) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: present_bench [--rounds N] [--frames N] [--phases-only] "
                                 "[--screenshot PREFIX] [--window WxH]\n");
            return 2;
        }
    }
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr,
                     "present_bench: the engine did not start (%s); run it with a display "
                     "from a copy of the run folder\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    fullmap::build();
    sf::RenderWindow& window = *bv::DisplayManager::getInstance().getWindow();
    if (windowWidth > 0 && windowHeight > 0) {
        window.setSize(sf::Vector2u(windowWidth, windowHeight));
        bv::DisplayManager::getInstance().fitViewToWindow();
        pumpOurEvents();
    }
    const sf::ContextSettings settings = window.getSettings();
    GLint redBits = 0;
    GLint alphaBits = 0;
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_RED_BITS, &redBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    std::printf("renderer: %s, OpenGL %u.%u; window: %u x %u, %d red, %d alpha, %d depth, %d "
                "stencil bits, antialiasing %u\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), settings.majorVersion,
                settings.minorVersion, window.getSize().x, window.getSize().y, redBits, alphaBits,
                depthBits, stencilBits, settings.antialiasingLevel);
    if (!screenshotPrefix.empty()) {
        screenshot(screenshotPrefix);
    }
    runPhases(frames * 2);
    if (!phasesOnly) {
        runAlternation(rounds, frames);
    }
    game.shutDown();
    return 0;
}
