// Synthesises the game's background music: short loops of bass, chords, an arpeggio and hats,
// written as Ogg Vorbis with libsndfile. Deterministic: the same build writes the same tracks.
//   musicgen OUT_DIR
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Track {
    const char* name;
    double bpm;
    int rootMidi;                  // key of the progression
    std::vector<int> progression;  // chord roots in semitones from the key, one per bar
    bool minor;
    int bars;
};

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A small, fixed noise source for the hats.
struct Noise {
    std::uint32_t state = 0x1234567u;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

double Envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

std::vector<float> Render(const Track& track) {
    const double beat = 60.0 / track.bpm;
    const double bar = beat * 4;
    const double length = bar * track.bars;
    std::vector<float> out(static_cast<size_t>(length * kRate));
    Noise noise;
    const int third = track.minor ? 3 : 4;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        int barIndex = static_cast<int>(t / bar);
        int chord = track.progression[barIndex % track.progression.size()];
        double inBar = t - barIndex * bar;
        double inBeat = std::fmod(t, beat);
        int beatIndex = static_cast<int>(inBar / beat);
        double root = track.rootMidi + chord;

        // Bass: the root on every beat, an octave jump on the off-beats.
        double bassNote = root - 24 + ((beatIndex % 2) ? 12 : 0);
        double bass = std::sin(2 * kPi * Midi(bassNote) * t) * Envelope(inBeat, 0.01, beat * 0.5) * 0.35;

        // Pad: the triad, soft and steady through the bar.
        double pad = 0;
        for (int step : {0, third, 7}) pad += std::sin(2 * kPi * Midi(root + step) * t);
        pad *= 0.07 * (0.6 + 0.4 * std::sin(2 * kPi * t / bar));

        // Arpeggio: eighth notes up the chord.
        double eighth = beat / 2;
        int arpIndex = static_cast<int>(inBar / eighth);
        static const int pattern[] = {0, 7, 12, 7, 3, 7, 12, 15};
        int arpStep = pattern[arpIndex % 8];
        if (arpStep == 3 || arpStep == 15) arpStep += third - 3;
        double arpT = std::fmod(inBar, eighth);
        double f = Midi(root + 12 + arpStep);
        double arp = (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t)) * Envelope(arpT, 0.005, 0.12) * 0.16;

        // Hats on the off-beat eighths, a kick on every beat.
        double hat = (arpIndex % 2) ? noise.Next() * Envelope(arpT, 0.001, 0.03) * 0.08 : 0.0;
        double kick =
            std::sin(2 * kPi * (50 + 90 * std::exp(-inBeat * 30)) * inBeat) * Envelope(inBeat, 0.002, 0.12) * 0.4;

        // Fade in and out so a loop never clicks.
        double fade = std::min({1.0, t / 0.5, (length - t) / 1.0});
        out[i] = static_cast<float>(std::tanh((bass + pad + arp + hat + kick) * 1.2) * 0.8 * fade);
    }
    return out;
}

bool Write(const std::filesystem::path& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.25;  // small files; it is background music on a phone speaker
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen OUT_DIR\n");
        return 2;
    }
    const std::vector<Track> tracks = {
        {"city_lights", 112, 57, {0, 5, 7, 5}, false, 8},  // A major, I-IV-V-IV
        {"night_drive", 96, 52, {0, 8, 3, 10}, true, 6},   // E minor, i-VI-III-VII
        {"open_road", 128, 60, {0, 7, 9, 5}, false, 10},   // C major, I-V-vi-IV
    };
    std::filesystem::create_directories(argv[1]);
    for (const Track& t : tracks) {
        auto path = std::filesystem::path(argv[1]) / (std::string(t.name) + ".ogg");
        if (!Write(path, Render(t))) return 1;
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
