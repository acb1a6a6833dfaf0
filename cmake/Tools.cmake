# The tools of tools/ that run the game's code: the map preview, the soak run
# and the high-score save stress. (The sound maker and the cell font maker
# belong to the run folder's build.)

add_executable(mappreview ${PROJECT_SOURCE_DIR}/tools/mappreview.cpp)
target_compile_options(mappreview PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(mappreview PRIVATE brevane_game brevane_engine)

# The soak run plays the real game for many maps with the self-test's
# frame and key routines: its main loop (soak.cpp), its hands and dice
# (SoakPlayer), the owl's steering (OwlSteering), the game's invariants it
# checks (GameInvariants) and the memory it measures (ProcessMemory).
add_executable(soak ${PROJECT_SOURCE_DIR}/tools/soak.cpp ${PROJECT_SOURCE_DIR}/tools/SoakPlayer.cpp
               ${PROJECT_SOURCE_DIR}/tools/OwlSteering.cpp ${PROJECT_SOURCE_DIR}/tools/GameInvariants.cpp
               ${PROJECT_SOURCE_DIR}/tools/ProcessMemory.cpp)
target_compile_options(soak PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(soak PRIVATE brevane_selftest brevane_game brevane_engine)
add_dependencies(soak run_folder)

add_executable(savestress ${PROJECT_SOURCE_DIR}/tools/savestress.cpp)
target_compile_options(savestress PRIVATE ${BREVANE_WARNINGS})
target_link_libraries(savestress PRIVATE brevane_game brevane_engine)
