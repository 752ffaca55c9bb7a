// The MIDI converter: voices for chords and their stealing, timbres, percussion, tempo, bends, volumes, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <set>

#include "convert.h"
#include "convert_bank.h"
#include "convert_groups.h"
#include "midi_builder.h"
#include "song_check.h"
#include "sound/opl.h"

namespace {

// The velocities as folded: these songs are too short to be moved to the game's level.
ConvertResult convert_ok(const std::vector<std::uint8_t>& midi) {
    ConvertResult r = convert_midi(midi, {.set_level = false});
    EXPECT_EQ(r.error, "");
    expect_playable(r.mdi);
    return r;
}

// The key the chip is given for a key of a melodic program: the bank's offset, and the octave its tuning needs.
int played_key(int program, int key) { return key + bank_program(program).note_offset + 12; }

TEST(ConvertVoices, ChordOnOneChannelGetsAVoicePerNote) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(0, {0x90, 64, 100}).at(0, {0x90, 67, 100});
    t.at(480, {0x80, 60, 0}).at(0, {0x80, 64, 0}).at(0, {0x80, 67, 0}).end();
    const ConvertResult r = convert_ok(midi_file(480, {t}, 0));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    const auto off = messages(song, 0x8);
    ASSERT_EQ(on.size(), 3u);
    // Velocity 100 at the default channel volume of 100: 8.3 dB down, on the chip's 47.25 dB.
    EXPECT_EQ(on[0], (SongNote{1, 0, played_key(0, 60), 105}));
    EXPECT_EQ(on[1], (SongNote{1, 1, played_key(0, 64), 105}));
    EXPECT_EQ(on[2], (SongNote{1, 2, played_key(0, 67), 105}));
    ASSERT_EQ(off.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(off[i].voice, i);
        EXPECT_EQ(off[i].tick, 240u) << "division 480 becomes 240; the notes end with the song";
    }
    EXPECT_EQ(r.stolen, 0);
}

TEST(ConvertVoices, TenNotesStealTheOldest) {
    MidiTrack t;
    for (int k = 0; k < 10; ++k) t.at(k == 0 ? 0 : 10, {0x90, static_cast<std::uint8_t>(50 + k), 90});
    t.at(100, {0xB0, 123, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    ASSERT_EQ(on.size(), 10u);
    std::set<int> voices;
    for (int k = 0; k < 9; ++k) voices.insert(on[k].voice);
    EXPECT_EQ(voices.size(), 9u);
    EXPECT_EQ(on[9].voice, on[0].voice);
    const auto off = messages(song, 0x8);
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(off[0], (SongNote{on[9].tick, on[0].voice, on[0].key, 0})) << "the stolen note is keyed off first";
    EXPECT_EQ(r.stolen, 1);
}

TEST(ConvertVoices, FreedVoicesWithTheInstrumentComeFirstAndRestruckKeysKeepTheirVoice) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(0, {0x90, 62, 100}).at(10, {0x80, 60, 0}).at(10, {0x80, 62, 0});
    t.at(10, {0x90, 64, 100}).at(10, {0x90, 64, 100}).at(10, {0x80, 64, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[2].voice, 0) << "the piano's least recently freed voice, not a fresh one";
    EXPECT_EQ(on[3].voice, 0) << "the same key struck again on its channel";
    const auto adlib = adlib_events(song);
    EXPECT_EQ(std::count_if(adlib.begin(), adlib.end(), [](const AdlibEvent& a) { return a.code == 1; }), 2);
    EXPECT_EQ(r.stolen, 0);
}

TEST(ConvertVoices, ANoteThatEndsWhereItBeginsIsNotLeftSounding) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(10, {0x90, 62, 100}).at(0, {0x80, 62, 0}).at(50, {0x80, 60, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    const auto off = messages(song, 0x8);
    ASSERT_EQ(on.size(), 2u);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[0].tick, on[1].tick);
    EXPECT_EQ(off[0].voice, on[1].voice);
}

TEST(ConvertVoices, SustainPedalHoldsNotesUntilReleased) {
    MidiTrack t;
    t.at(0, {0xB0, 64, 127}).at(0, {0x90, 60, 100}).at(10, {0x80, 60, 0}).at(30, {0xB0, 64, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const auto off = messages(read_song(r.mdi), 0x8);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].tick, 40u);
}

TEST(ConvertTimbres, AVoiceGetsATimbreEventWhenItTakesAnotherInstrument) {
    MidiTrack t;
    t.at(0, {0xC0, 40}).at(0, {0xC1, 73});
    t.at(0, {0x90, 60, 100}).at(0, {0x91, 72, 100}).at(60, {0x80, 60, 0}).at(0, {0x81, 72, 0});
    t.at(60, {0x90, 62, 100}).at(60, {0x80, 62, 0});                   // violin again: its voice, no new timbre
    t.at(0, {0xC0, 0}).at(60, {0x90, 64, 100}).at(60, {0x80, 64, 0});  // piano: a timbre event first
    t.end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    std::vector<AdlibEvent> timbres;
    for (const AdlibEvent& a : adlib_events(song)) {
        if (a.code == 1) timbres.push_back(a);
    }
    ASSERT_EQ(on.size(), 4u);
    ASSERT_EQ(timbres.size(), 3u);
    auto expect_timbre = [](const AdlibEvent& a, int voice, int program, std::uint32_t tick) {
        ASSERT_EQ(a.data.size(), 29u);
        EXPECT_EQ(a.data[0], voice);
        EXPECT_EQ(a.tick, tick);
        const auto& want = bank_program(program).timbre;
        EXPECT_TRUE(std::equal(want.begin(), want.end(), a.data.begin() + 1)) << "program " << program;
    };
    expect_timbre(timbres[0], on[0].voice, 40, 1);
    expect_timbre(timbres[1], on[1].voice, 73, 1);
    EXPECT_EQ(on[2].voice, on[0].voice);
    EXPECT_EQ(on[2].key, played_key(40, 62));
    expect_timbre(timbres[2], on[3].voice, 0, on[3].tick);
    EXPECT_EQ(on[3].key, played_key(0, 64));
}

// Ten instruments taking turns on nine voices: the timbre a reload replaces is the one needed again last, so
// about one note in nine reloads (taking the least recent voice would reload for every note).
TEST(ConvertTimbres, AReloadReplacesTheTimbreNeededLast) {
    constexpr int PARTS = 10;
    constexpr int ROUNDS = 90;
    MidiTrack t;
    for (int c = 0; c < PARTS; ++c) {
        const auto channel = static_cast<std::uint8_t>(c < 9 ? c : 10);
        t.at(0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(c * 8)});
    }
    for (int i = 0; i < PARTS * ROUNDS; ++i) {
        const auto channel = static_cast<std::uint8_t>(i % PARTS < 9 ? i % PARTS : 10);
        t.at(2, {static_cast<std::uint8_t>(0x90 | channel), 60, 100})
            .at(2, {static_cast<std::uint8_t>(0x80 | channel), 60, 0});
    }
    t.end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    EXPECT_TRUE(r.steps.empty());
    const auto adlib = adlib_events(read_song(r.mdi));
    const auto reloads = std::count_if(adlib.begin(), adlib.end(), [](const AdlibEvent& a) { return a.code == 1; });
    EXPECT_GE(reloads, PARTS * ROUNDS / 9);
    EXPECT_LE(reloads, PARTS + PARTS * ROUNDS / 9);
}

// Keys the bank leaves empty and keys outside 35..81 go to the voice of a drum of their kind: sticks to the
// snare's (a side stick), surdos and congas to the tom-tom, the splash to the cymbal, the shaker to the hi-hat.
TEST(ConvertPercussion, KeysGoToTheNearestRhythmVoiceWithTheirOwnTimbre) {
    struct Case {
        std::uint8_t key;
        int voice;
    };
    const Case cases[] = {{36, 6},  {35, 6},  {38, 7}, {39, 7}, {45, 8}, {50, 8}, {49, 9}, {51, 9},
                          {42, 10}, {46, 10}, {31, 7}, {86, 8}, {87, 8}, {64, 8}, {55, 9}, {82, 10}};
    for (const Case& c : cases) {
        MidiTrack t;
        t.at(0, {0x99, c.key, 100}).at(30, {0x89, c.key, 0}).end();
        const ConvertResult r = convert_ok(midi_file(120, {t}));
        EXPECT_TRUE(r.percussive);
        const SmfSong song = read_song(r.mdi);
        const auto adlib = adlib_events(song);
        EXPECT_EQ(adlib[0].data, std::vector<std::uint8_t>{1}) << "rhythm mode first";
        const auto on = messages(song, 0x9);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0].voice, c.voice) << "key " << int{c.key};
        const BankInstrument& drum = bank_drum(c.key);
        EXPECT_EQ(on[0].key, drum.fixed_note + 12);
        const auto timbre = std::find_if(adlib.begin(), adlib.end(), [](const AdlibEvent& a) { return a.code == 1; });
        ASSERT_NE(timbre, adlib.end());
        ASSERT_EQ(timbre->data.size(), 29u);
        EXPECT_EQ(timbre->data[0], c.voice);
        // The bass drum has both operators; a single-slot drum gets the carrier, which is what is heard.
        const int from = c.voice == 6 ? 0 : 13;
        EXPECT_TRUE(std::equal(drum.timbre.begin() + from, drum.timbre.begin() + from + 13, timbre->data.begin() + 1));
        EXPECT_EQ(timbre->data[27], c.voice == 6 ? drum.timbre[26] : drum.timbre[27]);
    }
}

TEST(ConvertPercussion, ASongTooBigWithEveryKeysTimbreKeepsOneTimbreForEachDrum) {
    MidiTrack t;
    for (int i = 0; i < 1700; ++i) {
        const std::uint8_t key = i % 2 == 0 || i % 17 == 0 ? 42 : 46;  // closed hi-hat the more often
        t.at(0, {0x99, key, 100}).at(10, {0x89, key, 0});
    }
    t.end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    std::vector<AdlibEvent> timbres;
    for (const AdlibEvent& a : adlib_events(read_song(r.mdi))) {
        if (a.code == 1) timbres.push_back(a);
    }
    ASSERT_EQ(timbres.size(), 1u);
    const auto& closed = bank_drum(42).timbre;
    EXPECT_EQ(timbres[0].data[0], 10);
    EXPECT_TRUE(std::equal(closed.begin() + 13, closed.begin() + 26, timbres[0].data.begin() + 1));
    EXPECT_EQ(r.notes, 1700);
}

// Rhythm mode leaves 6 melodic voices; melodic mode plays the drums on any of its 9. The song takes the mode
// that cuts fewer notes (rhythm mode on a tie), so a song that never sounds more than 9 notes loses none.
TEST(ConvertPercussion, TheModeThatCutsFewerNotesIsChosen) {
    struct Case {
        const char* what;
        int melodic, drums;  // notes struck at once
        bool rhythm;
        int cut;
    };
    const Case cases[] = {
        {"7 notes and a hi-hat", 7, 1, false, 0},
        {"6 notes and 3 drums", 6, 3, true, 0},
        {"9 notes and a hi-hat", 9, 1, false, 1},
    };
    constexpr std::uint8_t DRUM_KEYS[] = {42, 36, 38};  // one for each of three rhythm voices
    for (const Case& c : cases) {
        MidiTrack t;
        for (int d = 0; d < c.drums; ++d) t.at(0, {0x99, DRUM_KEYS[d], 100});
        for (int k = 0; k < c.melodic; ++k) t.at(0, {0x90, static_cast<std::uint8_t>(60 + k), 100});
        t.at(50, {0xB0, 123, 0}).at(0, {0xB9, 123, 0}).end();
        const ConvertResult r = convert_ok(midi_file(120, {t}));
        EXPECT_EQ(r.percussive, c.rhythm) << c.what;
        EXPECT_EQ(r.lost(), c.cut) << c.what;
        const auto on = messages(read_song(r.mdi), 0x9);
        EXPECT_EQ(static_cast<int>(on.size()), c.melodic + c.drums) << c.what;
    }
}

TEST(ConvertPercussion, ADrumStruckAgainKeepsItsVoice) {
    MidiTrack t;
    t.at(0, {0x99, 42, 100}).at(10, {0x99, 42, 100}).at(10, {0x89, 42, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const auto on = messages(read_song(r.mdi), 0x9);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].voice, on[1].voice);
    EXPECT_EQ(r.stolen, 0);
}

TEST(ConvertTempo, TempoMapIsKeptInTheNewDivision) {
    MidiTrack t;
    t.at(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0});  // 600,000 us
    t.at(0, {0x90, 60, 100}).at(960, {0x80, 60, 0});
    t.at(0, {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80});  // 400,000 us
    t.at(0, {0x90, 62, 100}).at(480, {0x80, 62, 0}).end();
    const ConvertResult r = convert_ok(midi_file(480, {t}));
    const SmfSong song = read_song(r.mdi);
    EXPECT_EQ(song.division, 240);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;
    for (const SmfEvent& e : song.tracks[0].events) {
        if (e.status == 0xFF && e.data1 == 0x51) {
            tempos.push_back({e.tick, e.meta[0] << 16 | e.meta[1] << 8 | e.meta[2]});
        }
    }
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {{0, 600000}, {481, 400000}};
    EXPECT_EQ(tempos, want);
    EXPECT_EQ(song.tracks[0].end_tick, 720u);
}

// The player runs a restarted song's time-0 events and its next ones together. The set-up stands at time 0,
// an empty event at tick 1 takes the lost delay (an opening rest is kept), and the song ends one tick before
// its music so that the restart's own tick makes each pass exactly as long as the music.
TEST(ConvertTempo, RestartsKeepTheOpeningRestAndTheLength) {
    MidiTrack t;
    t.at(480, {0x90, 60, 100}).at(480, {0x80, 60, 0}).end();
    const ConvertResult r = convert_ok(midi_file(480, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto& events = song.tracks[0].events;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(events.at(i).tick, 0u) << "set-up";
    EXPECT_EQ(events.at(3).tick, 1u);
    EXPECT_EQ(events.at(3).status, 0xFF);
    EXPECT_EQ(events.at(3).data1, 0x01);
    EXPECT_EQ(messages(song, 0x9).at(0).tick, 241u);
    EXPECT_EQ(messages(song, 0x8).at(0).tick, 480u);
    EXPECT_EQ(song.tracks[0].end_tick, 480u);
}

TEST(ConvertTempo, SlowTempoGetsADivisionThatTheTimerCanCount) {
    MidiTrack t;
    t.at(0, {0xFF, 0x51, 0x03, 0x2D, 0xC6, 0xC0});  // 3,000,000 us: a quarter note of three seconds
    t.at(0, {0x90, 60, 100}).at(24, {0x80, 60, 0}).end();
    const ConvertResult r = convert_ok(midi_file(24, {t}));
    const SmfSong song = read_song(r.mdi);
    EXPECT_LE((3000000 / 1000) * 1194 / song.division, 65535);
    const auto off = messages(song, 0x8);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].tick, song.division) << "the note still lasts a quarter";
}

TEST(ConvertTempo, LongPausesAreSplitForTheSixteenBitCount) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(200000, {0x80, 60, 0}).end();
    const ConvertResult r = convert_ok(midi_file(240, {t}));
    const SmfSong song = read_song(r.mdi);
    std::uint32_t last = 0;
    for (const SmfEvent& e : song.tracks[0].events) {
        EXPECT_LE(e.tick - last, 65535u);
        last = e.tick;
    }
    EXPECT_EQ(messages(song, 0x8).at(0).tick, 200000u);
}

TEST(ConvertBends, BendsFollowTheirChannelInTheSongsBendRange) {
    MidiTrack t;
    t.at(0, {0xB0, 101, 0}).at(0, {0xB0, 100, 0}).at(0, {0xB0, 6, 12});  // channel 0: 12 semitones
    t.at(0, {0x90, 60, 100}).at(0, {0x91, 67, 100});
    t.at(10, {0xE0, 0x00, 0x60}).at(0, {0xE1, 0x00, 0x60});  // 12288 on both
    t.at(10, {0x80, 60, 0}).at(0, {0x81, 67, 0}).at(10, {0x91, 62, 100}).at(10, {0x81, 62, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto adlib = adlib_events(song);
    const auto range = std::find_if(adlib.begin(), adlib.end(), [](const AdlibEvent& a) { return a.code == 3; });
    ASSERT_NE(range, adlib.end());
    EXPECT_EQ(range->tick, 0u);
    EXPECT_EQ(range->data, std::vector<std::uint8_t>{12});
    const auto on = messages(song, 0x9);
    std::vector<std::pair<int, int>> bends;
    for (const SongNote& b : messages(song, 0xE)) {
        if (b.tick == 11) bends.push_back({b.voice, b.velocity * 128 + b.key});
    }
    // Channel 1 bends over the default 2 semitones: a sixth of the way in the song's range of 12.
    const int channel_1_bend = 8192 + 4096 * 2 / 12;
    const std::vector<std::pair<int, int>> want = {{on[0].voice, 12288}, {on[1].voice, channel_1_bend}};
    EXPECT_EQ(bends, want);
    // Channel 1's next note takes voice 0, which still has channel 0's bend: the note brings its own.
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[2].voice, 0);
    const auto bent = messages(song, 0xE);
    EXPECT_TRUE(std::any_of(bent.begin(), bent.end(), [&](const SongNote& b) {
        return b.voice == 0 && b.tick == on[2].tick && b.velocity * 128 + b.key == channel_1_bend;
    }));
}

// Velocity, volume and expression are gains of (x / 127) squared; the product's decibels go onto the chip's
// 63 steps of 0.75 dB that the driver scales by volume / 127.
TEST(ConvertVolumes, VelocityIsFoldedWithVolumeAndExpression) {
    MidiTrack t;
    t.at(0, {0xB0, 7, 64}).at(0, {0x90, 60, 127});
    t.at(10, {0xB0, 11, 64});  // expression halves the sounding note: sent as pressure
    t.at(10, {0x80, 60, 0}).at(0, {0xB0, 7, 0}).at(0, {0x90, 60, 1}).at(10, {0x80, 60, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].velocity, 95) << "volume 64: 11.9 dB down";
    EXPECT_EQ(on[1].velocity, 1) << "a silent channel still gives a note on, never velocity 0";
    const auto pressure = messages(song, 0xD);
    ASSERT_EQ(pressure.size(), 1u);
    EXPECT_EQ(pressure[0].tick, 11u);
    EXPECT_EQ(pressure[0].key, 63) << "expression 64 as well: 23.8 dB down";
}

TEST(ConvertInput, RunningStatusAndTracksMergeByTime) {
    MidiTrack conductor;
    conductor.at(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).end(200);
    MidiTrack a, b;
    a.at(0, {0x90, 60, 100}).at(0, {64, 100}).at(0, {67, 100});  // running status
    a.at(0, {0xFF, 0x01, 0x01, 'x'}).at(40, {0x80, 60, 0}).at(0, {64, 0}).at(0, {67, 0}).end();
    b.at(20, {0x91, 48, 80}).at(10, {48, 0});  // note off as note on with velocity 0, running
    b.at(0, {0x91, 50, 80}).at(0, {0xE1, 0x00, 0x50}).at(0, {0x00, 0x58}).at(5, {0x81, 50, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {conductor, a, b}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    ASSERT_EQ(on.size(), 5u);
    EXPECT_EQ(on[2].key, played_key(0, 67));
    EXPECT_EQ(on[3], (SongNote{21, 3, played_key(0, 48), 94}));
    const auto off = messages(song, 0x8);
    ASSERT_EQ(off.size(), 5u);
    EXPECT_EQ(off[0], (SongNote{31, 3, played_key(0, 48), 0}));
    EXPECT_EQ(song.tracks[0].end_tick, 200u) << "the song ends where its longest track ends";
    // The writer uses running status too: two bends of the voice share one status byte.
    const std::uint8_t bend = static_cast<std::uint8_t>(0xE0 | on[4].voice);
    const std::vector<std::uint8_t> bends = {bend, 0x00, 0x50, 0x00, 0x00, 0x58};
    EXPECT_NE(std::search(r.mdi.begin(), r.mdi.end(), bends.begin(), bends.end()), r.mdi.end());
}

TEST(ConvertInput, RunningStatusCarriesOverMetaEventsAsSequencersWriteIt) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(0, {0xFF, 0x06, 0x01, 'm'}).at(10, {60, 0}).at(10, {0xFF, 0x2F, 0x00});
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    ASSERT_EQ(messages(song, 0x9).size(), 1u);
    EXPECT_EQ(messages(song, 0x8).at(0).tick, 11u);
}

// Savings that change nothing the player plays: a note off shares the note ons' running status, a bend within
// the driver's sixteenth of a semitone is not sent, nor a volume that leaves the level registers as they are.
TEST(ConvertSize, LosslessSavings) {
    MidiTrack t;
    t.at(0, {0x90, 60, 100}).at(10, {0x80, 60, 0}).at(0, {0x90, 62, 100});
    t.at(5, {0xE0, 0x08, 0x40});  // 8200: the same sixteenth as no bend
    t.at(5, {0xE0, 0x00, 0x42});  // 8448: a sixteenth up at 2 semitones
    for (int e = 126; e >= 0; --e) t.at(1, {0xB0, 11, static_cast<std::uint8_t>(e)});
    t.at(10, {0x80, 62, 0}).end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    const SmfSong song = read_song(r.mdi);
    const auto on = messages(song, 0x9);
    ASSERT_EQ(on.size(), 2u);
    const auto key = static_cast<std::uint8_t>(on[0].key);
    const std::vector<std::uint8_t> chained = {0x90, key, static_cast<std::uint8_t>(on[0].velocity), 10, key, 0};
    EXPECT_NE(std::search(r.mdi.begin(), r.mdi.end(), chained.begin(), chained.end()), r.mdi.end());
    // The second note brings the voice's bend; of the two bends that follow, the one that moves the pitch.
    const auto bends = messages(song, 0xE);
    ASSERT_EQ(bends.size(), 2u);
    EXPECT_EQ(bends[0].velocity * 128 + bends[0].key, 8192);
    EXPECT_EQ(bends[1].velocity * 128 + bends[1].key, 8448);
    // Every pressure message moves the carrier's level; the fade of 127 steps needs fewer than 64 of them.
    const int carrier = 63 - bank_program(0).timbre[13 + 8];
    int previous = on[1].velocity;
    const auto pressure = messages(song, 0xD);
    EXPECT_LT(pressure.size(), 64u);
    EXPECT_GT(pressure.size(), 20u);
    for (const SongNote& p : pressure) {
        EXPECT_NE(opl_scaled_level(carrier, p.key), opl_scaled_level(carrier, previous)) << p.tick;
        previous = p.key;
    }
}

// A song too rich for the player is made to fit and says how, rather than being refused.
TEST(ConvertSize, RichSongsAreMadeToFit) {
    // Six cymbals taking turns on the rhythm voice they share reload its timbre for every note: the song is made
    // to fit and every note is heard.
    constexpr std::array<std::uint8_t, 6> CYMBALS = {49, 51, 52, 53, 57, 59};
    MidiTrack turns;
    for (int i = 0; i < 2500; ++i) {
        const std::uint8_t key = CYMBALS[static_cast<std::size_t>(i) % CYMBALS.size()];
        turns.at(2, {0x99, key, 100}).at(2, {0x89, key, 0});
    }
    turns.end();
    const ConvertResult r = convert_ok(midi_file(120, {turns}));
    ASSERT_FALSE(r.steps.empty());
    EXPECT_EQ(r.steps.front(), "each kind of drum keeps one timbre");
    EXPECT_EQ(r.notes, 2500);
    EXPECT_EQ(r.lost(), 0);
    EXPECT_TRUE(r.left_out.empty());

    // One part with more notes than fit: it is thinned evenly, as little as fits: a 64th more would not (each
    // note takes 6 bytes).
    MidiTrack huge;
    for (int i = 0; i < 12000; ++i) huge.at(1, {0x90, 60, 100}).at(1, {0x80, 60, 0});
    huge.end();
    const ConvertResult thinned = convert_ok(midi_file(120, {huge}));
    ASSERT_FALSE(thinned.steps.empty());
    EXPECT_EQ(thinned.steps.back(), "parts thinned (MIDI channels 1 to 56/64)");
    EXPECT_EQ(thinned.notes, 10500);
    EXPECT_GT((thinned.notes + 12000 / 64) * 6, 64000);
    // No encoding keeps more than 10,667 notes of 6 bytes in 64,000 (the file's header and its voices' last
    // note offs aside).
    EXPECT_EQ(thinned.bound_size, 12000 - 10667);
    EXPECT_GE(thinned.dropped, thinned.bound_size);
    EXPECT_EQ(r.bound_size, 0);

    // Beside it a part of few notes, the least needed, each note bent forty times: it is thinned, not left out,
    // though the busy part then has to give up more.
    MidiTrack few;
    for (int i = 0; i < 600; ++i) {
        few.at(i == 0 ? 0 : 5, {0x91, 72, 100});
        for (int b = 0; b < 40; ++b) few.at(5, {0xE1, 0, static_cast<std::uint8_t>(b % 2 == 0 ? 0x50 : 0x30)});
        few.at(5, {0x81, 72, 0});
    }
    few.end();
    const ConvertResult both = convert_ok(midi_file(120, {huge, few}));
    EXPECT_TRUE(both.left_out.empty());
    int few_played = 0;
    for (const SongNote& on : messages(read_song(both.mdi), 0x9)) few_played += on.key == played_key(0, 72) ? 1 : 0;
    EXPECT_GE(few_played, 600 / 8);
    EXPECT_TRUE(thinned.left_out.empty());
}

// Ten parts of two families take turns on the nine voices, each note sounding while the eight after it start:
// every note would reload its voice's timbre. With each family playing one instrument the song fits and no
// note is lost.
TEST(ConvertSize, AFamilyOfInstrumentsSharesOneTimbreBeforeNotesAreLost) {
    constexpr std::array<std::uint8_t, 10> PROGRAMS = {48, 49, 50, 51, 52, 40, 41, 42, 43, 44};  // strings
    constexpr std::array<std::uint8_t, 10> CHANNELS = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    MidiTrack t;
    for (std::size_t p = 0; p < PROGRAMS.size(); ++p) {
        t.at(0, {static_cast<std::uint8_t>(0xC0 | CHANNELS[p]), PROGRAMS[p]});
    }
    std::deque<std::uint8_t> sounding;
    for (int i = 0; i < 3000; ++i) {
        const std::uint8_t channel = CHANNELS[static_cast<std::size_t>(i) % CHANNELS.size()];
        std::uint32_t delta = 2;
        if (sounding.size() == 9) {
            t.at(delta, {static_cast<std::uint8_t>(0x80 | sounding.front()), 60, 0});
            sounding.pop_front();
            delta = 0;
        }
        t.at(delta, {static_cast<std::uint8_t>(0x90 | channel), 60, 100});
        sounding.push_back(channel);
    }
    for (const std::uint8_t channel : sounding) t.at(2, {static_cast<std::uint8_t>(0x80 | channel), 60, 0});
    t.end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    EXPECT_NE(std::find(r.steps.begin(), r.steps.end(), "each family of instruments plays one timbre"), r.steps.end());
    EXPECT_EQ(r.lost(), 0);
    using Timbre = std::array<std::uint8_t, MDI_TIMBRE_BYTES>;
    std::set<Timbre> timbres;
    for (const AdlibEvent& e : adlib_events(read_song(r.mdi))) {
        Timbre timbre{};
        if (e.code != 1 || e.data.size() != 1 + timbre.size()) continue;
        std::copy(e.data.begin() + 1, e.data.end(), timbre.begin());
        timbres.insert(timbre);
    }
    EXPECT_EQ(timbres, (std::set<Timbre>{bank_program(48).timbre, bank_program(40).timbre}));
}

// Nine parts of nine families play on, each on a voice of its own, and a tenth part comes in every other bar
// in place of one of them (the bass too): the parts it displaces would reload their timbres. Most of those notes are
// left out, each sparing a timbre event, rather than every part thinned; never the melody's or the bass's notes, and
// never a part whole.
TEST(ConvertSize, NotesThatWouldChangeATimbreGoBeforeTheMelodyAndTheBass) {
    constexpr std::uint8_t GUEST = 10;  // MIDI channel 11
    MidiTrack t;
    for (std::uint8_t c = 0; c < 9; ++c)
        t.at(0, {static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(c * 8)});
    t.at(0, {0xC0 | GUEST, 80});
    auto key_of = [](std::uint8_t channel) {
        return static_cast<std::uint8_t>(channel == 0 ? 84 : channel == 8 ? 36 : 60 + channel);
    };
    constexpr int ROUNDS = 1000;
    std::uint32_t delta = 0;
    int bass_rests = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const int out = round % 2 == 1 ? 1 + (round / 2) % 8 : -1;  // any part but the melody
        bass_rests += out == 8 ? 1 : 0;
        for (std::uint8_t c = 0; c < 9; ++c) {
            const std::uint8_t channel = static_cast<int>(c) == out ? GUEST : c;
            t.at(delta, {static_cast<std::uint8_t>(0x90 | channel), key_of(channel), 100});
            delta = 0;
        }
        delta = 4;
        for (std::uint8_t c = 0; c < 9; ++c) {
            const std::uint8_t channel = static_cast<int>(c) == out ? GUEST : c;
            t.at(delta, {static_cast<std::uint8_t>(0x80 | channel), key_of(channel), 0});
            delta = 0;
        }
        delta = 1;
    }
    t.end();
    const ConvertResult r = convert_ok(midi_file(120, {t}));
    EXPECT_NE(std::find(r.steps.begin(), r.steps.end(), "notes that would change a timbre left out, but one in 6"),
              r.steps.end());
    EXPECT_TRUE(r.left_out.empty());
    int melody = 0, bass = 0;
    for (const SongNote& on : messages(read_song(r.mdi), 0x9)) {
        melody += on.key == played_key(0, 84) ? 1 : 0;
        bass += on.key == played_key(64, 36) ? 1 : 0;
    }
    EXPECT_EQ(melody, ROUNDS);
    EXPECT_EQ(bass, ROUNDS - bass_rests) << "the bass reloads its timbre when it comes back";
}

// Fixed voices per part: the melody and the bass keep voices of their own though the bass plays the fewest
// notes; chords get more voices, the busiest part first; a part left without voices shares the part's it plays
// beside least, the melody's and the bass's only when there is no other.
TEST(ConvertGroups, TheMelodyAndTheBassKeepVoicesOfTheirOwn) {
    const std::vector<std::uint32_t> even = {0, 2, 4, 6}, odd = {1, 3, 5, 7}, all = {0, 1, 2, 3, 4, 5, 6, 7};
    auto voices_of = [](const std::array<std::uint32_t, 16>& groups, int channel) {
        return std::popcount(groups[channel]);
    };
    auto shared_by = [](const std::array<std::uint32_t, 16>& groups, int channel) {
        int sharing = 0;
        for (int c = 0; c < 16; ++c) sharing += c != channel && (groups[c] & groups[channel]) != 0 ? 1 : 0;
        return sharing;
    };
    {
        // Ten parts on nine voices: the melody (0), the bass (10), then eight busier ones; the last (8) plays
        // on the beats where 7 rests.
        std::vector<GroupPart> parts = {{0, 900, 1, all}, {10, 100, 1, all}};
        for (int c = 1; c <= 8; ++c) parts.push_back({c, 900, 1, c == 8 ? odd : c == 7 ? even : all});
        const auto groups = convert_groups(parts, 2, 9);
        EXPECT_EQ(voices_of(groups, 10), 1);
        EXPECT_EQ(shared_by(groups, 10), 0) << "the bass";
        EXPECT_EQ(shared_by(groups, 0), 0) << "the melody";
        EXPECT_EQ(groups[8], groups[7]) << "the part left without shares the one it plays beside least";
    }
    {
        // Chords of four beside a melody and a bass: the chords get four voices, no more than they sound.
        const std::vector<GroupPart> parts = {{0, 500, 1, all}, {1, 300, 1, all}, {2, 2000, 4, all}};
        const auto groups = convert_groups(parts, 2, 9);
        EXPECT_EQ(voices_of(groups, 2), 4);
        EXPECT_EQ(voices_of(groups, 0) + voices_of(groups, 1), 2);
    }
    {
        // Two voices, the melody's and the bass's: a third part shares the one it plays beside least.
        const std::vector<GroupPart> parts = {{0, 500, 1, even}, {1, 500, 1, all}, {2, 500, 1, odd}};
        const auto groups = convert_groups(parts, 2, 2);
        EXPECT_EQ(groups[2], groups[0]);
    }
}

// The fewest notes the player's voices force out, in both modes, on songs where it is known by hand.
TEST(ConvertBound, FewestNotesThatMustGo) {
    struct Case {
        const char* what;
        MidiTrack track;
        int melodic, rhythm;
    };
    auto chord = [](MidiTrack& t, int size, std::uint8_t from) {
        for (int k = 0; k < size; ++k) t.at(0, {0x90, static_cast<std::uint8_t>(from + k), 100});
    };
    // Nine long notes and three short ones struck in turn over them: one long note going spares all three.
    MidiTrack over;
    chord(over, 9, 48);
    for (std::uint8_t k = 80; k < 83; ++k) over.at(10, {0x90, k, 100}).at(10, {0x80, k, 0});
    over.at(40, {0xB0, 123, 0}).end();
    // Ten keys struck and let go one after another under the pedal: all ten ring until it is lifted.
    MidiTrack pedal;
    pedal.at(0, {0xB0, 64, 127});
    for (std::uint8_t k = 60; k < 70; ++k) pedal.at(5, {0x90, k, 100}).at(5, {0x80, k, 0});
    pedal.at(5, {0xB0, 64, 0}).end();
    // Seven notes and two hi-hats that overlap: melodic mode has room for all nine; rhythm mode's 6 voices
    // lose a note and its one hi-hat voice another.
    MidiTrack drums;
    chord(drums, 7, 60);
    drums.at(0, {0x99, 42, 100}).at(10, {0x99, 46, 100}).at(10, {0x89, 42, 0}).at(10, {0x89, 46, 0});
    drums.at(0, {0xB0, 123, 0}).end();
    const Case cases[] = {
        {"short notes over a full chord", over, 1, 1},  // no percussion: one mode
        {"the sustain pedal", pedal, 1, 1},
        {"two hi-hats", drums, 0, 2},
    };
    for (const Case& c : cases) {
        const ConvertResult r = convert_ok(midi_file(120, {c.track}));
        EXPECT_EQ(r.bound_melodic, c.melodic) << c.what;
        EXPECT_EQ(r.bound_rhythm, c.rhythm) << c.what;
        EXPECT_EQ(r.lost(), std::min(c.melodic, c.rhythm)) << "the note that ends last goes: " << c.what;
    }
}

// A song is moved as a whole to the game's level, as far as its peaks allow, its dynamics kept: loud organ
// chords come down, a soft chorale comes up.
TEST(ConvertLevel, ASongIsMovedToTheGamesLevel) {
    struct Case {
        const char* what;
        std::uint8_t program, loud, soft;
        bool louder;
    };
    const Case cases[] = {{"organ chords", 16, 127, 110, false}, {"soft chorale", 52, 60, 50, true}};
    for (const Case& c : cases) {
        MidiTrack t;
        t.at(0, {0xC0, c.program});
        for (int bar = 0; bar < 16; ++bar) {
            const auto velocity = bar % 2 == 0 ? c.loud : c.soft;
            for (int k = 0; k < 6; ++k) t.at(0, {0x90, static_cast<std::uint8_t>(48 + bar % 4 + 5 * k), velocity});
            t.at(240, {0xB0, 123, 0});
        }
        t.end();
        const std::vector<std::uint8_t> midi = midi_file(120, {t});
        const ConvertResult kept = convert_ok(midi);
        const ConvertResult moved = convert_midi(midi);
        ASSERT_EQ(moved.error, "") << c.what;
        EXPECT_EQ(moved.gain_db > 0, c.louder) << c.what << ": " << moved.gain_db << " dB";
        EXPECT_TRUE(std::abs(moved.level_db + 20) < 1 || std::abs(moved.peak_db + 2) < 1)
            << c.what << ": " << moved.level_db << " dBFS, peaks " << moved.peak_db;
        EXPECT_LT(moved.peak_db, -1.0) << c.what;
        const auto before = messages(read_song(kept.mdi), 0x9);
        const auto after = messages(read_song(moved.mdi), 0x9);
        ASSERT_EQ(before.size(), after.size());
        // Each loud bar is followed by a soft one: the difference stays, the whole moves.
        for (std::size_t i = 0; i + 6 < after.size(); i += 12) {
            EXPECT_GT(after[i].velocity, after[i + 6].velocity) << c.what;
            EXPECT_EQ(after[i].velocity > before[i].velocity, c.louder) << c.what;
        }
    }
}

TEST(ConvertErrors, FilesThatCannotBeConvertedSaySo) {
    MidiTrack note;
    note.at(0, {0x90, 60, 100}).at(10, {0x80, 60, 0}).end();
    std::vector<std::uint8_t> smpte = midi_file(120, {note});
    smpte[12] = 0xE7;  // -25 frames a second
    smpte[13] = 40;
    std::vector<std::uint8_t> truncated = midi_file(120, {note});
    truncated.resize(truncated.size() - 4);
    MidiTrack no_status;
    no_status.at(0, {60, 100}).end();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"not MIDI",
         {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
         "not a Standard MIDI File"},
        {"empty", {}, "not a Standard MIDI File"},
        {"SMPTE", smpte, "SMPTE"},
        {"truncated", truncated, "past the end"},
        {"format 2", midi_file(120, {note}, 2), "format 2"},
        {"data byte first", midi_file(120, {no_status}), "without a status byte"},
    };
    for (const Case& c : cases) {
        const ConvertResult r = convert_midi(c.bytes);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
        EXPECT_TRUE(r.mdi.empty()) << c.what;
    }
}

}  // namespace
