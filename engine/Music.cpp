#include "engine/Music.h"

#include <utility>

#include "engine/DataFile.h"
#include "engine/FileLocations.h"
#include "engine/Platform.h"

namespace bv {

namespace {

// Music is streamed, not read into memory, so a long track is fine; an hour
// of CD-quality stereo WAV is 635 MB. A larger file is no track of a game.
constexpr std::uintmax_t MAX_MUSIC_FILE_BYTES = 1024ULL * 1024 * 1024;

} // namespace

Music::Music() : label("undefinedMusic") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
    music.reset();
    music = currentPlatform().makeMusic();
    // A track that failed to open stays in place and simply plays nothing.
    // The platform streams the file itself: what stands there is looked at
    // first, so a FIFO or a device never blocks it.
    const std::string path = FileLocations::getInstance().findDataFile(filename);
    std::string why;
    if (DataFile::inspect(path, MAX_MUSIC_FILE_BYTES, why) != DataFile::OPEN) {
        return -1;
    }
    return music->load(path) ? 0 : -1;
}

void Music::setLabel(std::string newLabel) {
    label = std::move(newLabel);
}
std::string Music::getLabel() const {
    return label;
}

void Music::play(bool loop) {
    if (music) {
        music->play(loop);
    }
}

void Music::stop() {
    if (music) {
        music->stop();
    }
}

void Music::pause() {
    if (music) {
        music->pause();
    }
}

PlatformSound* Music::getPlatformMusic() const {
    return music.get();
}

} // namespace bv
