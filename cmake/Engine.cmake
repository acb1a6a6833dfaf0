# The engine library (namespace bv), the cell font and the installed package:
# everything a game programmer needs, and all an engine-only build makes.

# The engine's core (engine/*.cpp) knows no platform. Each platform is a
# folder of engine/ with a platform.cmake beside its sources, which finds
# what the platform needs and, when it is all there, adds the platform with
# brevane_add_platform() below; a build holds every platform whose
# dependencies it found. The build's own platform, the one a program starts
# on unless it chooses another, is the first of this list that it holds.
set(BREVANE_PLATFORM_FOLDERS desktop browser terminal headless template)

if(NOT EMSCRIPTEN)
    find_package(Threads REQUIRED)
endif()
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.cpp)
add_library(brevane_engine STATIC ${ENGINE_SOURCES})
# The core's files compile to one unit, in half the time: names in their
# unnamed namespaces must differ across the core. A platform's files compile
# one by one: its system headers may define what another file of it names
# (ncurses' term.h defines `columns` and `lines`).
set_target_properties(brevane_engine PROPERTIES UNITY_BUILD ON)
# Includes are written from the repository root; the installed package has
# its own include root (see below).
target_include_directories(brevane_engine PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_compile_options(brevane_engine PRIVATE ${BREVANE_WARNINGS})
if(NOT EMSCRIPTEN)
    target_link_libraries(brevane_engine PUBLIC Threads::Threads)
endif()

# brevane_add_platform(NAME name REGISTER function
#                      [LIBRARIES library...] [DEFINITIONS definition...]
#                      [PACKAGE_DEPENDENCIES cmake-line...] [DEBIAN_DEPENDS package...]
#                      [PUBLIC_HEADERS])
# Adds the platform of the calling platform.cmake's folder to the engine:
# every .cpp of the folder, the libraries it links (public: the engine is a
# static library, so a game links them too) and the definitions its public
# headers need. `function` is the folder's `void bv::function()`, which
# registers the platform by `name` (bv::registerPlatform); the build calls
# it before the engine first looks a platform up. PACKAGE_DEPENDENCIES are
# the lines the installed CMake package needs to find those libraries again
# (find_dependency(...)), DEBIAN_DEPENDS what the development package
# depends on for them, and PUBLIC_HEADERS installs the folder's headers
# with the core's.
function(brevane_add_platform)
    cmake_parse_arguments(PARSE_ARGV 0 arg "PUBLIC_HEADERS" "NAME;REGISTER"
                          "LIBRARIES;DEFINITIONS;PACKAGE_DEPENDENCIES;DEBIAN_DEPENDS")
    if(NOT arg_NAME OR NOT arg_REGISTER)
        message(FATAL_ERROR "brevane_add_platform: NAME and REGISTER are needed")
    endif()
    set(folder ${CMAKE_CURRENT_LIST_DIR})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    target_sources(brevane_engine PRIVATE ${sources})
    set_source_files_properties(${sources} TARGET_DIRECTORY brevane_engine
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(arg_LIBRARIES)
        target_link_libraries(brevane_engine PUBLIC ${arg_LIBRARIES})
    endif()
    if(arg_DEFINITIONS)
        target_compile_definitions(brevane_engine PUBLIC ${arg_DEFINITIONS})
    endif()
    if(arg_PUBLIC_HEADERS)
        file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
        set_property(GLOBAL APPEND PROPERTY BREVANE_PLATFORM_HEADERS ${headers})
    endif()
    set_property(GLOBAL APPEND PROPERTY BREVANE_PLATFORMS ${arg_NAME})
    set_property(GLOBAL APPEND PROPERTY BREVANE_PLATFORM_REGISTRATIONS ${arg_REGISTER})
    set_property(GLOBAL APPEND PROPERTY BREVANE_PLATFORM_PACKAGE_DEPENDENCIES
                 ${arg_PACKAGE_DEPENDENCIES})
    set_property(GLOBAL APPEND PROPERTY BREVANE_PLATFORM_DEBIAN_DEPENDS ${arg_DEBIAN_DEPENDS})
    message(STATUS "Engine platform: ${arg_NAME}")
endfunction()

foreach(folder ${BREVANE_PLATFORM_FOLDERS})
    include(${PROJECT_SOURCE_DIR}/engine/${folder}/platform.cmake)
endforeach()
get_property(BREVANE_PLATFORMS GLOBAL PROPERTY BREVANE_PLATFORMS)

# The build's list of platforms: a function that calls each folder's
# register function, in the order of the folders.
get_property(registrations GLOBAL PROPERTY BREVANE_PLATFORM_REGISTRATIONS)
set(platform_list "// Made by cmake/Engine.cmake: the platforms this build holds.\n")
string(APPEND platform_list "namespace bv {\n\n")
foreach(register ${registrations})
    string(APPEND platform_list "void ${register}();\n")
endforeach()
string(APPEND platform_list "\nvoid registerPlatformsOfThisBuild() {\n")
foreach(register ${registrations})
    string(APPEND platform_list "    ${register}();\n")
endforeach()
string(APPEND platform_list "}\n\n} // namespace bv\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/PlatformsOfThisBuild.cpp
     CONTENT "${platform_list}")
target_sources(brevane_engine PRIVATE ${CMAKE_BINARY_DIR}/generated/PlatformsOfThisBuild.cpp)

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
# target brevane::engine and brevane_add_run_folder()), the cell font in
# P/share/games/brevane/, and the guide and the example games in
# P/share/doc/libbrevane-dev/ (docs/engine.md and examples/).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BREVANE_PACKAGE_VERSION ${PROJECT_VERSION})
set(BREVANE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/brevane)
# Installed data goes to share/games/, as Debian keeps games' data, and so
# apart from the player's own files in ~/.local/share/brevane/ even when the
# prefix is ~/.local (bv::FileLocations looks there).
set(BREVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/brevane)
set(BREVANE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/libbrevane-dev)

add_library(brevane::engine ALIAS brevane_engine)
set_target_properties(brevane_engine PROPERTIES EXPORT_NAME engine)
# The public headers: the core's and those of the platforms that give theirs
# (headless: a game's tests drive it); the others stay inside the library.
get_property(platform_headers GLOBAL PROPERTY BREVANE_PLATFORM_HEADERS)
file(GLOB ENGINE_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h)
list(APPEND ENGINE_HEADERS ${platform_headers})
target_sources(brevane_engine PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
               FILES ${ENGINE_HEADERS})

# The engine's files make the development package (component dev).
install(TARGETS brevane_engine EXPORT brevaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brevane COMPONENT dev)
install(EXPORT brevaneTargets NAMESPACE brevane:: DESTINATION ${BREVANE_INSTALL_CMAKEDIR}
        COMPONENT dev)
# What the installed package must find again for the platforms' libraries.
get_property(package_dependencies GLOBAL PROPERTY BREVANE_PLATFORM_PACKAGE_DEPENDENCIES)
list(JOIN package_dependencies "\n" BREVANE_PLATFORM_PACKAGE_DEPENDENCIES)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/brevaneConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/brevaneConfig.cmake
                              INSTALL_DESTINATION ${BREVANE_INSTALL_CMAKEDIR}
                              PATH_VARS BREVANE_INSTALL_DATADIR BREVANE_INSTALL_DOCDIR)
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

# The guide and the example games travel with the package, in the folders
# they have here so that the links between them hold: docs/engine.md and
# examples/, which builds on its own against the installed engine.
install(FILES ${PROJECT_SOURCE_DIR}/docs/engine.md DESTINATION ${BREVANE_INSTALL_DOCDIR}/docs
        COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${BREVANE_INSTALL_DOCDIR}
        COMPONENT dev)
