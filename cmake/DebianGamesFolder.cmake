# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on what it installed for a package:
# in the Debian package the game goes to /usr/games, as Debian keeps its
# games (policy 11.11; lintian's package-section-games-but-contains-no-game).
# It finds its data all the same: /usr/games/../share/games/brevane/.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/game/usr)
if(EXISTS ${staged}/bin/brevane)
    file(MAKE_DIRECTORY ${staged}/games)
    file(RENAME ${staged}/bin/brevane ${staged}/games/brevane)
    file(GLOB left ${staged}/bin/*)
    if(NOT left)
        file(REMOVE_RECURSE ${staged}/bin)
    endif()
endif()
