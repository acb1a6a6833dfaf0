// Feeds arbitrary bytes to the recording reader, the way a recording file a
// player was sent reaches `brevane --replay`: it must refuse what it cannot
// use with a reason, never crash, hang or allocate without bound, and what it
// reads must write out as a file it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Recording.h"
#include "engine/RecordingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bv::Recording recording;
    std::string error;
    if (!bv::decodeRecording(bytes, recording, error)) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    // What the reader took, the writer writes as a file that reads back the
    // same (the input itself may spell numbers longer than the writer does).
    const std::string written = bv::encodeRecording(recording);
    bv::Recording again;
    if (!bv::decodeRecording(written, again, error) || bv::encodeRecording(again) != written) {
        std::abort();
    }
    return 0;
}
