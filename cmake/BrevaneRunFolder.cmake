# brevane_add_run_folder(<name> TARGETS <executable>...
#                        [DESTINATION <folder>]
#                        [FILES <file>...]
#                        [DIRECTORIES <folder>...])
#
# Assembles a game's run folder, the folder it is started from: the
# executables, the engine's cell font (bv-font.ttf, with its licence) and the
# files and folders the game reads, kept up to date by every build. <name> is
# a target that makes the folder; each executable is built into it and
# depends on it.
#
#   DESTINATION  the run folder; <current binary folder>/run when not given.
#   FILES        files copied into the folder under their own names.
#   DIRECTORIES  folders copied into it, under their own names, with all they
#                hold (a file added later is picked up at the next build).
#
# Relative paths are taken from the current source folder. For example, a
# game with its sprites in sprites/ and a level file:
#
#   brevane_add_run_folder(snake_run TARGETS snake
#                          FILES levels.txt DIRECTORIES sprites)
#
# The engine looks for its font in the working directory and then beside the
# executable, so the game starts from the run folder or from anywhere else.
function(brevane_add_run_folder name)
    cmake_parse_arguments(PARSE_ARGV 1 RUN "" "DESTINATION" "TARGETS;FILES;DIRECTORIES")
    if(NOT RUN_TARGETS)
        message(FATAL_ERROR "brevane_add_run_folder(${name}): no TARGETS given")
    endif()
    if(NOT RUN_DESTINATION)
        set(RUN_DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/run)
    endif()

    # Every file of the folder, by its path in the folder and its source.
    set(copies "")
    foreach(font ${BREVANE_FONT_FILE} ${BREVANE_FONT_LICENSE_FILE})
        get_filename_component(font_name ${font} NAME)
        list(APPEND copies "${font_name}|${font}")
    endforeach()
    foreach(file ${RUN_FILES})
        get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        get_filename_component(file_name ${file} NAME)
        list(APPEND copies "${file_name}|${source}")
    endforeach()
    foreach(folder ${RUN_DIRECTORIES})
        get_filename_component(source ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        get_filename_component(folder_name ${source} NAME)
        file(GLOB_RECURSE held CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
        foreach(file ${held})
            list(APPEND copies "${folder_name}/${file}|${source}/${file}")
        endforeach()
    endforeach()

    set(outputs "")
    foreach(copy ${copies})
        string(REPLACE "|" ";" parts "${copy}")
        list(GET parts 0 relative)
        list(GET parts 1 source)
        set(output ${RUN_DESTINATION}/${relative})
        # A file already in place (the font, when the folder is where the
        # build makes it) needs no copy.
        if(NOT output STREQUAL source)
            add_custom_command(OUTPUT ${output}
                               COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
                               DEPENDS ${source}
                               VERBATIM)
        endif()
        list(APPEND outputs ${output})
    endforeach()

    add_custom_target(${name} ALL DEPENDS ${outputs})
    # In the engine's own build the font is made by a target of its own.
    if(TARGET brevane_cell_font)
        add_dependencies(${name} brevane_cell_font)
    endif()
    foreach(target ${RUN_TARGETS})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RUN_DESTINATION})
        add_dependencies(${target} ${name})
    endforeach()
endfunction()
