// The game's sound effects and music, synthesised from square, pulse and triangle waves
// with envelopes, so the repository holds no media files and the output is the same on
// every run. Every note starts and ends at silence; the music's length is a whole number
// of bars, so the track loops without a click.
//
// The desktop build writes the files with tools/soundmaker at build time; the browser
// build makes them in the page at start-up, which is far less to download than the WAVs.
#include "tools/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using Samples = std::vector<double>;

enum class Wave { PULSE, TRIANGLE };

double midiToFrequency(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

int msToSamples(double ms) {
    return static_cast<int>(std::lround(ms * SAMPLE_RATE / 1000.0));
}

// Smooths the jumps of a pulse wave over one sample so high notes do not alias harshly.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Note {
    double startFrequency = 440.0;
    // A different end frequency glides exponentially from start to end.
    double endFrequency = 440.0;
    Wave wave = Wave::PULSE;
    // Fraction of the period the pulse is high; 0.5 is a square wave.
    double duty = 0.5;
    double gain = 0.3;
    double attackMs = 4.0;
    // Time constant of the fall from full level to the sustain level.
    double decayMs = 120.0;
    double sustain = 0.5;
    double releaseMs = 20.0;
    double vibratoDepth = 0.0;
    double vibratoDelayMs = 150.0;
};

// Adds one note at `start` lasting `length` samples. The envelope is exactly zero on the
// note's first and last sample, so notes never start or end with a step.
void addNote(Samples& out, int start, int length, const Note& note) {
    if (length < 2 || start < 0) {
        return;
    }
    if (static_cast<std::size_t>(start + length) > out.size()) {
        out.resize(static_cast<std::size_t>(start + length), 0.0);
    }
    const int attack = std::max(1, msToSamples(note.attackMs));
    const int release = std::max(1, std::min(msToSamples(note.releaseMs), length - 1));
    const double decay = std::max(1.0, note.decayMs * SAMPLE_RATE / 1000.0);
    const int vibratoDelay = msToSamples(note.vibratoDelayMs);
    const double glide = std::log(note.endFrequency / note.startFrequency);
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double progress = static_cast<double>(i) / (length - 1);
        double frequency = note.startFrequency * std::exp(glide * progress);
        if (note.vibratoDepth > 0.0 && i > vibratoDelay) {
            const double t = static_cast<double>(i - vibratoDelay) / SAMPLE_RATE;
            frequency *= 1.0 + note.vibratoDepth * std::sin(2.0 * PI * 5.5 * t);
        }
        const double dt = frequency / SAMPLE_RATE;

        double value = 0.0;
        if (note.wave == Wave::PULSE) {
            value = phase < note.duty ? 1.0 : -1.0;
            value += polyBlep(phase, dt);
            double fall = phase - note.duty;
            if (fall < 0.0) {
                fall += 1.0;
            }
            value -= polyBlep(fall, dt);
            // A pulse that is not square carries a constant offset; remove it.
            value -= 2.0 * note.duty - 1.0;
        } else {
            value = 4.0 * std::fabs(phase - 0.5) - 1.0;
        }

        double envelope = note.sustain + (1.0 - note.sustain) * std::exp(-i / decay);
        if (i < attack) {
            envelope *= static_cast<double>(i) / attack;
        }
        const int left = length - 1 - i;
        if (left < release) {
            envelope *= static_cast<double>(left) / release;
        }
        out[static_cast<std::size_t>(start + i)] += value * envelope * note.gain;

        phase += dt;
        phase -= std::floor(phase);
    }
}

bool writeWav(const std::string& path, const Samples& samples) {
    std::vector<unsigned char> bytes;
    auto put16 = [&bytes](std::uint32_t v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xff));
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    };
    auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    auto putTag = [&bytes](const char* tag) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<unsigned char>(tag[i]));
        }
    };

    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    putTag("RIFF");
    put32(36 + dataSize);
    putTag("WAVE");
    putTag("fmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(SAMPLE_RATE);
    put32(SAMPLE_RATE * 2); // bytes per second
    put16(2);               // bytes per frame
    put16(16);              // bits per sample
    putTag("data");
    put32(dataSize);
    for (double s : samples) {
        const double clamped = std::max(-1.0, std::min(1.0, s));
        const long value = std::lround(clamped * 32767.0);
        put16(static_cast<std::uint32_t>(
            static_cast<std::uint16_t>(static_cast<std::int16_t>(value))));
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "soundmaker: cannot create %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "soundmaker: cannot write %s\n", path.c_str());
    }
    return ok;
}

// --- Effects ------------------------------------------------------------------------

// A hop happens often, so its sound is short, quiet and round: a triangle blip that dips.
Samples makeMove() {
    Samples out;
    Note blip;
    blip.wave = Wave::TRIANGLE;
    blip.startFrequency = midiToFrequency(79); // G5
    blip.endFrequency = midiToFrequency(74);   // D5
    blip.gain = 0.35;
    blip.attackMs = 2.0;
    blip.decayMs = 25.0;
    blip.sustain = 0.0;
    blip.releaseMs = 10.0;
    addNote(out, 0, msToSamples(55), blip);
    return out;
}

// A bright rising fourth on a narrow pulse.
Samples makeGetSeed() {
    Samples out;
    Note note;
    note.duty = 0.25;
    note.gain = 0.26;
    note.attackMs = 2.0;
    note.decayMs = 60.0;
    note.sustain = 0.45;
    note.releaseMs = 15.0;
    note.startFrequency = note.endFrequency = midiToFrequency(83); // B5
    addNote(out, 0, msToSamples(70), note);
    note.startFrequency = note.endFrequency = midiToFrequency(88); // E6
    note.decayMs = 90.0;
    note.releaseMs = 60.0;
    addNote(out, msToSamples(70), msToSamples(180), note);
    return out;
}

// A rising major arpeggio over two octaves that rings out on the top note.
Samples makeNextLevel() {
    Samples out;
    const int notes[] = {72, 76, 79, 84, 88, 91}; // C5 E5 G5 C6 E6 G6
    const int step = msToSamples(75);
    Note note;
    note.duty = 0.5;
    note.gain = 0.2;
    note.attackMs = 2.0;
    note.decayMs = 50.0;
    note.sustain = 0.4;
    note.releaseMs = 12.0;
    int at = 0;
    for (int midi : notes) {
        note.startFrequency = note.endFrequency = midiToFrequency(midi);
        addNote(out, at, step, note);
        at += step;
    }
    Note top;
    top.duty = 0.25;
    top.gain = 0.2;
    top.attackMs = 3.0;
    top.decayMs = 250.0;
    top.sustain = 0.3;
    top.releaseMs = 250.0;
    top.vibratoDepth = 0.006;
    top.vibratoDelayMs = 80.0;
    top.startFrequency = top.endFrequency = midiToFrequency(96); // C7
    addNote(out, at, msToSamples(600), top);
    // A soft octave below gives the end some body.
    Note under = top;
    under.wave = Wave::TRIANGLE;
    under.gain = 0.25;
    under.vibratoDepth = 0.0;
    under.startFrequency = under.endFrequency = midiToFrequency(84);
    addNote(out, at, msToSamples(600), under);
    return out;
}

// Two short falling notes, then a long wobbling slide down into the depths.
Samples makeDeath() {
    Samples out;
    Note note;
    note.duty = 0.5;
    note.gain = 0.35;
    note.attackMs = 2.0;
    note.decayMs = 80.0;
    note.sustain = 0.5;
    note.releaseMs = 15.0;
    note.startFrequency = note.endFrequency = midiToFrequency(76); // E5
    addNote(out, 0, msToSamples(110), note);
    note.startFrequency = note.endFrequency = midiToFrequency(71); // B4
    addNote(out, msToSamples(110), msToSamples(110), note);
    Note slide;
    slide.duty = 0.5;
    slide.gain = 0.38;
    slide.attackMs = 3.0;
    slide.decayMs = 300.0;
    slide.sustain = 0.35;
    slide.releaseMs = 200.0;
    slide.vibratoDepth = 0.03;
    slide.vibratoDelayMs = 0.0;
    slide.startFrequency = midiToFrequency(67); // G4
    slide.endFrequency = midiToFrequency(36);   // C2
    addNote(out, msToSamples(220), msToSamples(750), slide);
    return out;
}

// --- Music ----------------------------------------------------------------------------

// 100 beats a minute: an eighth note is exactly 13230 samples, so a bar is whole samples.
constexpr int EIGHTH = SAMPLE_RATE * 60 / 100 / 2;
constexpr int EIGHTHS_PER_BAR = 8;
constexpr int BARS = 16;

struct MelodyNote {
    int midi; // 0 is a rest
    int eighths;
};

// One chord per half bar: root note and whether the chord is minor.
struct Chord {
    int root;
    bool minor;
};

// Sixteen bars in C major: a calm walk in the first half, a lift in the second, and a
// last bar on G that leads back to the opening C when the track loops.
const Chord CHORDS[BARS * 2] = {
    {48, false}, {48, false}, // C
    {57, true},  {57, true},  // Am
    {53, false}, {53, false}, // F
    {55, false}, {55, false}, // G
    {48, false}, {48, false}, // C
    {57, true},  {57, true},  // Am
    {53, false}, {55, false}, // F G
    {48, false}, {48, false}, // C
    {53, false}, {53, false}, // F
    {55, false}, {55, false}, // G
    {52, true},  {52, true},  // Em
    {57, true},  {57, true},  // Am
    {50, true},  {50, true},  // Dm
    {55, false}, {55, false}, // G
    {53, false}, {53, false}, // F
    {55, false}, {55, false}, // G
};

const MelodyNote MELODY[] = {
    // C
    {67, 2},
    {72, 2},
    {76, 2},
    {79, 2},
    // Am
    {81, 3},
    {79, 1},
    {76, 4},
    // F
    {77, 2},
    {76, 2},
    {72, 2},
    {69, 2},
    // G
    {74, 4},
    {67, 2},
    {71, 2},
    // C
    {72, 2},
    {76, 2},
    {79, 2},
    {84, 2},
    // Am
    {83, 2},
    {81, 2},
    {76, 4},
    // F G
    {77, 2},
    {81, 2},
    {79, 2},
    {74, 2},
    // C
    {72, 6},
    {0, 2},
    // F
    {81, 2},
    {84, 2},
    {81, 2},
    {77, 2},
    // G
    {79, 3},
    {77, 1},
    {74, 4},
    // Em
    {76, 2},
    {79, 2},
    {83, 2},
    {79, 2},
    // Am
    {81, 6},
    {0, 2},
    // Dm
    {77, 2},
    {81, 2},
    {86, 2},
    {84, 2},
    // G
    {83, 3},
    {81, 1},
    {79, 4},
    // F
    {81, 2},
    {79, 2},
    {77, 2},
    {76, 2},
    // G
    {74, 4},
    {71, 2},
    {67, 2},
};

Samples makeOutside() {
    const int total = BARS * EIGHTHS_PER_BAR * EIGHTH;
    Samples out(static_cast<std::size_t>(total), 0.0);

    Note lead;
    lead.duty = 0.5;
    lead.gain = 0.12;
    lead.attackMs = 6.0;
    lead.decayMs = 180.0;
    lead.sustain = 0.55;
    lead.releaseMs = 40.0;
    lead.vibratoDepth = 0.004;
    lead.vibratoDelayMs = 180.0;
    int at = 0;
    for (const MelodyNote& m : MELODY) {
        const int length = m.eighths * EIGHTH;
        if (m.midi != 0) {
            lead.startFrequency = lead.endFrequency = midiToFrequency(m.midi);
            // A small gap between notes keeps the line articulated.
            addNote(out, at, length - EIGHTH / 8, lead);
        }
        at += length;
    }

    Note bass;
    bass.wave = Wave::TRIANGLE;
    bass.gain = 0.3;
    bass.attackMs = 5.0;
    bass.decayMs = 200.0;
    bass.sustain = 0.6;
    bass.releaseMs = 30.0;

    Note arp;
    arp.duty = 0.125;
    arp.gain = 0.05;
    arp.attackMs = 2.0;
    arp.decayMs = 60.0;
    arp.sustain = 0.2;
    arp.releaseMs = 20.0;

    for (int half = 0; half < BARS * 2; ++half) {
        const Chord& chord = CHORDS[half];
        const int halfStart = half * 4 * EIGHTH;
        const int third = chord.minor ? 3 : 4;

        // Bass: root on the first beat, fifth on the second, an octave lower.
        bass.startFrequency = bass.endFrequency = midiToFrequency(chord.root - 12);
        addNote(out, halfStart, 2 * EIGHTH - EIGHTH / 4, bass);
        bass.startFrequency = bass.endFrequency = midiToFrequency(chord.root - 5);
        addNote(out, halfStart + 2 * EIGHTH, 2 * EIGHTH - EIGHTH / 4, bass);

        // Arpeggio: chord tones in eighths an octave above the root, up in the first half
        // of the bar and back down in the second.
        const bool up = half % 2 == 0;
        const int pattern[4] = {up ? 0 : 12, up ? third : 7, up ? 7 : third, up ? 12 : 0};
        for (int i = 0; i < 4; ++i) {
            arp.startFrequency = arp.endFrequency = midiToFrequency(chord.root + 12 + pattern[i]);
            addNote(out, halfStart + i * EIGHTH, EIGHTH - EIGHTH / 8, arp);
        }
    }
    // Every note ends inside the loop; make sure nothing grew past it.
    out.resize(static_cast<std::size_t>(total));
    return out;
}

} // namespace

bool writeGameSounds(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool ok = writeWav(dir + "move.wav", makeMove());
    ok = writeWav(dir + "getseed.wav", makeGetSeed()) && ok;
    ok = writeWav(dir + "nextlevel.wav", makeNextLevel()) && ok;
    ok = writeWav(dir + "death.wav", makeDeath()) && ok;
    ok = writeWav(dir + "outside.wav", makeOutside()) && ok;
    return ok;
}
