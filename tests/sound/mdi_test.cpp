// The MDI player: what songs send to the chip, and when.
#include <algorithm>
#include <string>

#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "sound/mdi.h"
#include "sound/mdi_file.h"
#include "sound/opl.h"
#include "sound/timer.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

constexpr std::uint64_t TICK_4975 = 4975;  // divisor of tempo 500,000 us at division 120
// Songs start here, after the set-up at time 0: a time that falls on a whole unit of the sample clock, so
// that interrupt times come out exact.
constexpr std::uint64_t PLAY_US = 125'000;

class MdiTest : public SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        open();
        mdi_init();
        pc_sound_advance_to(PLAY_US);
    }
    void TearDown() override {
        mdi_stop();
        mdi_shutdown();
        SoundRig::TearDown();
    }

    std::uint16_t play(const Bytes& bytes) { return mdi_play(write_song("song.mdi", bytes)); }

    // The writes from the start of the song on.
    std::vector<RegisterWrite> song_log() {
        auto log = close_and_read_log();
        std::erase_if(log, [](const RegisterWrite& w) { return w.us < PLAY_US; });
        return log;
    }
};

// Time of interrupt k after a song started at PLAY_US with its tempo at time zero.
std::uint64_t song_tick_us(std::uint64_t k, std::uint64_t divisor = TICK_4975) {
    return PLAY_US + interrupt_us(k, divisor);
}

// The key-on register values of one voice, with their times.
std::vector<std::pair<std::uint64_t, int>> key_writes(const std::vector<RegisterWrite>& log, int voice) {
    std::vector<std::pair<std::uint64_t, int>> out;
    for (const RegisterWrite& w : writes_to(log, 0xB0 + voice)) {
        out.emplace_back(w.us, w.value);
    }
    return out;
}

TEST_F(MdiTest, TheExampleSongPlaysAndRestartsWithoutItsFirstDelay) {
    ASSERT_EQ(play(example_song()), MDI_OK);
    EXPECT_EQ(pc_timer_divisor(), 4975);
    EXPECT_EQ(timer_current_countdown(), 120);
    EXPECT_EQ(opl_voice_volume(0), 100);
    pc_sound_advance_to(song_tick_us(124) + 1);
    const auto log = song_log();

    // Start: the channels silenced, then volume 100 on the carrier and note 60 keyed on.
    const auto level = writes_to(log, 0x43);
    ASSERT_GE(level.size(), 2u);
    EXPECT_EQ(level[0], (RegisterWrite{PLAY_US, 0x43, 0x3F}));
    EXPECT_EQ(level[1], (RegisterWrite{PLAY_US, 0x43, 0x0E}));
    const auto keys = key_writes(log, 0);
    const std::uint64_t off = song_tick_us(120);
    const std::vector<std::pair<std::uint64_t, int>> expected{
        {PLAY_US, 0x00},
        {PLAY_US, 0x2E},
        {off, 0x0E},  // 120 interrupts (half a second) later
        // One interrupt later the song restarts: silence, then the note on and off at once, since the
        // first delay is skipped; and so on every following interrupt.
        {song_tick_us(121), 0x0E},
        {song_tick_us(121), 0x2E},
        {song_tick_us(121), 0x0E},
        {song_tick_us(122), 0x0E},
        {song_tick_us(122), 0x2E},
        {song_tick_us(122), 0x0E},
        {song_tick_us(123), 0x0E},
        {song_tick_us(123), 0x2E},
        {song_tick_us(123), 0x0E},
        {song_tick_us(124), 0x0E},
        {song_tick_us(124), 0x2E},
        {song_tick_us(124), 0x0E},
    };
    EXPECT_EQ(keys, expected);
    EXPECT_NEAR(static_cast<double>(off - PLAY_US), 500'000.0, 400.0);
}

TEST_F(MdiTest, TempoGivesTheTimerDivisor) {
    struct TempoCase {
        std::uint16_t division;
        std::uint32_t tempo;
        std::uint16_t divisor;
    };
    constexpr TempoCase CASES[] = {
        {120, 500'000, 4975},
        {96, 500'000, 6218},
        {48, 750'000, 18'656},
        {1, 0xFF'FFFF, 0},  // too slow for the PIT: the slowest rate there is
    };
    for (const TempoCase& c : CASES) {
        mdi_stop();
        ASSERT_EQ(play(song(c.division, {track({event(0, tempo(c.tempo)), event(0, {0x90, 60, 100}),
                                                event(1000, end_of_track())})})),
                  MDI_OK);
        EXPECT_EQ(pc_timer_divisor(), c.divisor) << c.tempo << " at division " << c.division;
    }
}

TEST_F(MdiTest, WithoutATempoEachTickIsABaseRateInterrupt) {
    ASSERT_EQ(play(song(96, {track({event(0, {0x90, 60, 100}), event(18, {0x80, 60, 0}), event(0, end_of_track())})})),
              MDI_OK);
    pc_sound_advance_to(song_tick_us(18, 65'536) + 1);
    const auto keys = key_writes(song_log(), 0);
    ASSERT_GE(keys.size(), 3u);  // the start's silencing, the note on, its note off
    EXPECT_EQ(keys[2], std::make_pair(song_tick_us(18, 65'536), 0x0E));
}

TEST_F(MdiTest, TracksMergeByTimeAndTrackZeroGoesFirst) {
    const Bytes bytes =
        song(120, {
                      track({event(10, {0x91, 60, 100}), event(5, {0x95, 60, 100}), event(0, end_of_track())}),
                      track({event(0, {0x92, 60, 100}), event(10, {0x93, 60, 100}), event(0, {0x94, 60, 100}),
                             event(5, {0x96, 60, 100}), event(0, end_of_track())}),
                  });
    ASSERT_EQ(play(bytes), MDI_OK);
    pc_sound_advance_to(song_tick_us(15, 65'536) + 1);
    std::vector<std::pair<std::uint64_t, int>> order;
    for (const RegisterWrite& w : song_log()) {
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20)) {
            order.emplace_back(w.us, w.reg - 0xB0);
        }
    }
    // Track 0's first event goes out at the start whatever its delta time, then track 1's; the rest keeps
    // its times. Events of delta 0 follow in the same dispatch; at equal times track 0 goes first.
    const std::vector<std::pair<std::uint64_t, int>> expected{{PLAY_US, 1},
                                                              {PLAY_US, 2},
                                                              {song_tick_us(10, 65'536), 3},
                                                              {song_tick_us(10, 65'536), 4},
                                                              {song_tick_us(15, 65'536), 5},
                                                              {song_tick_us(15, 65'536), 6}};
    EXPECT_EQ(order, expected);
}

TEST_F(MdiTest, VelocityBecomesTheChannelVolume) {
    const Bytes bytes =
        song(120, {track({
                      event(0, {0x90, 60, 100}),
                      event(1, {0x90, 62, 100}),  // the same velocity: no volume write
                      event(1, {0x90, 62, 0}),    // velocity 0: a note off, and the channel's volume record becomes 0
                      event(1, {0x90, 64, 100}),  // so volume 100 goes out again, before the note
                      event(1, {0x80, 11, 0}),    // a note off stops the voice whatever key it names
                      event(1, {0xD0, 50}),       // channel pressure sets the volume
                      event(1, end_of_track()),
                  })});
    ASSERT_EQ(play(bytes), MDI_OK);
    pc_sound_advance_to(song_tick_us(6, 65'536) + 1);
    std::vector<std::string> sequence;
    for (const RegisterWrite& w : song_log()) {
        if (w.reg == 0x43) {
            sequence.push_back("level " + std::to_string(w.value));
        } else if (w.reg == 0xB0) {
            sequence.push_back(w.value & 0x20 ? "on" : "off");
        }
    }
    // The start silences the channel first; volume 100 is level 14, volume 50 level 38.
    const std::vector<std::string> expected{"level 63", "off",      "level 14", "on",  "on",
                                            "off",      "level 14", "on",       "off", "level 38"};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(opl_voice_volume(0), 50);
}

TEST_F(MdiTest, IgnoredChannelsKeepTheReadPositionInStep) {
    const Bytes bytes = song(120, {track({
                                      event(0, {0x9C, 60, 100}),     // channel 12: nothing
                                      event(0, {0xEC, 0x00, 0x40}),  // pitch bend on channel 12
                                      event(0, {0x00, 0x50}),        // the same with running status: two data bytes
                                      event(0, {0xBC, 7, 100}),      // control change, skipped
                                      event(0, {0xC0, 5}),           // program change: one data byte
                                      event(0, {0xF0, 0x02, 0x7E, 0xF7}),  // system exclusive, skipped by its length
                                      event(0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'}),     // a text meta event
                                      event(0, {0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}),  // sequencer-specific, not AdLib
                                      event(0, adlib(4, {1, 2, 3})),                   // AdLib code 4: skipped whole
                                      event(0, {0x90, 60, 100}),
                                      event(1, end_of_track()),
                                  })});
    ASSERT_EQ(play(bytes), MDI_OK);
    const auto log = song_log();
    EXPECT_EQ(key_writes(log, 0).back(), std::make_pair(PLAY_US, 0x2E));
    for (const RegisterWrite& w : log) {
        // Nothing but channel 0's note and the start's silencing of channels 0..10 reached the chip.
        EXPECT_TRUE((w.reg >= 0x40 && w.reg <= 0x55) || (w.reg >= 0xA0 && w.reg <= 0xB8) || w.reg == 0xBD ||
                    w.reg == 0x08)
            << std::hex << w.reg;
    }
}

TEST_F(MdiTest, PitchBendReachesTheVoice) {
    const Bytes bytes = song(120, {track({event(0, adlib(3, {2})), event(0, {0x90, 60, 100}),
                                          event(0, {0xE0, 0x7F, 0x7F}), event(1, end_of_track())})});
    ASSERT_EQ(play(bytes), MDI_OK);
    EXPECT_EQ(opl_bend_range(), 2);
    const auto log = song_log();
    EXPECT_EQ(writes_to(log, 0xA0).back().value, 0x06);  // two semitones up
    EXPECT_EQ(writes_to(log, 0xB0).back().value, 0x2F);
}

TEST_F(MdiTest, RhythmModeAndDrumTimbres) {
    Bytes timbre(29, 0);
    timbre[0] = 6;              // voice 6, the bass drum: slots 12 and 15
    timbre[1 + 3] = 0x0C;       // modulator attack
    timbre[1 + 13 + 3] = 0x0B;  // carrier attack
    const Bytes bytes = song(120, {track({event(0, adlib(2, {1})), event(0, {0x96, 36, 127}),
                                          event(0, adlib(1, timbre)), event(1, end_of_track())})});
    ASSERT_EQ(play(bytes), MDI_OK);
    EXPECT_EQ(opl_voice_count(), 11);
    const auto log = song_log();
    const auto rhythm = writes_to(log, 0xBD);
    EXPECT_TRUE(std::any_of(rhythm.begin(), rhythm.end(), [](const RegisterWrite& w) { return w.value == 0x30; }));
    EXPECT_EQ(writes_to(log, 0x70).back().value, 0xC0);  // slot 12
    EXPECT_EQ(writes_to(log, 0x73).back().value, 0xB0);  // slot 15
}

TEST_F(MdiTest, LongGapsKeepTheirLength) {
    // 70,000 ticks do not fit one count-down.
    const Bytes bytes = song(120, {track({event(0, tempo(500'000)), event(0, {0x90, 60, 100}),
                                          event(70'000, {0x80, 60, 0}), event(0, end_of_track())})});
    ASSERT_EQ(play(bytes), MDI_OK);
    pc_sound_advance_to(song_tick_us(70'000) + 1);
    const auto keys = key_writes(song_log(), 0);
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[1], std::make_pair(PLAY_US, 0x2E));
    EXPECT_EQ(keys[2], std::make_pair(song_tick_us(70'000), 0x0E));
}

TEST_F(MdiTest, NoSongRestartsAfterStop) {
    ASSERT_EQ(play(example_song()), MDI_OK);
    pc_sound_advance_to(song_tick_us(100));
    mdi_stop();
    EXPECT_EQ(pc_timer_divisor(), 0);
    EXPECT_FALSE(mdi_is_playing());
    const std::uint64_t stopped = song_tick_us(100) + 1;
    pc_sound_advance_to(stopped + 2 * 3600 * std::uint64_t{1'000'000});  // two hours at the base rate
    EXPECT_EQ(pc_timer_get_vector(), &timer_interrupt_handler);
    auto log = song_log();
    std::erase_if(log, [&](const RegisterWrite& w) { return w.us <= stopped; });
    EXPECT_TRUE(log.empty()) << log.size() << " writes after the stop";
}

TEST_F(MdiTest, NothingPlaysBeforeTheFirstSong) {
    pc_sound_advance_to(2 * 3600 * std::uint64_t{1'000'000});
    EXPECT_TRUE(song_log().empty());
}

TEST_F(MdiTest, AMissingFileTurnsTheMusicOff) {
    EXPECT_EQ(mdi_play(dir_.string() + "/missing.mdi"), MDI_NO_FILE);
    EXPECT_FALSE(mdi_is_sound_on());
    EXPECT_EQ(play(example_song()), MDI_OK);
    pc_sound_advance_to(song_tick_us(200));
    mdi_shutdown();
    EXPECT_EQ(pc_timer_get_vector(), &pc_timer_bios_handler);
    EXPECT_TRUE(key_writes(song_log(), 0).empty());
}

TEST_F(MdiTest, ShutdownRemovesTheHookAndInitTwiceDoesNothing) {
    mdi_init();
    mdi_shutdown();
    EXPECT_EQ(pc_timer_get_vector(), &pc_timer_bios_handler);
    EXPECT_EQ(play(example_song()), MDI_NOT_READY);
    // Everything after the set-up is the shutdown's silencing of the 11 channels.
    for (const RegisterWrite& w : song_log()) {
        EXPECT_TRUE((w.reg >= 0x40 && w.reg <= 0x55) || (w.reg >= 0xB0 && w.reg <= 0xB8) || w.reg == 0xBD)
            << std::hex << w.reg;
    }
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
    std::uint32_t offset;
};

std::vector<MalformedCase> malformed_cases() {
    const Bytes good_track = track({event(0, {0x90, 60, 100}), event(10, end_of_track())});
    Bytes wrong_header = example_song();
    wrong_header[0] = 'X';
    Bytes wrong_track = example_song();
    wrong_track[14] = 'X';
    Bytes long_track = example_song();
    long_track[21] = 0x40;  // the track's length runs past the end of the file
    Bytes cut = example_song();
    cut.resize(cut.size() - 6);
    Bytes long_header = example_song();
    long_header[5] = 0x10;
    Bytes many{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, 0, 120};
    for (int i = 0; i < 17; ++i) {
        append(many, good_track);
    }
    return {
        {"no MThd", wrong_header, 0},
        {"no MTrk", wrong_track, 14},
        {"no tracks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 120}, 10},
        {"17 tracks", many, 10},
        {"track past the file", long_track, 18},
        {"header past the file", long_header, 4},
        {"short file", {'M', 'T', 'h', 'd', 0, 0}, 0},
        {"file cut short", cut, 18},
        {"no end of track", song(120, {track({event(0, {0x90, 60, 100})})}), 26},
        {"status F4h", song(120, {track({event(0, {0xF4}), event(0, end_of_track())})}), 23},
        {"no first status", song(120, {track({event(0, {0x3C, 0x64}), event(0, end_of_track())})}), 23},
        {"tempo length 2", song(120, {track({event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}), event(0, end_of_track())})}),
         25},
        {"short timbre", song(120, {track({event(0, adlib(1, {0, 1, 2})), event(0, end_of_track())})}), 23},
        {"delta of 5 bytes",
         song(120, {track({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}, event(0, end_of_track())})}), 22},
        {"note past the track", song(120, {track({event(0, {0x90, 60})})}), 23},
    };
}

TEST_F(MdiTest, MalformedSongsAreRefusedAndStaySilent) {
    for (const MalformedCase& c : malformed_cases()) {
        const auto fault = mdi_check_song(c.bytes);
        ASSERT_TRUE(fault.has_value()) << c.what;
        EXPECT_EQ(fault->offset, c.offset) << c.what << ": " << fault->what;
        EXPECT_EQ(play(c.bytes), MDI_BAD_SONG) << c.what;
        EXPECT_FALSE(mdi_is_playing()) << c.what;
        EXPECT_EQ(mdi_play_bytes(c.bytes), MDI_BAD_SONG) << c.what;
        EXPECT_FALSE(mdi_is_playing()) << c.what;
        EXPECT_EQ(pc_timer_get_vector(), &timer_interrupt_handler) << c.what;
    }
    pc_sound_advance_to(PLAY_US + 3600 * std::uint64_t{1'000'000});
    for (const RegisterWrite& w : song_log()) {
        EXPECT_FALSE(w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20)) << "a note sounded at " << w.us;
    }
}

TEST_F(MdiTest, DamagedSongsAreRefusedOrPlaySafely) {
    // Every byte of a two-track song with an AdLib event, damaged in turn: each result is a refusal or a
    // song that plays within its bytes (the sanitizer builds catch a stray read), and the hook stays.
    const Bytes original =
        song(120, {
                      track({event(0, tempo(500'000)), event(0, adlib(3, {2})), event(0, {0x90, 60, 100}),
                             event(30, {0xE0, 0x10, 0x50}), event(0, {0x60, 0x40}), event(30, {0x80, 60, 0}),
                             event(0, end_of_track())}),
                      track({event(10, {0x97, 48, 90}), event(20, {0xD7, 70}), event(0, end_of_track())}),
                  });
    std::uint64_t at = PLAY_US;
    for (std::size_t i = 0; i < original.size(); ++i) {
        for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes damaged = original;
            damaged[i] = value;
            const std::uint16_t result = play(damaged);
            EXPECT_TRUE(result == MDI_OK || result == MDI_BAD_SONG) << "byte " << i;
            at += 100'000;
            pc_sound_advance_to(at);
            mdi_stop();
            ASSERT_EQ(pc_timer_get_vector(), &timer_interrupt_handler) << "byte " << i;
        }
    }
    EXPECT_EQ(play(original), MDI_OK);
}

// A song file longer than the player loads: one track of notes every 10 ticks that the limit cuts inside a note
// on, and a second track beyond the limit.
struct LongSong {
    Bytes file;
    std::vector<std::uint32_t> note_ons;  // offsets in the file of each note on's status byte
};

LongSong long_song() {
    LongSong made;
    Bytes events = event(0, tempo(500'000));
    constexpr std::uint32_t TRACK_EVENTS_AT = 14 + 8;
    while (TRACK_EVENTS_AT + events.size() < MDI_MAX_SONG_BYTES + 100) {
        made.note_ons.push_back(TRACK_EVENTS_AT + static_cast<std::uint32_t>(events.size()) + 1);
        append(events, event(10, {0x90, 60, 100}));
        append(events, event(10, {0x80, 60, 0}));
    }
    append(events, event(0, end_of_track()));
    made.file = song(120, {track({events}), track({event(0, {0x91, 64, 100}), event(0, end_of_track())})});
    return made;
}

// A file longer than the player loads plays its first 64,000 bytes: the track the limit cuts ends with its
// last whole event, and a track beyond the limit is not there.
TEST_F(MdiTest, ASongLongerThanTheLimitPlaysWhatFits) {
    const LongSong longer = long_song();
    const Bytes& file = longer.file;
    const std::vector<std::uint32_t>& note_ons = longer.note_ons;
    // The limit falls inside a note on.
    const auto whole =
        std::count_if(note_ons.begin(), note_ons.end(), [](std::uint32_t at) { return at + 3 <= MDI_MAX_SONG_BYTES; });
    ASSERT_LT(static_cast<std::uint32_t>(whole), note_ons.size());
    ASSERT_EQ(play(file), MDI_OK);
    EXPECT_EQ(pc_timer_divisor(), 4975);
    pc_sound_advance_to(song_tick_us(static_cast<std::uint64_t>(whole) * 20 - 1));
    EXPECT_TRUE(mdi_is_playing());
    const auto log = song_log();
    const auto keyed =
        std::count_if(log.begin(), log.end(), [](const RegisterWrite& w) { return w.reg == 0xB0 && (w.value & 0x20); });
    EXPECT_EQ(keyed, whole);
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const RegisterWrite& w) {
        return w.reg == 0xB1 && (w.value & 0x20);
    })) << "the second track lies past the limit";
    // A fault before the limit is still a fault, from the file and from its bytes.
    Bytes damaged = file;
    damaged[note_ons[10]] = 0xF4;
    EXPECT_EQ(play(damaged), MDI_BAD_SONG);
    EXPECT_EQ(mdi_play_bytes(damaged), MDI_BAD_SONG);
}

// The bytes of a song file play as the file does: the same check lets in the same bytes (the first 64,000 of
// a longer file), and the chip hears the same writes at the same times from the start of the song on.
TEST_F(MdiTest, ASongPlaysFromItsBytesAsFromItsFile) {
    constexpr std::uint64_t HEARD_US = 1'000'000;  // each play; like PLAY_US, a whole unit of the sample clock
    enum class Route { warm_up, file, bytes };
    const Bytes songs[] = {example_song(), long_song().file};
    std::vector<std::uint64_t> starts;
    for (const Bytes& bytes : songs) {
        // The file and the bytes each follow a play of the same song, so the driver and the chip start alike.
        for (const Route route : {Route::warm_up, Route::file, Route::bytes}) {
            starts.push_back(PLAY_US + starts.size() * 2 * HEARD_US);
            pc_sound_advance_to(starts.back());
            ASSERT_EQ(route == Route::bytes ? mdi_play_bytes(bytes) : play(bytes), MDI_OK);
            pc_sound_advance_to(starts.back() + HEARD_US);
            mdi_stop();
        }
    }
    const auto log = song_log();
    // The writes of play n, with their times from its start.
    const auto heard = [&](std::size_t n) {
        std::vector<RegisterWrite> writes;
        for (const RegisterWrite& w : log) {
            if (w.us >= starts[n] && w.us < starts[n] + 2 * HEARD_US) {
                writes.push_back({w.us - starts[n], w.reg, w.value});
            }
        }
        return writes;
    };
    for (std::size_t n = 0; n < starts.size(); n += 3) {
        const auto from_file = heard(n + 1);
        EXPECT_GT(from_file.size(), 50u) << "song " << n / 3;
        EXPECT_EQ(heard(n + 2), from_file) << "song " << n / 3;
    }
}

// A tempo and division that would ask for over a million interrupts a second get the player's fastest tick.
TEST_F(MdiTest, TheTimerDivisorHasAFloor) {
    ASSERT_EQ(play(song(1194, {track({event(0, tempo(1000)), event(0, {0x90, 60, 100}), event(100, end_of_track())})})),
              MDI_OK);
    EXPECT_EQ(pc_timer_divisor(), 100);
}

// The floor is for divisors of 1..99: a tempo of 500 us a quarter note at division 120 computes divisor 0, the
// PIT's base rate of 65,536 clocks a tick, so its 24-tick note lasts 24 base-rate interrupts (1,318 ms).
TEST_F(MdiTest, ADivisorOfZeroRunsTheTimerAtItsBaseRate) {
    ASSERT_EQ(play(song(120, {track({event(0, tempo(500)), event(0, {0x90, 60, 100}), event(24, {0x80, 60, 0}),
                                     event(0, end_of_track())})})),
              MDI_OK);
    EXPECT_EQ(pc_timer_divisor(), 0);
    pc_sound_advance_to(song_tick_us(24, 65'536) + 1);
    const auto keys = key_writes(song_log(), 0);
    ASSERT_GE(keys.size(), 3u);  // the start's silencing, the note on, its note off
    EXPECT_EQ(keys[1], std::make_pair(PLAY_US, 0x2E));
    EXPECT_EQ(keys[2], std::make_pair(song_tick_us(24, 65'536), 0x0E));
    EXPECT_NEAR(static_cast<double>(keys[2].first - keys[1].first), 1'318'000.0, 1'000.0);
}

TEST_F(MdiTest, ARefusedSongGetsOneLineNamingTheFileAndTheOffset) {
    ::testing::internal::CaptureStderr();
    const std::string name = write_song("song.mdi", malformed_cases()[8].bytes);
    EXPECT_EQ(mdi_play(name), MDI_BAD_SONG);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              cli_quoted(name) + ": offset 26: track has no end-of-track event\n");
    // Bytes have no file to name: their caller knows where they came from, and says so if it must.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mdi_play_bytes(malformed_cases()[8].bytes), MDI_BAD_SONG);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(MdiTest, AGoodSongPlaysAfterARefusedOne) {
    EXPECT_EQ(play(malformed_cases()[8].bytes), MDI_BAD_SONG);
    EXPECT_EQ(play(example_song()), MDI_OK);
    EXPECT_TRUE(mdi_is_playing());
}

}  // namespace
}  // namespace sound_test
