# Fails when code includes what its layer must not see: the engine stands
# alone, the map generator uses only the engine, and the game's three screens
# know nothing of each other (game/ScreenFlow decides which follows which).
#   cmake -DSOURCE_DIR=<repository> -P tests/check-layers.cmake

# check(<files glob> <forbidden include prefixes...>)
set(failures "")
function(check pattern)
    file(GLOB sources ${SOURCE_DIR}/${pattern})
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            foreach(forbidden ${ARGN})
                if(line MATCHES "\"${forbidden}")
                    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
                    list(APPEND failures "${name}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

check("engine/*" "game/" "mapgen/" "selftest/")
check("mapgen/*" "game/" "selftest/")
check("game/TitleScreen.*" "game/Hero.h" "game/GameOver.h")
check("game/Hero.*" "game/TitleScreen.h" "game/GameOver.h")
check("game/GameOver.*" "game/TitleScreen.h" "game/Hero.h")

if(failures)
    list(JOIN failures "\n  " listed)
    message(FATAL_ERROR "includes across layers or between screens:\n  ${listed}")
endif()
message(STATUS "the engine, the generator and the screens include only what they may")
