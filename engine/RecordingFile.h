#pragma once
#include <cstddef>
#include <string>

#include "engine/Recording.h"

namespace bv {

// The recording file: a header (format version, the game and the platform
// that made it, the first frame, the input state), then the frames, each a
// byte of flags and what they announce, then an end record and a CRC-32 of
// everything before it. Numbers are little-endian; counts and most numbers are
// LEB128 varints (signed ones zigzagged), which keeps a minute of play to a
// few kilobytes.

// The format version this engine writes and reads.
inline constexpr int RECORDING_FORMAT_VERSION = 1;
// What a reader accepts at most, so a hostile file cannot make it allocate
// without bound: the file, one text, one fact's bytes, a frame's events or
// facts.
inline constexpr std::size_t MAX_RECORDING_BYTES = 64u << 20;
inline constexpr std::size_t MAX_RECORDING_TEXT = 256;
inline constexpr std::size_t MAX_FACT_BYTES = 1u << 20;
inline constexpr std::size_t MAX_ITEMS_PER_FRAME = 1u << 16;

// The recording as the bytes of a recording file: a header, the frames, an
// end record and a checksum.
std::string encodeRecording(const Recording& recording);
// Reads a recording file's bytes, checking everything before anything is
// used: true, or false with the reason in `error` (a damaged, truncated or
// hostile file, another format version) and `recording` left as it was.
bool decodeRecording(const std::string& bytes, Recording& recording, std::string& error);
// Reads the recording file at `path` (a regular file of at most
// MAX_RECORDING_BYTES): as decodeRecording, the reason naming the file.
bool loadRecording(const std::string& path, Recording& recording, std::string& error);
// Writes the recording to `path` through a temporary file renamed into place,
// so a reader never sees half a recording: true, or false with the reason.
bool saveRecording(const std::string& path, const Recording& recording, std::string& error);

} // namespace bv
