// The browser build's sounds: the page makes them when the program has
// loaded, before main, with the game's own sound maker, into the program's
// folder where the game looks for its data. A few kilobytes of code instead
// of 3.4 MB of WAV files to download.
#include <emscripten.h>
#include <string>
#include <sys/stat.h>

#include "engine/FileLocations.h"
#include "tools/GameSounds.h"

extern "C" EMSCRIPTEN_KEEPALIVE int brevaneMakeSounds() {
    const std::string resources =
        bv::FileLocations::getInstance().getExecutableFolder() + "Resources";
    ::mkdir(resources.c_str(), 0755);
    ::mkdir((resources + "/Sounds").c_str(), 0755);
    return writeGameSounds(resources + "/Sounds") ? 0 : -1;
}
