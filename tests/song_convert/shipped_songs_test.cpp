// The nine songs the game ships, as the build made them: within the player's limits, 30 to 90 seconds long,
// every note released, melody, bass, harmony and drums, and, played through the game's player, unclipped with
// either emulator core, at one level, and back in step when the song starts over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>

#include "platform/devices/files.h"
#include "song_check.h"
#include "song_play.h"
#include "sound/mdi_file.h"

namespace {

const std::filesystem::path DATA = ZEPLO_TEST_DATA_DIR;
const char* const SONGS[] = {"zeplo0.mdi", "zeplo1.mdi", "zeplo2.mdi", "zeplo3.mdi",  "zeplo4.mdi",
                             "zeplo5.mdi", "zeplo6.mdi", "zeplo7.mdi", "zeplo_iv.mdi"};
constexpr double PIT_HZ = 1193182.0;

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seconds from the song's first sounding tick to the same tick of its next pass, as the player's timer counts
// them: each tick lasts ((tempo / 1000) x 1194 / division) / 1,193,182 s, and the restart comes one tick after
// the end.
double period_seconds(const SmfSong& song) {
    std::uint32_t tempo = 500000;
    double seconds = 0;
    std::uint32_t tick = 1;
    auto tick_seconds = [&] { return static_cast<double>((tempo / 1000) * 1194 / song.division) / PIT_HZ; };
    for (const SmfEvent& e : song.tracks[0].events) {
        if (e.tick > tick) {
            seconds += (e.tick - tick) * tick_seconds();
            tick = e.tick;
        }
        if (e.status == 0xFF && e.data1 == 0x51) tempo = e.meta[0] << 16 | e.meta[1] << 8 | e.meta[2];
    }
    return seconds + (song.tracks[0].end_tick - tick + 1) * tick_seconds();
}

// Loudness in windows of 10 ms.
std::vector<double> envelope(std::span<const std::int16_t> samples) {
    constexpr std::size_t WINDOW = OPL_NATIVE_RATE_HZ / 100;
    std::vector<double> out;
    for (std::size_t at = 0; at + WINDOW <= samples.size(); at += WINDOW) {
        double sum = 0;
        for (std::size_t i = at; i < at + WINDOW; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / WINDOW));
    }
    return out;
}

double correlation(std::span<const double> a, std::span<const double> b) {
    const std::size_t n = std::min(a.size(), b.size());
    const double ma = std::accumulate(a.begin(), a.begin() + n, 0.0) / n;
    const double mb = std::accumulate(b.begin(), b.begin() + n, 0.0) / n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

class ShippedSong : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedSong, IsAFullArrangementThatFitsThePlayer) {
    const auto bytes = read_bytes(DATA / GetParam());
    ASSERT_FALSE(bytes.empty()) << "the build makes " << GetParam();
    EXPECT_EQ(mdi_check_song(bytes), std::nullopt);
    expect_playable(bytes);
    const SmfSong song = read_song(bytes);
    const double seconds = period_seconds(song);
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 90.0);
    // A pass is a whole number of eighth notes (a whole number of bars, an upbeat included), so the repeat keeps
    // the beat.
    EXPECT_EQ(song.tracks[0].end_tick % (song.division / 2), 0u) << song.tracks[0].end_tick << " ticks";
    // Drums on the rhythm voices, and at some moment melody, bass and a chord of harmony at once.
    const auto adlib = adlib_events(song);
    EXPECT_EQ(adlib.at(0).data, std::vector<std::uint8_t>{1});
    std::set<int> drums;
    std::set<int> sounding;
    std::size_t most = 0;
    for (const SmfEvent& e : song.tracks[0].events) {
        const int type = e.status >> 4, voice = e.status & 0x0F;
        if (is_note_off(e)) {
            sounding.erase(voice);
        } else if (type == 0x9) {
            (voice >= 6 ? drums : sounding).insert(voice);
        }
        most = std::max(most, sounding.size());
    }
    EXPECT_GE(drums.size(), 2u);
    EXPECT_GE(most, 3u);
}

// The game names its songs in capitals ("ZEPLO_IV.MDI"); the files device finds them whatever their case.
std::string game_name(std::string_view file) {
    std::string name(file);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

TEST_P(ShippedSong, PlaysUnclippedAndStartsOverInStep) {
    pc_files_set_data_dir(DATA);
    const auto found = pc_files_find(game_name(GetParam()));
    ASSERT_TRUE(found.has_value()) << game_name(GetParam());
    const auto bytes = read_bytes(*found);
    ASSERT_FALSE(bytes.empty());
    const double period = period_seconds(read_song(bytes));
    constexpr double COMPARED = 6.0;
    const PlayedSong played = play_song(bytes, period + COMPARED);
    ASSERT_EQ(played.result, MDI_OK);
    const auto [low, high] = std::minmax_element(played.samples.begin(), played.samples.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
    EXPECT_GT(*high - *low, 4000);
    EXPECT_FALSE(clips(play_song(bytes, period, OplCore::mame).samples)) << "with the MAME core";

    // The second pass sounds like the first, from the moment the timer says it must start.
    const std::size_t period_samples = static_cast<std::size_t>(std::lround(period * OPL_NATIVE_RATE_HZ));
    // The songs are heard back to back: each pass sits within a decibel of -20.5 dBFS, so any two lie within 2.
    EXPECT_NEAR(rms_db(std::span<const std::int16_t>(played.samples).first(period_samples)), -20.5, 1.0);
    const std::size_t compared = static_cast<std::size_t>((COMPARED - 1) * OPL_NATIVE_RATE_HZ);
    const auto first = envelope(std::span<const std::int16_t>(played.samples).first(compared));
    constexpr int MS = OPL_NATIVE_RATE_HZ / 1000;
    double best = -1;
    int best_lag_ms = 0;
    for (int lag_ms = -20; lag_ms <= 20; ++lag_ms) {
        const auto second =
            envelope(std::span<const std::int16_t>(played.samples).subspan(period_samples + lag_ms * MS, compared));
        const double c = correlation(first, second);
        if (c > best) {
            best = c;
            best_lag_ms = lag_ms;
        }
    }
    EXPECT_GT(best, 0.9);
    EXPECT_LE(std::abs(best_lag_ms), 3) << "the second pass starts " << best_lag_ms << " ms off";
    const auto heard = envelope(played.samples);
    const auto start = static_cast<std::ptrdiff_t>(period_samples / (OPL_NATIVE_RATE_HZ / 100));
    // No hole at the seam: the last and first half second are heard.
    const double whole = std::accumulate(heard.begin(), heard.end(), 0.0) / heard.size();
    for (std::ptrdiff_t at : {start - 50, start}) {
        const double part = std::accumulate(heard.begin() + at, heard.begin() + at + 50, 0.0) / 50;
        EXPECT_GT(part, whole * 0.1) << "window at " << at * 10 << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, ShippedSong, ::testing::ValuesIn(SONGS),
                         [](const ::testing::TestParamInfo<const char*>& song) {
                             return std::filesystem::path(song.param).stem().string();
                         });

}  // namespace
