# The game installed like any desktop game, beside the engine's package:
#   bin/brevane                                   the game
#   share/games/brevane/                          its data: Resources/ (sprites,
#                                                 sounds); the cell font and its
#                                                 licence come with the engine's rules
#   share/applications/org.brevane.Brevane.desktop
#   share/icons/hicolor/<N>x<N>/apps/org.brevane.Brevane.png   (16 to 256)
#   share/icons/hicolor/scalable/apps/org.brevane.Brevane.svg
#   share/metainfo/org.brevane.Brevane.metainfo.xml
#   share/man/man6/brevane.6.gz
#   share/doc/brevane/copyright, changelog.gz     (cmake/Packages.cmake)
# All in the component "game". Installed, the game finds its data through
# bv::FileLocations (share/games/brevane/ beside its bin/ folder, wherever the
# prefix) and keeps the player's files in the XDG folders.
# Included by the top-level CMakeLists.txt after cmake/Packages.cmake, whose
# helpers it uses.

set(BREVANE_APP_ID org.brevane.Brevane)
set(BREVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

# rsvg-convert was found for the run folder's icon (cmake/Game.cmake).
# The icon: drawn by hand as an SVG, rendered to each PNG size at build time.
set(ICON_SVG ${PACKAGING_SOURCE_DIR}/${BREVANE_APP_ID}.svg)
set(ICON_PNGS "")
foreach(size ${BREVANE_ICON_SIZES})
    set(png ${PACKAGING_BINARY_DIR}/icons/${size}x${size}/${BREVANE_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_BINARY_DIR}/icons/${size}x${size}
                       COMMAND ${BREVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ICON_SVG}
                       DEPENDS ${ICON_SVG}
                       VERBATIM)
    list(APPEND ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT game)
endforeach()

brevane_gzip(${PACKAGING_SOURCE_DIR}/brevane.6 ${PACKAGING_BINARY_DIR}/man/brevane.6.gz)
add_custom_target(game_install_files ALL
                  DEPENDS ${ICON_PNGS} ${PACKAGING_BINARY_DIR}/man/brevane.6.gz)
brevane_package_docs(game brevane ${RUN_DIR}/bv-font-LICENSE.txt)
add_dependencies(brevane_docs run_folder)

install(TARGETS brevane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${RUN_DIR}/Resources DESTINATION ${BREVANE_INSTALL_DATADIR} COMPONENT game)
install(FILES ${PACKAGING_SOURCE_DIR}/${BREVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
# The AppStream metadata names the project's page, where the screenshots
# it shows are (docs/title.png and docs/forest.png, made by
# scripts/test-window.sh --update-screenshots). The project has no public
# page yet: the default is a placeholder to set when it has.
set(BREVANE_PAGE_URL "https://brevane.example" CACHE STRING
    "The project's public page, where its README and docs/ are published")
configure_file(${PACKAGING_SOURCE_DIR}/${BREVANE_APP_ID}.metainfo.xml.in
               ${PACKAGING_BINARY_DIR}/${BREVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PACKAGING_BINARY_DIR}/${BREVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${PACKAGING_BINARY_DIR}/man/brevane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT game)
