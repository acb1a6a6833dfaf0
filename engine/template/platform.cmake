# The template: a platform with every function stubbed and a line on what it
# must do, the start of a new platform. It shows nothing, reads no input and
# plays no sound, needs no library, and every build holds it (the tests run
# the engine on it).
#
# A new platform is a copy of this folder (engine/<name>/, with the classes
# renamed) and its name in BREVANE_PLATFORM_FOLDERS (cmake/Engine.cmake).
# Here it finds what it needs and returns when something is missing, so a
# build without it simply has no such platform:
#     find_package(PkgConfig QUIET)
#     if(PkgConfig_FOUND)
#         pkg_check_modules(SOMELIB QUIET somelib)
#     endif()
#     if(NOT SOMELIB_FOUND)
#         message(STATUS "No somelib (libsomelib-dev): no <name> platform")
#         return()
#     endif()
# and then adds itself, with LIBRARIES ${SOMELIB_LINK_LIBRARIES}, the
# PACKAGE_DEPENDENCIES and DEBIAN_DEPENDS that find the library again for a
# game built on the installed engine (see brevane_add_platform). The Debian
# packages it is built with go in the folder's debian-packages file, one a
# line, and those only its tests need with the word "test" after them;
# scripts/setup.sh installs them.
brevane_add_platform(NAME template REGISTER registerTemplatePlatform)
