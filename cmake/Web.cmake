# The browser build: the engine on its browser platform (engine/browser/), the
# map generator and the game, as a page of static files. scripts/web.sh
# configures it with emcmake (Debian's emscripten) and builds it.
#
# The page goes to BREVANE_WEB_DIR: index.html, brevane.js, brevane.wasm,
# brevane.data (the cell font and the sprites) and the font's licence. There
# are no tests, tools or benchmarks here, and no SFML: the desktop platform
# is not built.
#
# - C++ exceptions are on: ObjectList's out-of-range is part of the engine.
# - Asyncify lets the frame loop wait (and a save wait for the browser's
#   storage) by handing control back to the browser and resuming later, so
#   the program runs from main as on the desktop (engine/browser/
#   BrowserPlatform.h).
# - No threads: the map builder plans on the frame thread.
# - The sounds are made in the page at start-up by the game's own sound
#   maker (web/WebSounds.cpp), not downloaded.
set(BREVANE_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser build puts the page")
set(BREVANE_WARNINGS -Wall -Wextra)
add_compile_options(-fexceptions)

file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp
     ${CMAKE_SOURCE_DIR}/engine/headless/*.cpp ${CMAKE_SOURCE_DIR}/engine/browser/*.cpp)
add_library(brevane_engine STATIC ${ENGINE_SOURCES})
target_include_directories(brevane_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(brevane_engine PRIVATE ${BREVANE_WARNINGS})

file(GLOB MAPGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/mapgen/*.cpp)
add_library(brevane_mapgen STATIC ${MAPGEN_SOURCES})
target_compile_options(brevane_mapgen PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_mapgen PUBLIC brevane_engine)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(brevane_game STATIC ${GAME_SOURCES})
target_compile_options(brevane_game PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_game PUBLIC brevane_mapgen brevane_engine)

# main.cpp names the self-test; the page never starts it (it takes no
# command line).
file(GLOB SELFTEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/selftest/*.cpp)
add_library(brevane_selftest STATIC ${SELFTEST_SOURCES})
target_compile_options(brevane_selftest PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_selftest PUBLIC brevane_game)

# --- The page's data: the cell font and the sprites, preloaded into /app ---

set(WEB_APP ${CMAKE_BINARY_DIR}/app)
find_file(BREVANE_SYSTEM_FONT DejaVuSansMono.ttf
          PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(BREVANE_SYSTEM_FONT_COPYRIGHT copyright
          PATHS /usr/share/doc/fonts-dejavu-core REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(BREVANE_FONT_PYTHON python3 PATHS /usr/bin REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(OUTPUT ${WEB_APP}/bv-font.ttf ${BREVANE_WEB_DIR}/bv-font-LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_APP} ${BREVANE_WEB_DIR}
                   COMMAND ${BREVANE_FONT_PYTHON} -I ${CMAKE_SOURCE_DIR}/tools/cellfont.py
                           ${BREVANE_SYSTEM_FONT} ${BREVANE_SYSTEM_FONT_COPYRIGHT}
                           ${WEB_APP}/bv-font.ttf ${BREVANE_WEB_DIR}/bv-font-LICENSE.txt
                   DEPENDS ${CMAKE_SOURCE_DIR}/tools/cellfont.py
                   COMMENT "Making the cell font bv-font.ttf"
                   VERBATIM)
file(GLOB SPRITE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/Sprites/*.sprite)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sprites.stamp
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_APP}/Resources/Sprites
                   COMMAND ${CMAKE_COMMAND} -E copy ${SPRITE_FILES} ${WEB_APP}/Resources/Sprites
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/sprites.stamp
                   DEPENDS ${SPRITE_FILES})
add_custom_command(OUTPUT ${BREVANE_WEB_DIR}/index.html
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html
                           ${BREVANE_WEB_DIR}/index.html
                   DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html)
add_custom_target(web_data DEPENDS ${WEB_APP}/bv-font.ttf ${CMAKE_BINARY_DIR}/sprites.stamp
                  ${BREVANE_WEB_DIR}/index.html)

# --- The program ------------------------------------------------------------

add_executable(brevane main.cpp web/WebSounds.cpp tools/GameSounds.cpp)
target_compile_options(brevane PRIVATE ${BREVANE_WARNINGS})
target_compile_definitions(brevane PRIVATE BREVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(brevane PRIVATE brevane_selftest brevane_game brevane_engine)
set(WEB_BROWSER ${CMAKE_SOURCE_DIR}/engine/browser)
target_link_options(brevane PRIVATE
    -fexceptions
    -sASYNCIFY
    # Deep enough for a save from inside an event handler.
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sMAX_WEBGL_VERSION=2
    -sENVIRONMENT=web
    -lopenal
    -lidbfs.js
    --js-library ${WEB_BROWSER}/library_browser.js
    --pre-js ${WEB_BROWSER}/pre.js
    --preload-file ${WEB_APP}@/app)
set_target_properties(brevane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BREVANE_WEB_DIR}
                      LINK_DEPENDS "${WEB_BROWSER}/library_browser.js;${WEB_BROWSER}/pre.js")
add_dependencies(brevane web_data)
