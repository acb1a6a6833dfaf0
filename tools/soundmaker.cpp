// Writes the game's sound effects and music as WAV files (tools/GameSounds.h).
//
//     soundmaker <outdir>
#include <cstdio>

#include "tools/GameSounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundmaker <outdir>\n");
        return 2;
    }
    return writeGameSounds(argv[1]) ? 0 : 1;
}
