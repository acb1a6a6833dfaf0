// Writes the examples' sound effects as 16-bit mono PCM WAV files.
//
//     examplesounds <outdir>
//
// The sounds are synthesised here, so the examples carry no media files and
// every build makes the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// A soft square wave whose pitch glides from `fromHz` to `toHz`, shaped by a
// quick attack and an exponential fall so it starts and ends at silence.
std::vector<std::int16_t> glide(double fromHz, double toHz, double seconds, double gain) {
    const int count = static_cast<int>(seconds * SAMPLE_RATE);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double progress = static_cast<double>(i) / (count - 1);
        const double hz = fromHz * std::pow(toHz / fromHz, progress);
        phase += hz / SAMPLE_RATE;
        // The sum of the first odd harmonics: a square wave without its harshness.
        const double angle = 2.0 * PI * phase;
        const double wave =
            std::sin(angle) + std::sin(3.0 * angle) / 3.0 + std::sin(5.0 * angle) / 5.0;
        const double attack = std::fmin(1.0, i / (0.004 * SAMPLE_RATE));
        const double fall = std::exp(-4.0 * progress) * (1.0 - progress);
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(32767.0 * gain * wave * attack * fall));
    }
    return samples;
}

void put32(std::FILE* file, std::uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

void put16(std::FILE* file, std::uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "examplesounds: cannot write %s\n", path.c_str());
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(file, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);              // size of the format block
    put16(file, 1);               // PCM
    put16(file, 1);               // mono
    put32(file, SAMPLE_RATE);     // samples per second
    put32(file, SAMPLE_RATE * 2); // bytes per second
    put16(file, 2);               // bytes per sample frame
    put16(file, 16);              // bits per sample
    std::fwrite("data", 1, 4, file);
    put32(file, dataBytes);
    for (std::int16_t sample : samples) {
        put16(file, static_cast<std::uint16_t>(sample));
    }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: examplesounds <outdir>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // A dull thud, falling in pitch, for running into a wall.
    return writeWav(dir + "bump.wav", glide(220.0, 70.0, 0.15, 0.45)) ? 0 : 1;
}
