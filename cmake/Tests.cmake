# The unit tests: one GoogleTest binary per folder of tests/.

find_package(GTest REQUIRED)
include(GoogleTest)

# Includes follow the layers: the engine sees nothing of the generator or the
# game, the generator nothing of the game, and no screen of the game another.
add_test(NAME IncludesFollowTheLayers
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P
                 ${PROJECT_SOURCE_DIR}/tests/check-layers.cmake)

# One test binary per folder under tests/ (tests/common holds shared fixtures).
# Each runs in its own scratch copy of the run folder, never in the source tree.
file(GLOB TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*)
foreach(dir ${TEST_DIRS})
    get_filename_component(suite ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR suite STREQUAL "common")
        continue()
    endif()
    # A folder named after a platform (tests/terminal) tests that platform,
    # and is built where the platform is.
    if(suite IN_LIST BREVANE_PLATFORM_FOLDERS AND NOT suite IN_LIST BREVANE_PLATFORMS)
        continue()
    endif()
    file(GLOB suite_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT suite_sources)
        continue()
    endif()
    set(target test_${suite})
    set(scratch ${CMAKE_BINARY_DIR}/scratch/${suite})
    add_executable(${target} ${suite_sources})
    target_compile_options(${target} PRIVATE ${BREVANE_WARNINGS})
    target_link_libraries(${target} PRIVATE brevane_game brevane_engine
                          GTest::gtest GTest::gtest_main)
    add_dependencies(${target} run_folder)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${scratch}
                       COMMAND ${CMAKE_COMMAND} -E copy_directory ${RUN_DIR}/Resources ${scratch}/Resources)
    # The font is copied whenever it is made again, even when the test binary is
    # not relinked, so the tests always see the font the game uses.
    add_custom_command(OUTPUT ${scratch}/bv-font.ttf
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${scratch}
                       COMMAND ${CMAKE_COMMAND} -E copy ${RUN_DIR}/bv-font.ttf ${scratch}/bv-font.ttf
                       DEPENDS ${RUN_DIR}/bv-font.ttf)
    add_custom_target(${target}_font DEPENDS ${scratch}/bv-font.ttf)
    add_dependencies(${target}_font run_folder)
    add_dependencies(${target} ${target}_font)
    if(suite STREQUAL "replay")
        # Recorded runs are played by the made-up player.
        target_link_libraries(${target} PRIVATE brevane_play)
    endif()
    if(suite STREQUAL "presentation")
        # The window tests read the frame back and talk to the X server.
        find_package(OpenGL REQUIRED)
        find_package(X11 REQUIRED)
        target_link_libraries(${target} PRIVATE OpenGL::GL X11::X11 X11::Xfixes)
    endif()
    gtest_discover_tests(${target} WORKING_DIRECTORY ${scratch} DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endforeach()
