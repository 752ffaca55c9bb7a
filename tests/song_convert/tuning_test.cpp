// The instrument bank in tune: key 69 of every pitched General MIDI program, converted and played through the
// game's player and either FM chip core, sounds at 440 Hz within 25 cents, its pitch read from the spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "convert.h"
#include "midi_builder.h"
#include "song_play.h"

namespace {

constexpr std::size_t FFT_SIZE = 32768;  // 0.66 s: partials 1.5 Hz apart are told apart
constexpr double START_SECONDS = 0.05;   // past the attack
constexpr double LOWEST_HZ = 100;
constexpr double STRONG_DB = 30;
constexpr int MAX_HARMONIC = 16;

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

struct Peak {
    double hz, db;
};

// The spectrum's peaks, strongest first among neighbours: a vibrato's sidebands within 4 % of a partial are
// taken with it.
std::vector<Peak> partials(std::span<const std::int16_t> samples) {
    const auto start = static_cast<std::size_t>(START_SECONDS * OPL_NATIVE_RATE_HZ);
    std::vector<std::complex<double>> a(FFT_SIZE);
    for (std::size_t i = 0; i < FFT_SIZE && start + i < samples.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / FFT_SIZE);
        a[i] = samples[start + i] * hann;
    }
    fft(a);
    std::vector<double> db(FFT_SIZE / 2);
    for (std::size_t i = 0; i < db.size(); ++i) db[i] = 20 * std::log10(std::abs(a[i]) + 1e-9);
    std::vector<Peak> peaks;
    const auto low = static_cast<std::size_t>(LOWEST_HZ * FFT_SIZE / OPL_NATIVE_RATE_HZ);
    for (std::size_t i = low; i + 1 < db.size(); ++i) {
        if (db[i] < db[i - 1] || db[i] <= db[i + 1]) continue;
        // Parabolic interpolation of the log spectrum finds the partial between two bins.
        const double offset = 0.5 * (db[i - 1] - db[i + 1]) / (db[i - 1] - 2 * db[i] + db[i + 1]);
        const Peak peak{(static_cast<double>(i) + offset) * OPL_NATIVE_RATE_HZ / FFT_SIZE, db[i]};
        if (!peaks.empty() && peak.hz < peaks.back().hz * 1.04) {
            if (peak.db > peaks.back().db) peaks.back() = peak;
        } else {
            peaks.push_back(peak);
        }
    }
    return peaks;
}

Peak strongest(std::span<const Peak> peaks) {
    return *std::max_element(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.db < b.db; });
}

// The fundamental of the harmonic series that the partials within 30 dB of the strongest belong to, so that
// a weak fundamental still counts while one far below the rest does not.
double series_pitch(std::span<const Peak> peaks) {
    const double top = strongest(peaks).db;
    std::vector<double> strong;
    for (const Peak& p : peaks) {
        if (p.db > top - STRONG_DB) strong.push_back(p.hz);
    }
    for (int k = 1; k <= MAX_HARMONIC; ++k) {
        const double f = strong.front() / k;
        if (f < LOWEST_HZ) break;
        if (std::all_of(strong.begin(), strong.end(),
                        [f](double hz) { return std::abs(hz - std::round(hz / f) * f) <= 0.03 * f; })) {
            return f;
        }
    }
    return strong.front();
}

// The partials of a program's key 69, converted and played through the game's player and FM chip.
std::vector<Peak> partials_of_program(int program, OplCore core) {
    MidiTrack t;
    t.at(0, {0xC0, static_cast<std::uint8_t>(program)}).at(0, {0x90, 69, 127}).at(960, {0x80, 69, 0}).end();
    const ConvertResult r = convert_midi(midi_file(480, {t}), {.set_level = false});
    EXPECT_EQ(r.error, "");
    return partials(play_song(r.mdi, START_SECONDS + 0.7, core).samples);
}

// The struck and plucked timbres (mallets, bells, kalimba, shamisen, steel drums) are heard at their strike
// tone, the strongest partial; the others at the fundamental of their harmonic series.
bool rings_at_strike_tone(int program) {
    return (program >= 8 && program <= 15) || program == 96 || program == 98 || program == 106 || program == 108 ||
           (program >= 112 && program <= 114);
}

// Programs 112..127 are percussion and sound effects: their pitch is the bank's, kept as it is.
TEST(ConvertTuning, EveryPitchedProgramPlaysA4Within25CentsOnBothCores) {
    for (const OplCore core : {OplCore::nuked, OplCore::mame}) {
        for (int program = 0; program < 112; ++program) {
            const auto peaks = partials_of_program(program, core);
            ASSERT_FALSE(peaks.empty()) << "program " << program << " is heard";
            const double hz = rings_at_strike_tone(program) ? strongest(peaks).hz : series_pitch(peaks);
            const double cents = 1200 * std::log2(hz / 440.0);
            EXPECT_LT(std::abs(cents), 25)
                << "program " << program << " sounds at " << hz << " Hz on core " << static_cast<int>(core);
        }
    }
}

}  // namespace
