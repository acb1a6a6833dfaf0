# The browser: the page's canvas with WebGL, the page's input, OpenAL through
# Web Audio and IndexedDB for the files, built with emscripten. Only the
# browser build holds it; cmake/Web.cmake links the page's scripts beside
# this folder into the program.
if(NOT EMSCRIPTEN)
    return()
endif()
brevane_add_platform(NAME browser REGISTER registerBrowserPlatform)
