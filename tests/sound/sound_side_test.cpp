// The sound side of the virtual PC: timer interrupts on the sample clock, the FM chip's status timers, the
// speaker and the captures, and the two threads of the window host.
#include <atomic>
#include <thread>

#include "platform/devices/clock.h"
#include "platform/devices/fm_chip.h"
#include "platform/devices/speaker.h"
#include "platform/devices/video.h"
#include "sound/mdi.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using SoundSideTest = SoundRig;

TEST_F(SoundSideTest, BiosTicksKeepTheStandardRate) {
    open(false);
    pc_sound_advance_to(10'000'000);
    // 1,193,182 / 65,536 interrupts a second: 182 in ten seconds.
    EXPECT_EQ(pc_clock_bios_ticks(), 182);
    EXPECT_EQ(pc_sound_samples(), 497'160u);
}

TEST_F(SoundSideTest, InterruptsFallOnTheirSamples) {
    open(false);
    static std::vector<std::uint64_t> at_samples;
    at_samples.clear();
    pc_timer_set_vector([] {
        at_samples.push_back(pc_sound_samples());
        pc_timer_acknowledge();
    });
    pc_timer_set_divisor(4975);
    // Rendering in odd-sized blocks changes nothing: interrupt k comes before the first sample at or after
    // k * 4975 PIT clocks.
    std::vector<std::int16_t> block(333);
    for (int i = 0; i < 3; ++i) {
        pc_sound_render(block);
    }
    pc_timer_set_vector(pc_timer_bios_handler);
    ASSERT_EQ(at_samples.size(), 4u);
    for (std::size_t k = 1; k <= at_samples.size(); ++k) {
        const std::uint64_t units = k * 4975 * OPL_NATIVE_RATE_HZ;
        EXPECT_EQ(at_samples[k - 1], (units + PIT_CLOCK_HZ - 1) / PIT_CLOCK_HZ) << "interrupt " << k;
    }
}

TEST_F(SoundSideTest, AnUnacknowledgedInterruptHoldsTheLineBack) {
    open(false);
    static int calls = 0;
    calls = 0;
    pc_timer_set_vector([] { ++calls; });
    pc_sound_advance_to(1'000'000);
    EXPECT_EQ(calls, 1);
    pc_timer_acknowledge();
    pc_timer_set_vector(pc_timer_bios_handler);
    pc_sound_advance_to(2'000'000);
    EXPECT_GT(pc_clock_bios_ticks(), 0);
}

TEST_F(SoundSideTest, AdvancingWaitsWhileTheMainLineHoldsTheLock) {
    open(false);
    {
        InterruptsDisabled outer;
        InterruptsDisabled inner;  // calls nest
        pc_sound_advance_to(1'000'000);
        EXPECT_EQ(pc_clock_bios_ticks(), 0);
        EXPECT_EQ(pc_sound_samples(), 0u);
    }
    pc_sound_advance_to(1'000'000);
    EXPECT_EQ(pc_clock_bios_ticks(), 18);
}

TEST_F(SoundSideTest, StatusTimerOneRunsOutForTheDetection) {
    open();
    const auto write = [](std::uint8_t reg, std::uint8_t value) {
        pc_fm_write_address(reg);
        pc_fm_write_data(value);
    };
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0x00);
    write(0x02, 0xFF);
    write(0x04, 0x21);
    // 80 us later timer 1 has run out; a few reads are not enough time yet.
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0x00);
    for (int i = 0; i < 200; ++i) {
        pc_fm_read_status();
    }
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0xC0);
    // The flag reset clears the flag; the running timer raises it again at its next overflow.
    write(0x04, 0x80);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0x00);
    pc_sound_advance_to(1'000);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0xC0);
    // Timer 2 (320 us steps) started masked: no flag until the mask comes off and it overflows again.
    write(0x04, 0x60);
    write(0x04, 0x80);
    write(0x03, 0x00);
    write(0x04, 0x22);
    pc_sound_advance_to(1'000'000);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0x00);
    write(0x04, 0x02);
    pc_sound_advance_to(1'000'000 + 82'000);
    EXPECT_EQ(pc_fm_read_status() & 0xE0, 0xA0);
}

TEST_F(SoundSideTest, NoChipReadsAsAnEmptyPort) {
    open(false);
    EXPECT_FALSE(pc_fm_present());
    EXPECT_EQ(pc_fm_read_status(), 0xFF);
}

TEST_F(SoundSideTest, TheRegisterLogStampsEachWrite) {
    open();
    pc_sound_advance_to(1'500'230);
    pc_fm_write_address(0xA0);
    pc_fm_write_data(0xB2);
    const auto log = close_and_read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (RegisterWrite{1'500'230, 0xA0, 0xB2}));
    std::ifstream in(dir_ / "opl.log");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1500230 a0 b2");
}

TEST_F(SoundSideTest, EachSpeakerStepSoundsForItsOwnTime) {
    open(false, OplCore::nuked, true);
    constexpr int STEPS[] = {1000, 1500, 2000, 2500, 3000};
    std::uint64_t t = 100'000;
    for (const int hz : STEPS) {
        pc_sound_advance_to(t);
        pc_speaker_set_divisor(static_cast<std::uint16_t>(1'193'181 / hz));
        pc_speaker_set_gate(SPEAKER_GATE_TIMER | SPEAKER_GATE_DATA);
        t += 10'000;
        pc_sound_advance_to(t);
        pc_speaker_set_gate(0);
        t += 5'000;
    }
    pc_sound_advance_to(t + 10'000);
    const auto wav = close_and_read_wav();
    // Runs of sound: one per step, 10 ms (497.16 samples) each, at the step's pitch.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < wav.size(); ++i) {
        if (wav[i] != 0 && (i == 0 || wav[i - 1] == 0)) {
            runs.emplace_back(i, i);
        }
        if (wav[i] != 0) {
            runs.back().second = i + 1;
        }
    }
    ASSERT_EQ(runs.size(), std::size(STEPS));
    for (std::size_t s = 0; s < runs.size(); ++s) {
        const auto [begin, end] = runs[s];
        EXPECT_NEAR(static_cast<double>(end - begin), 497.16, 1.0) << "step " << s;
        EXPECT_NEAR(static_cast<double>(begin), (100'000 + 15'000 * s) * 0.049716, 1.0) << "step " << s;
        EXPECT_NEAR(measure_hz(wav, OPL_NATIVE_RATE_HZ, begin, end), STEPS[s], STEPS[s] * 0.02) << "step " << s;
    }
}

// Where an audio callback pulls samples ahead of the main line, the main line's changes keep their spacing,
// one fixed latency (50 ms) after the sample position the callback had reached at the first of them.
TEST_F(SoundSideTest, SpeakerStepsKeepTheirSpacingBehindAnAudioCallback) {
    SoundSideOptions options;
    options.wav = dir_ / "out.wav";
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, false);
    std::vector<std::int16_t> block(1024);
    pc_sound_render(block);
    for (int step = 0; step < 5; ++step) {
        pc_speaker_set_divisor(1193);
        pc_speaker_set_gate(SPEAKER_GATE_TIMER | SPEAKER_GATE_DATA);
        pc_machine_wait_until(pc_clock_now_us() + 10'000);
        pc_speaker_set_gate(0);
        pc_machine_wait_until(pc_clock_now_us() + 5'000);
        pc_sound_render(std::span(block).first(500));
    }
    for (int i = 0; i < 6; ++i) {
        pc_sound_render(block);
    }
    const auto wav = close_and_read_wav();
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < wav.size(); ++i) {
        if (wav[i] != 0 && (i == 0 || wav[i - 1] == 0)) {
            starts.push_back(i);
            lengths.push_back(0);
        }
        if (wav[i] != 0) {
            ++lengths.back();
        }
    }
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[0], 1024u + 2485u);
    for (std::size_t s = 0; s < starts.size(); ++s) {
        EXPECT_NEAR(static_cast<double>(lengths[s]), 497.16, 1.0) << "step " << s;
        EXPECT_NEAR(static_cast<double>(starts[s] - starts[0]), 745.74 * static_cast<double>(s), 1.0) << "step " << s;
    }
}

TEST_F(SoundSideTest, TheBellIsAQuarterSecondAt896Hz) {
    HostOptions options;
    options.headless = true;
    options.mute = true;
    options.wav = dir_ / "out.wav";
    options.script = dir_ / "script";
    std::ofstream(*options.script) << "wait 1000\n";
    pc_host_start(options);
    pc_video_bell();
    const std::uint64_t after = pc_clock_now_us();
    pc_host_stop();
    EXPECT_EQ(after, 250'000u);  // the call returns when the beep is over
    const auto wav = pc_wav_read(dir_ / "out.wav").samples;
    const auto first = std::find_if(wav.begin(), wav.end(), [](std::int16_t v) { return v != 0; });
    const auto last = std::find_if(wav.rbegin(), wav.rend(), [](std::int16_t v) { return v != 0; });
    ASSERT_NE(first, wav.end());
    const auto begin = static_cast<std::size_t>(first - wav.begin());
    const auto end = wav.size() - static_cast<std::size_t>(last - wav.rbegin());
    EXPECT_NEAR(static_cast<double>(end - begin), 0.25 * OPL_NATIVE_RATE_HZ, 2.0);
    EXPECT_NEAR(measure_hz(wav, OPL_NATIVE_RATE_HZ, begin, end), 896.4, 1.0);
}

// The window host's arrangement: an audio thread pulls samples while the main line starts and stops songs.
TEST_F(SoundSideTest, TheAudioThreadAndTheMainLineTakeTurns) {
    SoundSideOptions options;
    options.opl_log = dir_ / "opl.log";
    pc_timer_set_divisor(0);
    pc_sound_open(options, OPL_NATIVE_RATE_HZ, true);
    mdi_init();
    const std::string file = write_song("song.mdi", example_song());
    std::atomic<bool> done{false};
    std::atomic<int> loudest{0};
    std::thread audio([&] {
        std::vector<std::int16_t> block(512);
        while (!done.load()) {
            pc_sound_render(block);
            for (const std::int16_t v : block) {
                loudest.store(std::max(loudest.load(), std::abs(int{v})));
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(mdi_play(file), MDI_OK);
        const std::uint64_t until = pc_sound_samples() + 2'000;
        while (pc_sound_samples() < until) {
            std::this_thread::yield();
        }
        mdi_stop();
    }
    done.store(true);
    audio.join();
    mdi_shutdown();
    EXPECT_GT(loudest.load(), 100);
    // Every write of the song, main line and sequencer alike, reached the register it was meant for: the
    // last key writes of all nine voices keyed them off.
    const auto log = close_and_read_log();
    for (int voice = 0; voice < 9; ++voice) {
        const auto keys = writes_to(log, 0xB0 + voice);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.back().value & 0x20, 0) << "voice " << voice;
    }
    for (const RegisterWrite& w : log) {
        EXPECT_LE(w.reg, 0xF5);
    }
}

}  // namespace
}  // namespace sound_test
