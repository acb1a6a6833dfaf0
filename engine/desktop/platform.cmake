# The desktop: a window, the keyboard, the mouse and sound through SFML 2.5
# (Debian's libsfml-dev). It is the native build's own platform, and the
# game's tests, tools and benchmarks use its window, so a native build
# without SFML stops here with CMake's message.
if(EMSCRIPTEN)
    return()
endif()
find_package(SFML 2.5 COMPONENTS graphics window system audio REQUIRED)
brevane_add_platform(
    NAME desktop
    REGISTER registerDesktopPlatform
    LIBRARIES sfml-graphics sfml-window sfml-system sfml-audio
    # The core's headers name SFML's key codes and window where it is built.
    DEFINITIONS BREVANE_DESKTOP_PLATFORM=1
    PACKAGE_DEPENDENCIES "find_dependency(SFML 2.5 COMPONENTS graphics window system audio)"
    DEBIAN_DEPENDS "libsfml-dev (>= 2.5)" libx11-dev)
# The desktop asks the X display itself what SFML does not tell: whether the
# window is maximised (X11WindowState.h). As a linker flag, so a game linking
# the installed static library needs only Xlib's development files
# (libx11-dev), and because SFML's own CMake package defines an empty target
# named X11.
target_link_libraries(brevane_engine PRIVATE -lX11)
