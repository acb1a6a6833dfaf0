# Debian's hardening flags, as dpkg-buildflags gives them to every package
# with all hardening features on (DEB_BUILD_MAINT_OPTIONS=hardening=+all):
# stack protector, format-string checks, _FORTIFY_SOURCE, and a read-only,
# bound-at-load relocation table (relro, now). The build type keeps its own
# optimisation and debug flags, and debug paths stay as they are. Used for
# every target, so the packages hold hardened binaries; left out of the
# sanitizer, fuzzing and browser builds, whose instrumentation they would
# get in the way of. BREVANE_HARDENING=OFF turns them off.
# Included by the top-level CMakeLists.txt before any target.

find_program(BREVANE_DPKG_BUILDFLAGS dpkg-buildflags)
set(hardening_default OFF)
if(BREVANE_DPKG_BUILDFLAGS AND NOT EMSCRIPTEN AND NOT BREVANE_FUZZ AND BREVANE_SANITIZE STREQUAL "")
    set(hardening_default ON)
endif()
option(BREVANE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ${hardening_default})
if(NOT BREVANE_HARDENING)
    return()
endif()
if(NOT BREVANE_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "BREVANE_HARDENING needs dpkg-buildflags: install Debian's dpkg-dev "
                        "(scripts/setup.sh does), or configure with -DBREVANE_HARDENING=OFF")
endif()

# buildflags(KIND OUT): dpkg-buildflags' flags of one kind, as a list,
# without those the build type sets (-g, -O...) or that rewrite paths.
function(buildflags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${BREVANE_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

buildflags(CPPFLAGS hardening_cppflags)
buildflags(CXXFLAGS hardening_cxxflags)
buildflags(LDFLAGS hardening_ldflags)
add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
add_link_options(${hardening_ldflags})
list(JOIN hardening_cppflags " " cppflags)
list(JOIN hardening_cxxflags " " cxxflags)
list(JOIN hardening_ldflags " " ldflags)
message(STATUS "Debian's hardening flags: ${cppflags} ${cxxflags} ${ldflags}")
