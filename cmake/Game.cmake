# The game: the map generator, the game's objects and screens, the self-test
# and the brevane program, with its run folder build/run/.

# The map generator needs only the engine: the game hands it the objects it
# builds maps of, so it could serve another game as it is.
file(GLOB MAPGEN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/mapgen/*.cpp)
add_library(brevane_mapgen STATIC ${MAPGEN_SOURCES})
target_compile_options(brevane_mapgen PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_mapgen PUBLIC brevane_engine)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp)
add_library(brevane_game STATIC ${GAME_SOURCES})
target_compile_options(brevane_game PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_game PUBLIC brevane_mapgen brevane_engine)
# Recordings carry the game's version.
target_compile_definitions(brevane_game PRIVATE BREVANE_VERSION="${PROJECT_VERSION}")

file(GLOB SELFTEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/selftest/*.cpp)
add_library(brevane_selftest STATIC ${SELFTEST_SOURCES})
# Compiled as one unit or a few, like the engine. (The game's and the map
# generator's files keep private helpers of the same name, one file each.)
set_target_properties(brevane_selftest PROPERTIES UNITY_BUILD ON)
target_compile_options(brevane_selftest PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_selftest PUBLIC brevane_game)

# The made-up player of recorded runs, which tests, the soak and the
# benchmarks play the game with.
add_library(brevane_play STATIC ${PROJECT_SOURCE_DIR}/tools/GeneratedPlayer.cpp)
target_compile_options(brevane_play PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane_play PUBLIC brevane_game)

# The browser build makes the program as a page (cmake/Web.cmake).
if(EMSCRIPTEN)
    return()
endif()

add_executable(brevane ${PROJECT_SOURCE_DIR}/main.cpp)
target_compile_options(brevane PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(brevane PRIVATE brevane_selftest brevane_game brevane_engine)
# "brevane --version" answers with the project's version.
target_compile_definitions(brevane PRIVATE BREVANE_VERSION="${PROJECT_VERSION}")
set_target_properties(brevane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUN_DIR})

# --- The run folder ---------------------------------------------------------

# The binary with every file it reads beside it: the cell font (made there by
# the engine's build), the sprites, written by hand, and the sounds, which
# tools/soundmaker synthesises.
file(GLOB SPRITE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Resources/Sprites/*.sprite)
set(RUN_SPRITES "")
foreach(sprite ${SPRITE_FILES})
    get_filename_component(name ${sprite} NAME)
    add_custom_command(OUTPUT ${RUN_DIR}/Resources/Sprites/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${sprite} ${RUN_DIR}/Resources/Sprites/${name}
                       DEPENDS ${sprite})
    list(APPEND RUN_SPRITES ${RUN_DIR}/Resources/Sprites/${name})
endforeach()

add_executable(soundmaker ${PROJECT_SOURCE_DIR}/tools/soundmaker.cpp
               ${PROJECT_SOURCE_DIR}/tools/GameSounds.cpp)
target_compile_options(soundmaker PRIVATE ${BREVANE_WARNINGS})
target_include_directories(soundmaker PRIVATE ${PROJECT_SOURCE_DIR})
set(RUN_SOUNDS "")
foreach(name move getseed nextlevel death outside)
    list(APPEND RUN_SOUNDS ${RUN_DIR}/Resources/Sounds/${name}.wav)
endforeach()
add_custom_command(OUTPUT ${RUN_SOUNDS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${RUN_DIR}/Resources/Sounds
                   COMMAND soundmaker ${RUN_DIR}/Resources/Sounds
                   DEPENDS soundmaker)

# The window's icon: the owl of packaging/ (an SVG drawn by hand), drawn at
# the size window managers show in their task switchers.
find_program(BREVANE_RSVG_CONVERT rsvg-convert)
if(NOT BREVANE_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert, which draws the game's icon, is missing: "
                        "install Debian's librsvg2-bin (scripts/setup.sh does)")
endif()
set(RUN_ICON ${RUN_DIR}/Resources/icon.png)
add_custom_command(OUTPUT ${RUN_ICON}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${RUN_DIR}/Resources
                   COMMAND ${BREVANE_RSVG_CONVERT} -w 128 -h 128 -o ${RUN_ICON}
                           ${PROJECT_SOURCE_DIR}/packaging/org.brevane.Brevane.svg
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/org.brevane.Brevane.svg
                   VERBATIM)

add_custom_target(run_folder ALL DEPENDS ${RUN_SPRITES} ${RUN_SOUNDS} ${RUN_ICON})
add_dependencies(run_folder brevane_cell_font)
add_dependencies(brevane run_folder)
