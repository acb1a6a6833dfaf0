# The unit tests: one GoogleTest binary per folder of tests/.

find_package(GTest REQUIRED)
include(GoogleTest)

# Includes follow the layers: the engine sees nothing of the generator or the
# game, the generator nothing of the game, and no screen of the game another.
add_test(NAME IncludesFollowTheLayers
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P
                 ${PROJECT_SOURCE_DIR}/tests/check-layers.cmake)

# Test code runs for moments and is most of the compiler's work. It is
# compiled unoptimised, in half the time, while the code it tests keeps the
# build's own level; under the address sanitizer it keeps the tree's level:
# unoptimised and instrumented, the tests that match lines with regular
# expressions would run for minutes.
if(NOT BREVANE_SANITIZE STREQUAL "address")
    set(TEST_OPTIMIZATION -O0)
endif()

# The tests' main: GoogleTest's, with a scratch folder of its own for every
# test (tests/common/ScratchFolder.h), so that ctest -j runs them side by side.
add_library(brevane_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp
            ${PROJECT_SOURCE_DIR}/tests/common/ScratchFolder.cpp)
target_compile_options(brevane_test_main PRIVATE ${BREVANE_WARNINGS} ${TEST_OPTIMIZATION})
target_include_directories(brevane_test_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(brevane_test_main PUBLIC GTest::gtest)

# The tests that open the real window, as GoogleTest filters by suite folder.
# They share the one X display (scripts/with-display.sh's Xvfb), where a
# window's focus, keys and full screen are the display's, so CTest runs them
# one at a time, beside all the others. Every other test runs with no display
# at all: a window test missing here fails at once instead of sharing it.
set(WINDOW_TESTS_builder "DesktopLifecycle.*")
set(WINDOW_TESTS_engine
    "WindowTest.*:ViewTest.*:DesktopGameManagerTest.*:GameManagerStartUp.*")
set(WINDOW_TESTS_presentation
    "CameraTest.*:CellShaderTest.*:DisplayTest.*:FullscreenTest.*:GlyphCellTest.*:InputTest.*:WindowPlacementTest.*")

# One test binary per folder under tests/ (tests/common holds shared fixtures).
# Each runs in a scratch copy of the run folder, never in the source tree, and
# each of its tests in a folder of its own below that.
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
    # A folder's test files are compiled together, a few to one unit: they
    # include the same heavy headers (GoogleTest's above all), and built so
    # they take half the time. Helpers in their unnamed namespaces therefore
    # need names of their own within the folder.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    target_compile_options(${target} PRIVATE ${BREVANE_WARNINGS} ${TEST_OPTIMIZATION})
    target_link_libraries(${target} PRIVATE brevane_game brevane_engine
                          brevane_test_main)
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
    set(discovery WORKING_DIRECTORY ${scratch} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    if(DEFINED WINDOW_TESTS_${suite})
        gtest_discover_tests(${target} ${discovery} TEST_FILTER "${WINDOW_TESTS_${suite}}"
                             PROPERTIES TIMEOUT 300 RESOURCE_LOCK display)
        set(others "-${WINDOW_TESTS_${suite}}")
    else()
        set(others "*")
    endif()
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "${others}"
                         PROPERTIES TIMEOUT 300 ENVIRONMENT_MODIFICATION DISPLAY=unset:)
endforeach()
