// The drum kit as heard: every percussion key, converted and played through the game's player on both FM
// chip cores, sounds at the level of the kit's other drums, however short its note.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "convert.h"
#include "midi_builder.h"
#include "song_play.h"

namespace {

constexpr int FIRST_KEY = 27;  // the extended kits' keys around General MIDI's 35..81
constexpr int LAST_KEY = 87;
constexpr std::uint16_t DIVISION = 480;  // 1,000 ticks a second at the default tempo
constexpr double WINDOW_DB = 8;
constexpr std::array<OplCore, 2> CORES = {OplCore::nuked, OplCore::mame};

const char* core_name(OplCore core) { return core == OplCore::nuked ? "Nuked" : "MAME"; }

// The highest sample, dBFS, of the sound once a slow average is taken off: the cymbal's and hi-hat's noise
// waves can leave a constant, which is not heard.
double heard_peak_db(std::span<const std::int16_t> samples) {
    constexpr double AVERAGE = 0.0025;  // a high-pass at about 20 Hz
    double average = 0;
    double top = 1;
    for (const std::int16_t s : samples) {
        average += (s - average) * AVERAGE;
        top = std::max(top, std::abs(s - average));
    }
    return 20 * std::log10(top / 32768.0);
}

// One hit of `key` with a note of `ticks`, converted and played. On the melodic voices, seven notes held
// beside it make the melodic mode the one that cuts none; at velocity 1 they stay 47 dB down.
double hit_db(int key, std::uint32_t ticks, OplCore core, bool on_melodic_voices = false) {
    const auto k = static_cast<std::uint8_t>(key);
    MidiTrack t;
    for (std::uint8_t n = 0; on_melodic_voices && n < 7; ++n) t.at(0, {0x90, static_cast<std::uint8_t>(40 + n), 1});
    t.at(0, {0x99, k, 100}).at(ticks, {0x89, k, 0}).at(DIVISION, {0xB0, 123, 0}).end();
    const ConvertResult r = convert_midi(midi_file(DIVISION, {t}), {.set_level = false});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.percussive, !on_melodic_voices);
    return heard_peak_db(play_song(r.mdi, 0.6, core).samples);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// On the rhythm voices and on the melodic voices alike.
TEST(ConvertDrums, EveryKeySoundsOnBothCoresAtTheKitsLevel) {
    for (const bool on_melodic_voices : {false, true}) {
        const char* mode = on_melodic_voices ? " on the melodic voices" : " on the rhythm voices";
        std::map<OplCore, std::map<int, double>> peak;
        for (const OplCore core : CORES) {
            for (int key = FIRST_KEY; key <= LAST_KEY; ++key) {
                peak[core][key] = hit_db(key, DIVISION / 4, core, on_melodic_voices);
            }
        }
        for (const OplCore core : CORES) {
            std::vector<double> kit;
            for (const auto& [key, db] : peak[core]) kit.push_back(db);
            const double level = median(kit);
            for (const auto& [key, db] : peak[core]) {
                EXPECT_NEAR(db, level, WINDOW_DB) << "key " << key << " on " << core_name(core) << mode;
            }
        }
        for (int key = FIRST_KEY; key <= LAST_KEY; ++key) {
            EXPECT_NEAR(peak[OplCore::nuked][key], peak[OplCore::mame][key], WINDOW_DB) << "key " << key << mode;
        }
    }
}

// A hit whose note off comes at once, or a tick later, sounds like one held a quarter of a second: drums of
// slow attack (the hi-hats) and of fast (snare, bass drum, cymbal, whistle).
TEST(ConvertDrums, AHitSoundsWhateverItsNoteOffTime) {
    for (const OplCore core : CORES) {
        for (const int key : {36, 38, 44, 46, 49, 72, 76}) {
            const double held = hit_db(key, DIVISION / 4, core);
            for (const std::uint32_t ticks : {0u, 1u}) {
                EXPECT_NEAR(hit_db(key, ticks, core), held, 3)
                    << "key " << key << ", " << ticks << " ticks on " << core_name(core);
            }
        }
    }
}

}  // namespace
