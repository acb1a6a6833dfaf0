# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): both .tar.gz
# archives unpack into one folder, brevane-<version>-linux-<arch>/, holding
# bin/, share/ and so on with no usr/ step, so the game runs as
# brevane-<version>-linux-<arch>/bin/brevane wherever it is unpacked, and
# the engine's development files unpacked beside it join the same folder.
# The Debian packages keep the /usr prefix.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_BREVANE_ARCHIVE_FOLDER})
endif()
