# The terminal: the game in the terminal it is started in, with no display,
# drawn and read through ncurses' terminfo (Debian's libncurses-dev). A
# build without ncurses simply has no terminal platform.
if(EMSCRIPTEN)
    return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(BREVANE_NCURSES QUIET ncursesw)
endif()
if(NOT BREVANE_NCURSES_FOUND)
    message(STATUS "No ncurses (libncurses-dev): no terminal platform")
    return()
endif()
brevane_add_platform(
    NAME terminal
    REGISTER registerTerminalPlatform
    # Whole paths, so the installed package links them with no pkg-config.
    LIBRARIES ${BREVANE_NCURSES_LINK_LIBRARIES}
    DEBIAN_DEPENDS libncurses-dev)
