/*
 * Checks that a recording comes back unchanged from encoding, decoding, saving and loading, and
 * that cut, altered or foreign bytes are refused with a reason. Most tests start from one sample
 * recording, encode it and then compare, shorten or damage the bytes. The hand-written cases
 * instead append a few bytes to a valid header, so that the decoder gets as far as the frames
 * before it meets the fault. The last test goes through real files in the working directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Recording.h"
#include "engine/RecordingFile.h"

namespace {

// A recording with a little of everything the format holds.
bv::Recording sample() {
    bv::Recording recording;
    recording.gameName = "brevane";
    recording.gameVersion = "1.0.0";
    recording.platformName = "desktop";
    recording.firstFrame = 1234;
    recording.start = bv::RecordingStart::IN_STEP;
    recording.input.keysDown = {23, 0};
    recording.input.pressedButtons = {0};
    recording.input.pressAges = {150000};
    for (int i = 0; i < 40; ++i) {
        bv::RecordedFrame frame;
        // After the first frame the times go round 33000, 33170 and 33340, so neighbouring frames
        // differ.
        frame.timeDelta = i == 0 ? 0 : 33000 + (i % 3) * 170;
        // True for frames 3, 10, 17, 24, 31 and 38. Frame 38 also meets the condition for facts
        // below, so events and facts occur together once.
        if (i % 7 == 3) {
            bv::PlatformEvent press;
            press.type = bv::PlatformEvent::KEY_PRESSED;
            press.key = bv::Keyboard::W;
            frame.events.push_back(press);
            bv::PlatformEvent move;
            move.type = bv::PlatformEvent::MOUSE_MOVED;
            move.x = 12.5f;
            move.y = -3.25f;
            frame.events.push_back(move);
            bv::PlatformEvent letGo;
            letGo.type = bv::PlatformEvent::KEY_RELEASED;
            letGo.key = bv::Keyboard::SPACE;
            frame.eventsBeforeStep.push_back(letGo);
        }
        if (i % 11 == 5) {
            bv::RecordedFact seed;
            seed.kind = bv::RecordedFact::NUMBER;
            seed.channel = 1;
            // The largest 32-bit number, to show that the top bit survives.
            seed.number = 4294967295u;
            frame.facts.push_back(seed);
            bv::RecordedFact table;
            table.kind = bv::RecordedFact::BYTES;
            table.channel = 10;
            // The length is given because the text holds a nul: 3 letters, the nul and 10 more
            // characters make 14. Without it the string would end after "row".
            table.bytes = std::string("row\0with a nul", 14);
            frame.facts.push_back(table);
            // Carries no bytes of its own and follows a fact with bytes on the same channel, 10.
            bv::RecordedFact same;
            same.kind = bv::RecordedFact::SAME_BYTES;
            same.channel = 10;
            frame.facts.push_back(same);
            bv::RecordedFact ready;
            ready.kind = bv::RecordedFact::HAPPENED;
            ready.channel = 1000;
            ready.number = 2;
            frame.facts.push_back(ready);
        }
        // Every tenth frame has a check: 9, 19, 29 and 39. The first number differs each time,
        // 1519 for frame 19, so a check given to the wrong frame would show.
        if (i % 10 == 9) {
            frame.hasCheck = true;
            frame.check = {1500u + static_cast<unsigned>(i), 0xDEADBEEFu, 0x12345678u};
        }
        recording.frames.push_back(frame);
    }
    recording.end = bv::RecordingEnd::IN_FRAME;
    recording.outcome = "seeds 3, levels 1, time 40.12";
    recording.finalCheck = {1500, 1, 2};
    return recording;
}

bool sameRecording(const bv::Recording& a, const bv::Recording& b) {
    // The encoding holds every field, so equal bytes mean equal recordings.
    return bv::encodeRecording(a) == bv::encodeRecording(b);
}

TEST(RecordingFile, EncodingAndDecodingGiveBackEveryField) {
    const bv::Recording original = sample();
    bv::Recording read;
    std::string error;
    ASSERT_TRUE(bv::decodeRecording(bv::encodeRecording(original), read, error)) << error;
    EXPECT_TRUE(sameRecording(read, original));
    // Fields are also read one by one, since comparing two encodings cannot reveal a field that
    // the encoder itself leaves out.
    EXPECT_EQ(read.gameName, "brevane");
    EXPECT_EQ(read.firstFrame, 1234u);
    EXPECT_EQ(read.start, bv::RecordingStart::IN_STEP);
    EXPECT_EQ(read.input, original.input);
    ASSERT_EQ(read.frames.size(), 40u);
    EXPECT_EQ(read.frames[3].events[1].x, 12.5f);
    ASSERT_EQ(read.frames[3].eventsBeforeStep.size(), 1u);
    EXPECT_EQ(read.frames[3].eventsBeforeStep[0].key, bv::Keyboard::SPACE);
    EXPECT_EQ(read.frames[5].facts, original.frames[5].facts);
    EXPECT_EQ(read.frames[19].check, original.frames[19].check);
    EXPECT_EQ(read.frames[0].timeDelta, 0);
    // Frame 2 has 33000 + 2 * 170.
    EXPECT_EQ(read.frames[2].timeDelta, 33340);
    EXPECT_EQ(read.end, bv::RecordingEnd::IN_FRAME);
    EXPECT_EQ(read.outcome, original.outcome);
}

TEST(RecordingFile, EveryTruncationIsRefusedAndLeavesTheRecordingAlone) {
    const std::string bytes = bv::encodeRecording(sample());
    const bv::Recording untouched = sample();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // Starts from a filled recording, so that a decoder which wrote some fields before finding
        // the cut would be noticed below.
        bv::Recording read = untouched;
        std::string error;
        ASSERT_FALSE(bv::decodeRecording(bytes.substr(0, size), read, error)) << size;
        EXPECT_FALSE(error.empty());
        ASSERT_TRUE(sameRecording(read, untouched)) << size;
    }
}

TEST(RecordingFile, EveryChangedByteIsCaught) {
    const std::string bytes = bv::encodeRecording(sample());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Exclusive or with a value other than zero changes the byte whatever it was, so no round
        // of the loop tests an undamaged file.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        bv::Recording read;
        std::string error;
        EXPECT_FALSE(bv::decodeRecording(damaged, read, error)) << "byte " << at;
    }
}

// The bytes of a recording file up to its first frame.
std::string headerOnly() {
    bv::Recording empty;
    const std::string bytes = bv::encodeRecording(empty);
    // The end record of a recording with no frames: its marker, the frame
    // count, the end's kind, an empty outcome, the check and the checksum.
    constexpr std::size_t END_RECORD = 1 + 1 + 1 + 1 + (1 + 4 + 4) + 4;
    // The end record comes to 17 bytes. This must be kept in step with the encoding, or the cases
    // built on the header would begin at the wrong byte.
    return bytes.substr(0, bytes.size() - END_RECORD);
}

TEST(RecordingFile, HostileAndForeignFilesAreRefusedWithAReason) {
    const std::string header = headerOnly();
    std::string otherVersion = bv::encodeRecording(sample());
    // The byte at index 8 holds the format version. The checksum is not worked out anew, yet the
    // reason must name the format and not damage.
    otherVersion[8] = '\x02';
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Counts and sizes are stored seven bits to a byte, lowest first, with the top bit set while
    // more follow. So ff ff ff ff 7f is 2^35 - 1, about 34 billion, and e0 d4 03 is 96 + 84 * 128
    // + 3 * 16384 = 60000. Literals with a zero byte inside need their explicit length. A zero
    // byte is a whole frame, and at 33 ms each six hours hold about 654,500, so 100,000 only run
    // out while 700,000 are too many. Repeating the 60 kB fact would turn some 65 kB of input into
    // about 300 MB.
    const Case cases[] = {
        {"empty", "", "not a recording"},
        {"another kind of file", "name,seeds,levels,time\n", "not a recording"},
        {"another format version", otherVersion, "recording format 2"},
        {"a frame with 34 billion events", header + "\x02\xff\xff\xff\xff\x7f", "out of range"},
        {"a fact of a terabyte",
         header + std::string("\x04\x01\x02\x00\x80\x80\x80\x80\x80\x20", 10), "out of range"},
        {"an event of an unknown type", header + "\x02\x01\x63", "unknown type"},
        {"an unknown frame flag", header + "\x40", "unknown flags"},
        {"frames that never end", header + std::string(100000, '\0'), "truncated"},
        {"more frames than six hours hold", header + std::string(700000, '\0'), "more than"},
        {"a negative frame time", header + "\x01\xff\xff\x7f", "frame time is out of range"},
        {"the first frame's facts as before", header + "\x20", "as before"},
        {"a fact of 60 kB repeated by 5000 frames",
         header + std::string("\x04\x01\x02\x00\xe0\xd4\x03", 7) + std::string(60000, 'x') +
             std::string(5000, '\x20'),
         "more facts than any run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bv::Recording read;
        std::string error;
        EXPECT_FALSE(bv::decodeRecording(c.bytes, read, error));
        // The reason matters as much as the refusal: these made-up files lack an end record, so a
        // decoder without the limit in question might still refuse them, only later and for
        // another cause.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(RecordingFile, FilesAreWrittenWholeAndReadBackWithTheirPathInErrors) {
    const std::string path = "recording-file-test.bvrec";
    std::string error;
    ASSERT_TRUE(bv::saveRecording(path, sample(), error)) << error;
    bv::Recording read;
    ASSERT_TRUE(bv::loadRecording(path, read, error)) << error;
    EXPECT_TRUE(sameRecording(read, sample()));

    {
        // The inner block closes the stream, so the 50 bytes are in the file before it is loaded.
        std::ofstream cut(path, std::ios::binary | std::ios::trunc);
        cut << bv::encodeRecording(sample()).substr(0, 50);
    }
    EXPECT_FALSE(bv::loadRecording(path, read, error));
    // Searching backwards from position 0 can only match at the very start, so the message must
    // begin with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    std::remove(path.c_str());

    // The file has just been removed, so this is the missing-file case; the next one names a
    // folder.
    EXPECT_FALSE(bv::loadRecording(path, read, error));
    EXPECT_NE(error.find("no file"), std::string::npos) << error;
    EXPECT_FALSE(bv::loadRecording(".", read, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

} // namespace
