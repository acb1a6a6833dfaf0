# The engine library (namespace bv), the cell font and the installed package:
# everything a game programmer needs, and all an engine-only build makes.

# The engine's core knows no platform; each platform is a folder of its own,
# and the build chooses the folders: the desktop build holds the desktop
# (SFML) and the headless platform, the browser build the browser and the
# headless platform.
if(EMSCRIPTEN)
    set(ENGINE_PLATFORM_FOLDER browser)
else()
    set(ENGINE_PLATFORM_FOLDER desktop)
    find_package(SFML 2.5 COMPONENTS graphics window system audio REQUIRED)
    find_package(Threads REQUIRED)
endif()
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.cpp
     ${PROJECT_SOURCE_DIR}/engine/headless/*.cpp
     ${PROJECT_SOURCE_DIR}/engine/${ENGINE_PLATFORM_FOLDER}/*.cpp)
add_library(brevane_engine STATIC ${ENGINE_SOURCES})
# Compiled a few files to one unit, in half the time: names in the files'
# unnamed namespaces must differ across the engine.
set_target_properties(brevane_engine PROPERTIES UNITY_BUILD ON)
# Includes are written from the repository root; the installed package has
# its own include root (see below).
target_include_directories(brevane_engine PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_compile_options(brevane_engine PRIVATE ${BREVANE_WARNINGS})
if(NOT EMSCRIPTEN)
    # The headers that name SFML's key codes declare them only where the
    # desktop platform is built.
    target_compile_definitions(brevane_engine PUBLIC BREVANE_DESKTOP_PLATFORM=1)
    target_link_libraries(brevane_engine PUBLIC sfml-graphics sfml-window sfml-system sfml-audio
                          Threads::Threads)
endif()

# --- The cell font ----------------------------------------------------------

# The cell font is made from the system's DejaVu Sans Mono by tools/cellfont.py,
# which condenses and raises the glyphs to fit the display's cell and checks
# that they do, at the picture's glyph size and at every glyph size the
# desktop draws windows of other sizes with; its licence text goes beside it.
# The tool needs Debian's font tools, which are installed for the system's own
# Python (not one that may come first on PATH). It lands in the run folder,
# where the game reads it.
# (The system's own files, also when a cross build such as the browser's
# looks for its libraries elsewhere.)
find_file(BREVANE_SYSTEM_FONT DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(BREVANE_SYSTEM_FONT_COPYRIGHT copyright PATHS /usr/share/doc/fonts-dejavu-core
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(BREVANE_FONT_PYTHON python3 PATHS /usr/bin REQUIRED NO_DEFAULT_PATH
             NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${BREVANE_FONT_PYTHON} -I -c "import fontTools.subset"
                RESULT_VARIABLE font_tools_missing OUTPUT_QUIET ERROR_QUIET)
if(font_tools_missing)
    message(FATAL_ERROR "${BREVANE_FONT_PYTHON} cannot import fontTools, which makes the cell "
                        "font: install Debian's python3-fonttools (scripts/setup.sh does)")
endif()
set(BREVANE_FONT_FILE ${RUN_DIR}/bv-font.ttf)
set(BREVANE_FONT_LICENSE_FILE ${RUN_DIR}/bv-font-LICENSE.txt)
add_custom_command(OUTPUT ${BREVANE_FONT_FILE} ${BREVANE_FONT_LICENSE_FILE}
                   COMMAND ${BREVANE_FONT_PYTHON} -I ${PROJECT_SOURCE_DIR}/tools/cellfont.py
                           ${BREVANE_SYSTEM_FONT} ${BREVANE_SYSTEM_FONT_COPYRIGHT}
                           ${BREVANE_FONT_FILE} ${BREVANE_FONT_LICENSE_FILE}
                           --screen-sizes ${PROJECT_SOURCE_DIR}/engine/desktop/ScreenFrame.cpp
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/cellfont.py ${BREVANE_SYSTEM_FONT}
                           ${BREVANE_SYSTEM_FONT_COPYRIGHT}
                           ${PROJECT_SOURCE_DIR}/engine/desktop/ScreenFrame.cpp
                   COMMENT "Making the cell font bv-font.ttf"
                   VERBATIM)
add_custom_target(brevane_cell_font ALL DEPENDS ${BREVANE_FONT_FILE} ${BREVANE_FONT_LICENSE_FILE})

# brevane_add_run_folder(), for the examples here as for games elsewhere.
include(${PROJECT_SOURCE_DIR}/cmake/BrevaneRunFolder.cmake)

# A page is not installed.
if(EMSCRIPTEN)
    return()
endif()

# --- Installed package ------------------------------------------------------

# `cmake --install build --prefix P` gives games outside this repository the
# engine: P/lib/libbrevane_engine.a, its headers under
# P/include/brevane/engine/ (a game writes #include "engine/GameManager.h"),
# the CMake package P/lib/cmake/brevane (find_package(brevane CONFIG), the
# target brevane::engine and brevane_add_run_folder()) and the cell font in
# P/share/brevane/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BREVANE_PACKAGE_VERSION ${PROJECT_VERSION})
set(BREVANE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/brevane)
set(BREVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/brevane)

add_library(brevane::engine ALIAS brevane_engine)
set_target_properties(brevane_engine PROPERTIES EXPORT_NAME engine)
# The public headers: the core's and the headless platform's (a game's tests
# drive it); the desktop platform's stay inside the library.
file(GLOB ENGINE_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h
     ${PROJECT_SOURCE_DIR}/engine/headless/*.h)
target_sources(brevane_engine PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
               FILES ${ENGINE_HEADERS})

# The engine's files make the development package (component dev).
install(TARGETS brevane_engine EXPORT brevaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brevane COMPONENT dev)
install(EXPORT brevaneTargets NAMESPACE brevane:: DESTINATION ${BREVANE_INSTALL_CMAKEDIR}
        COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/brevaneConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/brevaneConfig.cmake
                              INSTALL_DESTINATION ${BREVANE_INSTALL_CMAKEDIR}
                              PATH_VARS BREVANE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/brevaneConfigVersion.cmake
                                 VERSION ${BREVANE_PACKAGE_VERSION}
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/brevaneConfig.cmake
        ${CMAKE_BINARY_DIR}/package/brevaneConfigVersion.cmake
        ${PROJECT_SOURCE_DIR}/cmake/BrevaneRunFolder.cmake
        DESTINATION ${BREVANE_INSTALL_CMAKEDIR} COMPONENT dev)

# The cell font and its licence. The game reads them too, so where the game is
# built they go in the game's package, on which the engine's development
# package then depends.
if(BREVANE_WITH_GAME)
    set(font_component game)
else()
    set(font_component dev)
endif()
install(FILES ${BREVANE_FONT_FILE} ${BREVANE_FONT_LICENSE_FILE}
        DESTINATION ${BREVANE_INSTALL_DATADIR} COMPONENT ${font_component})
