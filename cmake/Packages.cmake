# Packages made by `cpack` from the install rules, one per component:
#   dev   libbrevane-dev: the engine's library, headers and CMake package
#   game  brevane: the game, its data, desktop entry, icons, metadata and
#         man page (cmake/GameInstall.cmake; the cell font too, when built)
# as Debian packages (dependencies from dpkg-shlibdeps' scan of the game)
# and .tar.gz archives that unpack and run anywhere.
# Also the helpers both components' install rules use for the files Debian
# asks of every package (share/doc/<package>/copyright and changelog.gz).
# Included by the top-level CMakeLists.txt after the engine's install rules
# and before the game's.

set(BREVANE_CONTACT "The brevane developers <maintainers@users.noreply.c-seed-9f3652c1.example>")
set(PACKAGING_SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)
find_program(BREVANE_GZIP gzip REQUIRED)

# brevane_gzip(SOURCE OUTPUT): gzip -9n, with no name or time stamp inside,
# so the same file always gives the same bytes. OUTPUT is made in a folder
# other than SOURCE's (gzip replaces the copy it packs).
function(brevane_gzip source output)
    get_filename_component(name ${source} NAME)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
                       COMMAND ${BREVANE_GZIP} -9nf ${folder}/${name}
                       DEPENDS ${source}
                       VERBATIM)
endfunction()

configure_file(${PACKAGING_SOURCE_DIR}/changelog.in ${PACKAGING_BINARY_DIR}/changelog @ONLY)
brevane_gzip(${PACKAGING_BINARY_DIR}/changelog ${PACKAGING_BINARY_DIR}/doc/changelog.gz)

# brevane_package_docs(COMPONENT PACKAGE [FONT_LICENSE]): the package's
# copyright file (the project's licence, and the font's when given) and the
# changelog, installed in share/doc/PACKAGE/.
function(brevane_package_docs component package)
    set(copyright ${PACKAGING_BINARY_DIR}/${package}/copyright)
    set(script ${CMAKE_SOURCE_DIR}/cmake/DebianCopyright.cmake)
    set(font_args "")
    set(font_depends "")
    if(ARGC GREATER 2)
        set(font_args -DFONT_LICENSE=${ARGV2} -DDATADIR=usr/${BREVANE_INSTALL_DATADIR})
        set(font_depends ${ARGV2})
    endif()
    add_custom_command(OUTPUT ${copyright}
                       COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE ${font_args}
                               -DCONTACT=${BREVANE_CONTACT} -DOUTPUT=${copyright} -P ${script}
                       DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${script} ${font_depends}
                       VERBATIM)
    add_custom_target(${package}_docs ALL DEPENDS ${copyright} ${PACKAGING_BINARY_DIR}/doc/changelog.gz)
    install(FILES ${copyright} ${PACKAGING_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

brevane_package_docs(dev libbrevane-dev)

# --- CPack --------------------------------------------------------------------

set(CPACK_PACKAGE_NAME brevane)
set(CPACK_PACKAGE_VENDOR "The brevane developers")
set(CPACK_PACKAGE_CONTACT ${BREVANE_CONTACT})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)

set(CPACK_COMPONENTS_ALL dev)
if(TARGET brevane)
    list(PREPEND CPACK_COMPONENTS_ALL game)
endif()
set(CPACK_COMPONENT_GAME_DISPLAY_NAME "brevane")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "arcade game: an owl on forests made anew for every level
The owl can only hop forward one tile or turn on the spot. Collect the
seeds, keep clear of the trees and the poisonous bugs, and take the exit to
the next level, where there are more bugs and they move faster. The best ten
runs are kept in a high-score table.
.
The game is played in a window of character cells, on a small text-mode
game engine of its own.")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "brevane engine development files")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "text-mode game engine of the game brevane (development files)
A small engine for games in a window of character cells: managers for the
world, events, input, timers, cameras, sprites, sound and music, drawn with
SFML. This package holds its static library, headers and CMake package
(find_package(brevane) gives the target brevane::engine); the cell font
comes with the game's package, brevane.")

# Debian packages: brevane_1.0.0_amd64.deb and libbrevane-dev_1.0.0_amd64.deb.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME brevane)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianGamesFolder.cmake)
# The game's dependencies (SFML 2.5 and what it needs) come from the
# libraries it links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libbrevane-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The engine links its platforms' libraries (and its headers include the
# desktop's SFML), each platform naming the package it needs; its CMake
# package hands games the cell font from the game's package.
get_property(dev_depends GLOBAL PROPERTY BREVANE_PLATFORM_DEBIAN_DEPENDS)
if(TARGET brevane)
    list(APPEND dev_depends "brevane (= ${PROJECT_VERSION})")
endif()
list(JOIN dev_depends ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)

# Archives for other systems: one per package, each unpacking into a folder
# of its own (bin/, share/ ...) that runs from wherever it is put.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_GAME_FILE_NAME brevane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_ARCHIVE_DEV_FILE_NAME libbrevane-dev-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_BREVANE_ARCHIVE_FOLDER brevane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/ArchiveLayout.cmake)

include(CPack)
