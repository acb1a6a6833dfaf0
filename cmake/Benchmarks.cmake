# The benchmarks of bench/ (Google Benchmark), built when it is installed.

find_package(benchmark QUIET)
if(benchmark_FOUND)
    file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${BENCH_SOURCES})
        get_filename_component(name ${src} NAME_WE)
        # The terminal benchmark plays on the terminal platform, where it is built.
        if(name STREQUAL "terminal_bench" AND NOT "terminal" IN_LIST BREVANE_PLATFORMS)
            continue()
        endif()
        add_executable(${name} ${src})
        target_compile_options(${name} PRIVATE ${BREVANE_WARNINGS})
        target_link_libraries(${name} PRIVATE brevane_game brevane_engine benchmark::benchmark)
        add_dependencies(${name} run_folder)
    endforeach()
    # The replay benchmark plays with the made-up player.
    target_link_libraries(replay_bench PRIVATE brevane_play)
    # The present benchmark times the frame's parts with glFinish, and compares
    # with libtcod's present when libtcod (libtcod-dev) is installed; neither
    # the game nor its tests need libtcod.
    find_package(OpenGL REQUIRED)
    target_link_libraries(present_bench PRIVATE OpenGL::GL)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(BENCH_LIBTCOD QUIET IMPORTED_TARGET libtcod sdl2)
    endif()
    if(BENCH_LIBTCOD_FOUND)
        target_compile_definitions(present_bench PRIVATE BREVANE_BENCH_LIBTCOD)
        target_link_libraries(present_bench PRIVATE PkgConfig::BENCH_LIBTCOD)
        message(STATUS "present_bench compares with libtcod ${BENCH_LIBTCOD_libtcod_VERSION}")
    endif()
endif()
