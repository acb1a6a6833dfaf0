# The browser build: the engine on its browser platform (engine/browser/), the
# map generator and the game, as a page of static files. scripts/web.sh
# configures it with emcmake (Debian's emscripten) and builds it.
#
# The page goes to BREVANE_WEB_DIR: index.html, brevane.js, brevane.wasm,
# brevane.data (the cell font and the sprites), the font's licence, and the
# page's icons and web app manifest (so a phone can put it on its home
# screen). There
# are no tests, tools or benchmarks here, and no SFML: the desktop platform
# is not built.
#
# - C++ exceptions are on: ObjectList's out-of-range is part of the engine.
# - Asyncify lets the frame loop wait (and a save that must wait, wait for
#   the browser's storage) by handing control back to the browser and
#   resuming later, so the program runs from main as on the desktop
#   (engine/browser/BrowserPlatform.h).
# - No threads: the map builder plans on the frame thread.
# - The sounds are made in the page at start-up by the game's own sound
#   maker (web/WebSounds.cpp), not downloaded.
set(BREVANE_WEB_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser build puts the page")

# --- The page's data: the cell font and the sprites, preloaded into /app ---

# The engine's build makes the cell font in the run folder, which is the
# page's preloaded data; its licence is served beside the page.
set(WEB_APP ${RUN_DIR})
add_custom_command(OUTPUT ${BREVANE_WEB_DIR}/bv-font-LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${BREVANE_FONT_LICENSE_FILE}
                           ${BREVANE_WEB_DIR}/bv-font-LICENSE.txt
                   DEPENDS ${BREVANE_FONT_LICENSE_FILE})
file(GLOB SPRITE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Resources/Sprites/*.sprite)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sprites.stamp
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_APP}/Resources/Sprites
                   COMMAND ${CMAKE_COMMAND} -E copy ${SPRITE_FILES} ${WEB_APP}/Resources/Sprites
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/sprites.stamp
                   DEPENDS ${SPRITE_FILES})
set(WEB_PAGE_FILES "")
foreach(page index.html manifest.webmanifest)
    add_custom_command(OUTPUT ${BREVANE_WEB_DIR}/${page}
                       COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${page}
                               ${BREVANE_WEB_DIR}/${page}
                       DEPENDS ${PROJECT_SOURCE_DIR}/web/${page})
    list(APPEND WEB_PAGE_FILES ${BREVANE_WEB_DIR}/${page})
endforeach()

# The page's icon, the owl of packaging/ (an SVG drawn by hand): itself for
# the browsers that show an SVG, and drawn at the sizes of a tab (32), a
# phone's home screen (180, 192) and a splash screen (512).
find_program(BREVANE_RSVG_CONVERT rsvg-convert)
if(NOT BREVANE_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert, which draws the page's icon, is missing: "
                        "install Debian's librsvg2-bin (scripts/setup.sh does)")
endif()
set(WEB_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/org.brevane.Brevane.svg)
add_custom_command(OUTPUT ${BREVANE_WEB_DIR}/icon.svg
                   COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICON_SVG} ${BREVANE_WEB_DIR}/icon.svg
                   DEPENDS ${WEB_ICON_SVG})
list(APPEND WEB_PAGE_FILES ${BREVANE_WEB_DIR}/icon.svg)
foreach(size 32 180 192 512)
    set(png ${BREVANE_WEB_DIR}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${BREVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                               ${WEB_ICON_SVG}
                       DEPENDS ${WEB_ICON_SVG}
                       VERBATIM)
    list(APPEND WEB_PAGE_FILES ${png})
endforeach()
add_custom_target(web_data DEPENDS ${BREVANE_FONT_FILE} ${BREVANE_WEB_DIR}/bv-font-LICENSE.txt
                  ${CMAKE_BINARY_DIR}/sprites.stamp ${WEB_PAGE_FILES})

# --- The program ------------------------------------------------------------

add_executable(brevane ${PROJECT_SOURCE_DIR}/main.cpp ${PROJECT_SOURCE_DIR}/web/WebSounds.cpp
               ${PROJECT_SOURCE_DIR}/tools/GameSounds.cpp)
target_compile_options(brevane PRIVATE ${BREVANE_WARNINGS})
target_compile_definitions(brevane PRIVATE BREVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(brevane PRIVATE brevane_selftest brevane_game brevane_engine)
set(WEB_BROWSER ${PROJECT_SOURCE_DIR}/engine/browser)
target_link_options(brevane PRIVATE
    -fexceptions
    -sASYNCIFY
    # Deep enough for a save that waits for the storage from inside an event
    # handler.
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
