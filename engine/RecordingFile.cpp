/*
 * Turns a Recording into a string of bytes and back, and carries that string to and from disk.
 * Encoding appends fields to a Writer and decoding takes them from a Reader in the same order, so
 * the two sides must change together. The Reader keeps its first failure, so decoding reads on and
 * asks about it at chosen points. A frame depends on the header's nominal frame time and the facts
 * of the frame before it, so frames are read in file order. Decoding fills a local Recording and
 * hands it over after the last check has passed.
 */
#include "engine/RecordingFile.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace bv {

namespace {

constexpr char MAGIC[] = "BVRECORD";
constexpr std::size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
constexpr std::size_t CHECKSUM_SIZE = 4;
// Six hours of frames at 30 a second: far past any run, and a bound on what a
// hostile file of empty frames can make a reader hold.
constexpr std::size_t MAX_FRAMES = 30u * 60 * 60 * 6;
// What all the frames' facts may hold between them once read (a frame can
// repeat the last one's for no bytes of the file, so the file's size alone is
// no bound): far past a real run's.
constexpr std::size_t MAX_FACTS_HELD = 1u << 24;
constexpr std::size_t MAX_FACT_BYTES_HELD = MAX_RECORDING_BYTES;
// More keys and buttons than any keyboard holds down at once.
constexpr std::size_t MAX_HELD_INPUTS = 256;

// A frame opens with one byte of these bits, and a set bit announces what follows. A frame at the
// nominal time with no events, facts or check is the single byte 0.
constexpr std::uint8_t FRAME_TIME = 0x01;
constexpr std::uint8_t FRAME_EVENTS = 0x02;
constexpr std::uint8_t FRAME_FACTS = 0x04;
constexpr std::uint8_t FRAME_CHECK = 0x08;
constexpr std::uint8_t FRAME_EVENTS_BEFORE_STEP = 0x10;
// The frame's facts are the last frame's over again (a screen that reads the
// same table every frame): nothing more is written for them.
constexpr std::uint8_t FRAME_FACTS_AS_BEFORE = 0x20;
constexpr std::uint8_t FRAME_FLAGS = FRAME_TIME | FRAME_EVENTS | FRAME_FACTS | FRAME_CHECK |
                                     FRAME_EVENTS_BEFORE_STEP | FRAME_FACTS_AS_BEFORE;
// Stands where the next frame's flags would be. It lies outside FRAME_FLAGS, so no frame can be
// mistaken for the end; a new flag must not take this bit.
constexpr std::uint8_t END_OF_FRAMES = 0x80;

// The reflected CRC-32 with polynomial 0xEDB88320, a byte at a time through a table built on the
// first call. No bytes at all give 0, as the starting ones are flipped back at the end.
std::uint32_t crc32(const char* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            // Eight shifts push one byte's bits out at the low end, and the polynomial is mixed in
            // whenever a 1 falls out. For i = 128 seven shifts leave 1 and the eighth gives
            // 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1u) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            }
            made[i] = value;
        }
        return made;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value and 0 otherwise.
std::uint64_t zigzag(long long value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Undoes zigzag: the lowest bit picks a mask of all ones or of zeros. For 3 that is 1 ^ -1 = -2.
long long unzigzag(std::uint64_t value) {
    return static_cast<long long>(value >> 1) ^ -static_cast<long long>(value & 1u);
}

class Writer {
public:
    void byte(std::uint8_t value) { out.push_back(static_cast<char>(value)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 is 2.
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            byte(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        byte(static_cast<std::uint8_t>(value));
    }
    void signedVarint(long long value) { varint(zigzag(value)); }
    // Four bytes whatever the value, for hashes and float bits: as varints, values from 2^28 up
    // would take five.
    void word(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            byte(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void real(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        word(bits);
    }
    void text(const std::string& value) {
        varint(value.size());
        out += value;
    }
    void intList(const std::vector<int>& values) {
        varint(values.size());
        for (int value : values) {
            signedVarint(value);
        }
    }
    std::string out;
};

// Reads what Writer wrote; every read checks the bytes left, and the first
// failure is kept (later reads then give zeros and fail too).
class Reader {
public:
    // Keeps a reference to `bytes`, so the string must outlive the reader. `end` must not lie past
    // its size, since byte() checks against `end` alone.
    Reader(const std::string& bytes, std::size_t end) : bytes(bytes), end(end) {}

    bool ok() const { return problem.empty(); }
    const std::string& error() const { return problem; }
    std::size_t left() const { return end - at; }
    // Later failures mostly follow from the first, so that one is kept for the message. `why` must
    // not be empty, because an empty problem means ok().
    void fail(const std::string& why) {
        if (problem.empty()) {
            problem = why;
        }
    }

    std::uint8_t byte() {
        if (!ok() || at >= end) {
            fail("it ends too soon (truncated)");
            return 0;
        }
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    // When the bytes run out, byte() gives 0, which has no continuation bit, so the loop ends
    // there. The bits gathered so far are then returned with the failure set, so a caller must ask
    // ok() before relying on the number.
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t next = byte();
            value |= static_cast<std::uint64_t>(next & 0x7F) << shift;
            if ((next & 0x80) == 0) {
                return value;
            }
        }
        fail("a number runs on past 64 bits");
        return 0;
    }
    long long signedVarint() { return unzigzag(varint()); }
    // A varint that must fit `limit`, named for the message.
    std::uint64_t bounded(std::uint64_t limit, const char* what) {
        const std::uint64_t value = varint();
        if (value > limit) {
            fail(std::string(what) + " is out of range (" + std::to_string(value) + ")");
            return 0;
        }
        return value;
    }
    // Compares as long long before narrowing, so a number too big for an int is refused and does
    // not wrap into another key or button.
    int signedInt(const char* what) {
        const long long value = signedVarint();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            fail(std::string(what) + " is out of range");
            return 0;
        }
        return static_cast<int>(value);
    }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<std::uint32_t>(byte()) << shift;
        }
        return value;
    }
    float real() {
        const std::uint32_t bits = word();
        float value = 0;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    std::string text(std::size_t limit, const char* what) {
        const std::size_t size = count(limit, what);
        // Without this a length cut off partway could move `at` past `end`, and left() would wrap
        // round to a huge number.
        if (!ok()) {
            return {};
        }
        std::string value = bytes.substr(at, size);
        at += size;
        return value;
    }
    // A count of things that each take at least a byte: never more than the
    // bytes left, so a hostile count cannot make the reader allocate for it.
    std::size_t count(std::size_t limit, const char* what) {
        const std::uint64_t value = bounded(limit, what);
        if (ok() && value > left()) {
            fail(std::string("it ends too soon (truncated): ") + what + " " +
                 std::to_string(value) + " with " + std::to_string(left()) + " bytes left");
            return 0;
        }
        return static_cast<std::size_t>(value);
    }
    std::vector<int> intList(const char* what) {
        std::vector<int> values(count(MAX_HELD_INPUTS, what));
        for (int& value : values) {
            value = signedInt(what);
        }
        return values;
    }

private:
    const std::string& bytes;
    std::size_t end;
    std::size_t at = 0;
    std::string problem;
};

// The three functions from here decide which fields follow an event's type byte, for writeEvent
// and readEvent alike. A new type with data must be added to one of them, or its data is dropped.
bool hasPointer(PlatformEvent::Type type) {
    return type == PlatformEvent::MOUSE_MOVED;
}

bool hasKey(PlatformEvent::Type type) {
    return type == PlatformEvent::KEY_PRESSED || type == PlatformEvent::KEY_RELEASED;
}

bool hasButton(PlatformEvent::Type type) {
    return type == PlatformEvent::MOUSE_PRESSED || type == PlatformEvent::MOUSE_RELEASED;
}

void writeEvent(Writer& out, const PlatformEvent& event) {
    out.byte(static_cast<std::uint8_t>(event.type));
    if (hasKey(event.type)) {
        out.signedVarint(event.key);
    } else if (hasButton(event.type)) {
        out.signedVarint(event.button);
    } else if (hasPointer(event.type)) {
        out.real(event.x);
        out.real(event.y);
    }
}

PlatformEvent readEvent(Reader& in) {
    PlatformEvent event;
    const std::uint8_t type = in.byte();
    if (type > PlatformEvent::RESIZED) {
        in.fail("an input event of unknown type " + std::to_string(type));
        return event;
    }
    event.type = static_cast<PlatformEvent::Type>(type);
    if (hasKey(event.type)) {
        event.key = static_cast<Keyboard::Key>(in.signedInt("a key"));
    } else if (hasButton(event.type)) {
        event.button = static_cast<Mouse::Button>(in.signedInt("a mouse button"));
    } else if (hasPointer(event.type)) {
        event.x = in.real();
        event.y = in.real();
    }
    return event;
}

// A fact of kind SAME_BYTES is written as its kind and channel alone, which saves the space of a
// large answer that repeats. readFact gives it back with `bytes` empty.
void writeFact(Writer& out, const RecordedFact& fact) {
    out.byte(fact.kind);
    out.varint(fact.channel);
    switch (fact.kind) {
    case RecordedFact::HAPPENED:
    case RecordedFact::NUMBER:
        out.varint(fact.number);
        break;
    case RecordedFact::BYTES:
        out.text(fact.bytes);
        break;
    case RecordedFact::SAME_BYTES:
        break;
    }
}

RecordedFact readFact(Reader& in) {
    RecordedFact fact;
    const std::uint8_t kind = in.byte();
    if (kind > RecordedFact::SAME_BYTES) {
        in.fail("a fact of unknown kind " + std::to_string(kind));
        return fact;
    }
    fact.kind = static_cast<RecordedFact::Kind>(kind);
    fact.channel = static_cast<std::uint32_t>(in.bounded(0xFFFFFFFFu, "a fact's channel"));
    if (fact.kind == RecordedFact::HAPPENED || fact.kind == RecordedFact::NUMBER) {
        fact.number = in.varint();
    } else if (fact.kind == RecordedFact::BYTES) {
        fact.bytes = in.text(MAX_FACT_BYTES, "a fact's size");
    }
    return fact;
}

void writeCheck(Writer& out, const FrameCheck& check) {
    out.varint(check.objectCount);
    out.word(check.worldHash);
    out.word(check.drawHash);
}

FrameCheck readCheck(Reader& in) {
    FrameCheck check;
    check.objectCount = static_cast<std::uint32_t>(in.bounded(0xFFFFFFFFu, "an object count"));
    check.worldHash = in.word();
    check.drawHash = in.word();
    return check;
}

// The flags byte is worked out first, because the reader must know which parts follow before it
// meets them. The parts then come in a fixed order that readFrame repeats: time, events before the
// step, events, facts, check. With a nominal 33000, a frame of 33500 and nothing else is 0x01 0xE8
// 0x07: the offset 500 zigzags to 1000, a two-byte varint.
void writeFrame(Writer& out, const RecordedFrame& frame, const RecordedFrame* previous,
                long long nominal) {
    std::uint8_t flags = 0;
    if (frame.timeDelta != nominal) {
        flags |= FRAME_TIME;
    }
    if (!frame.events.empty()) {
        flags |= FRAME_EVENTS;
    }
    if (!frame.facts.empty()) {
        // Compares the whole list in order, so one changed fact writes them all again. In a run of
        // equal frames each refers to the one before, and the reader copies the list forward.
        flags |= previous != nullptr && previous->facts == frame.facts ? FRAME_FACTS_AS_BEFORE
                                                                       : FRAME_FACTS;
    }
    if (frame.hasCheck) {
        flags |= FRAME_CHECK;
    }
    if (!frame.eventsBeforeStep.empty()) {
        flags |= FRAME_EVENTS_BEFORE_STEP;
    }
    out.byte(flags);
    if ((flags & FRAME_TIME) != 0) {
        out.signedVarint(frame.timeDelta - nominal);
    }
    if ((flags & FRAME_EVENTS_BEFORE_STEP) != 0) {
        out.varint(frame.eventsBeforeStep.size());
        for (const PlatformEvent& event : frame.eventsBeforeStep) {
            writeEvent(out, event);
        }
    }
    if ((flags & FRAME_EVENTS) != 0) {
        out.varint(frame.events.size());
        for (const PlatformEvent& event : frame.events) {
            writeEvent(out, event);
        }
    }
    if ((flags & FRAME_FACTS) != 0) {
        out.varint(frame.facts.size());
        for (const RecordedFact& fact : frame.facts) {
            writeFact(out, fact);
        }
    }
    if (frame.hasCheck) {
        writeCheck(out, frame.check);
    }
}

// One frame whose flags byte has been read, after `previous` (null for the
// first).
RecordedFrame readFrame(Reader& in, std::uint8_t flags, const RecordedFrame* previous,
                        long long nominal) {
    RecordedFrame frame;
    frame.timeDelta = nominal;
    if ((flags & FRAME_TIME) != 0) {
        const long long offset = in.signedVarint();
        // Frames of less than no time, or of more than a day, come from no clock.
        constexpr long long DAY = 86400LL * 1000000;
        // With a nominal 33000 an offset of -33000 gives a frame of 0 microseconds and passes,
        // while -33001 would make time run backwards.
        if (offset < -nominal || offset > DAY) {
            in.fail("a frame time is out of range (" + std::to_string(offset) + ")");
        }
        frame.timeDelta = nominal + offset;
    }
    if ((flags & FRAME_EVENTS_BEFORE_STEP) != 0) {
        frame.eventsBeforeStep.resize(in.count(MAX_ITEMS_PER_FRAME, "a frame's event count"));
        for (PlatformEvent& event : frame.eventsBeforeStep) {
            event = readEvent(in);
        }
    }
    if ((flags & FRAME_EVENTS) != 0) {
        frame.events.resize(in.count(MAX_ITEMS_PER_FRAME, "a frame's event count"));
        for (PlatformEvent& event : frame.events) {
            event = readEvent(in);
        }
    }
    if ((flags & FRAME_FACTS) != 0 && (flags & FRAME_FACTS_AS_BEFORE) != 0) {
        in.fail("a frame has its facts both written and as before");
    } else if ((flags & FRAME_FACTS) != 0) {
        frame.facts.resize(in.count(MAX_ITEMS_PER_FRAME, "a frame's fact count"));
        for (RecordedFact& fact : frame.facts) {
            fact = readFact(in);
        }
    } else if ((flags & FRAME_FACTS_AS_BEFORE) != 0) {
        if (previous == nullptr || previous->facts.empty()) {
            in.fail("the first frame, or one after a frame without facts, has its facts as before");
        } else {
            // A full copy, so the next frame can repeat this one in turn. One byte of file can
            // bring in a long list here, which is why decodeRecording adds up what the frames
            // hold.
            frame.facts = previous->facts;
        }
    }
    if ((flags & FRAME_CHECK) != 0) {
        frame.hasCheck = true;
        frame.check = readCheck(in);
    }
    return frame;
}

void writeInputState(Writer& out, const RecordedInputState& input) {
    out.intList(input.keysDown);
    out.intList(input.keysReleasedForFocus);
    out.intList(input.buttonsDown);
    out.intList(input.buttonsReleasedForFocus);
    out.intList(input.pressedButtons);
    out.varint(input.pressAges.size());
    for (long long age : input.pressAges) {
        out.signedVarint(age);
    }
}

// The lists have no tags in the file: their order alone tells them apart, so it must match
// writeInputState.
RecordedInputState readInputState(Reader& in) {
    RecordedInputState input;
    input.keysDown = in.intList("the keys held");
    input.keysReleasedForFocus = in.intList("the keys released");
    input.buttonsDown = in.intList("the buttons held");
    input.buttonsReleasedForFocus = in.intList("the buttons released");
    input.pressedButtons = in.intList("the buttons pressed");
    input.pressAges.resize(in.count(MAX_HELD_INPUTS, "the press ages"));
    for (long long& age : input.pressAges) {
        age = in.signedVarint();
    }
    return input;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::error_code status;
    // The kind is asked before opening, since opening a pipe could wait without end for a writer.
    // A link is followed, so a link to a regular file is accepted.
    const auto kind = std::filesystem::status(path, status);
    if (status || !std::filesystem::exists(kind)) {
        error = "there is no file " + path;
        return false;
    }
    if (!std::filesystem::is_regular_file(kind)) {
        error = path + " is not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    // One byte more than the bound tells a file that is too big.
    bytes.assign(MAX_RECORDING_BYTES + 1, '\0');
    // A file shorter than the buffer ends the read early and sets the stream's fail bit, which is
    // the normal case. gcount() gives the true length, and bad() below picks out real read errors.
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (bytes.size() > MAX_RECORDING_BYTES) {
        error = path + " is larger than any recording (" + std::to_string(MAX_RECORDING_BYTES) +
                " bytes)";
        return false;
    }
    return true;
}

} // namespace

// Texts are cut to MAX_RECORDING_TEXT bytes, since decodeRecording refuses longer ones. The
// checksum comes last because it covers all the bytes before it, the magic included.
std::string encodeRecording(const Recording& recording) {
    Writer out;
    out.out.append(MAGIC, MAGIC_SIZE);
    out.varint(RECORDING_FORMAT_VERSION);
    out.text(recording.gameName.substr(0, MAX_RECORDING_TEXT));
    out.text(recording.gameVersion.substr(0, MAX_RECORDING_TEXT));
    out.text(recording.platformName.substr(0, MAX_RECORDING_TEXT));
    out.varint(recording.firstFrame);
    out.signedVarint(recording.nominalFrameMicros);
    out.byte(static_cast<std::uint8_t>(recording.start));
    writeInputState(out, recording.input);
    const RecordedFrame* previous = nullptr;
    for (const RecordedFrame& frame : recording.frames) {
        writeFrame(out, frame, previous, recording.nominalFrameMicros);
        previous = &frame;
    }
    out.byte(END_OF_FRAMES);
    out.varint(recording.frames.size());
    out.byte(static_cast<std::uint8_t>(recording.end));
    out.text(recording.outcome.substr(0, MAX_RECORDING_TEXT));
    writeCheck(out, recording.finalCheck);
    out.word(crc32(out.out.data(), out.out.size()));
    return out.out;
}

bool decodeRecording(const std::string& bytes, Recording& recording, std::string& error) {
    if (bytes.size() < MAGIC_SIZE || bytes.compare(0, MAGIC_SIZE, MAGIC) != 0) {
        error = "it is not a recording (it does not start with " + std::string(MAGIC) + ")";
        return false;
    }
    if (bytes.size() > MAX_RECORDING_BYTES) {
        error = "it is larger than any recording";
        return false;
    }
    Reader in(bytes, bytes.size());
    // The magic is known to match; stepping over it inside the reader keeps its position counted
    // from the file's start, which the checksum's length relies on below.
    for (std::size_t i = 0; i < MAGIC_SIZE; ++i) {
        in.byte();
    }
    const std::uint64_t version = in.varint();
    if (in.ok() && version != RECORDING_FORMAT_VERSION) {
        error = "it is in recording format " + std::to_string(version) + "; this engine reads " +
                std::to_string(RECORDING_FORMAT_VERSION);
        return false;
    }
    Recording read;
    read.gameName = in.text(MAX_RECORDING_TEXT, "the game's name");
    read.gameVersion = in.text(MAX_RECORDING_TEXT, "the game's version");
    read.platformName = in.text(MAX_RECORDING_TEXT, "the platform's name");
    read.firstFrame = in.varint();
    read.nominalFrameMicros = in.signedVarint();
    // From one microsecond to one second. readFrame measures its offsets against this, so it is
    // checked before the first frame.
    if (in.ok() && (read.nominalFrameMicros < 1 || read.nominalFrameMicros > 1000000)) {
        in.fail("its frame time is out of range");
    }
    const std::uint8_t start = in.byte();
    if (in.ok() && start > static_cast<std::uint8_t>(RecordingStart::IN_STEP)) {
        in.fail("it begins in an unknown way (" + std::to_string(start) + ")");
    }
    read.start = static_cast<RecordingStart>(start);
    read.input = readInputState(in);

    std::size_t factsHeld = 0;
    std::size_t factBytesHeld = 0;
    while (in.ok()) {
        const std::uint8_t flags = in.byte();
        // The end mark has to be looked for before the test for unknown flags, which would refuse
        // 0x80.
        if (!in.ok() || flags == END_OF_FRAMES) {
            break;
        }
        if ((flags & ~FRAME_FLAGS) != 0) {
            in.fail("a frame has unknown flags " + std::to_string(flags));
            break;
        }
        if (read.frames.size() >= MAX_FRAMES) {
            in.fail("it holds more than " + std::to_string(MAX_FRAMES) + " frames");
            break;
        }
        // The pointer is used up before push_back runs: readFrame returns first, so it does not
        // matter if the vector then moves its frames.
        const RecordedFrame* previous = read.frames.empty() ? nullptr : &read.frames.back();
        read.frames.push_back(readFrame(in, flags, previous, read.nominalFrameMicros));
        factsHeld += read.frames.back().facts.size();
        for (const RecordedFact& fact : read.frames.back().facts) {
            factBytesHeld += fact.bytes.size();
        }
        if (factsHeld > MAX_FACTS_HELD || factBytesHeld > MAX_FACT_BYTES_HELD) {
            in.fail("its frames hold more facts than any run asks for");
            break;
        }
    }
    const std::uint64_t frameCount = in.varint();
    if (in.ok() && frameCount != read.frames.size()) {
        in.fail("its end names " + std::to_string(frameCount) + " frames, but it holds " +
                std::to_string(read.frames.size()));
    }
    const std::uint8_t end = in.byte();
    if (in.ok() && end > static_cast<std::uint8_t>(RecordingEnd::IN_FRAME)) {
        in.fail("it ends in an unknown way (" + std::to_string(end) + ")");
    }
    read.end = static_cast<RecordingEnd>(end);
    read.outcome = in.text(MAX_RECORDING_TEXT, "the outcome");
    read.finalCheck = readCheck(in);
    // What has been read so far is what the checksum covers. It must be measured before word()
    // moves on past the checksum's own four bytes.
    const std::size_t checked = bytes.size() - in.left();
    const std::uint32_t checksum = in.word();
    if (in.ok() && in.left() != 0) {
        in.fail("there are " + std::to_string(in.left()) + " bytes after its end");
    }
    // Comes after the structure checks, so damage that breaks a field is reported as that field's
    // failure, and this catches what still reads as well formed.
    if (in.ok() && checksum != crc32(bytes.data(), checked)) {
        in.fail("it is damaged (its checksum does not match)");
    }
    if (in.ok() && read.frames.empty()) {
        in.fail("it holds no frames");
    }
    if (!in.ok()) {
        error = in.error();
        return false;
    }
    recording = std::move(read);
    return true;
}

bool loadRecording(const std::string& path, Recording& recording, std::string& error) {
    std::string bytes;
    if (!readWholeFile(path, bytes, error)) {
        return false;
    }
    if (!decodeRecording(bytes, recording, error)) {
        // readWholeFile's reasons name the path already; decodeRecording's do not.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool saveRecording(const std::string& path, const Recording& recording, std::string& error) {
    const std::string bytes = encodeRecording(recording);
    // Next to the target, so the rename stays within one directory and can replace the file in one
    // step. The process id keeps two processes that save to the same path from writing into each
    // other's temporary.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out so that a full disk shows in the test below. A failed open
        // or write also leaves the stream failed, so one test covers all three.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            error = "cannot write " + temporary;
            return false;
        }
    }
    // The block above has closed the file by now. An existing file at `path` is replaced in one
    // step, and stays as it was if the rename fails.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot rename " + temporary + " to " + path;
        return false;
    }
    return true;
}

} // namespace bv
