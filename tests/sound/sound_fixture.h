#pragma once
// Test fixtures for the sound module: tiny songs assembled from bytes, and a headless sound side whose
// register log the tests read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/devices/timer.h"
#include "platform/formats/wav_writer.h"
#include "platform/host.h"
#include "platform/sound/sound_side.h"

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Bytes be32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline Bytes vlq(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) {
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    }
    return out;
}

// An event: a delta time, then the message bytes as they stand.
inline Bytes event(std::uint32_t delta, const Bytes& message) {
    Bytes out = vlq(delta);
    append(out, message);
    return out;
}

inline Bytes tempo(std::uint32_t us_per_quarter) {
    return {0xFF,
            0x51,
            0x03,
            static_cast<std::uint8_t>(us_per_quarter >> 16),
            static_cast<std::uint8_t>(us_per_quarter >> 8),
            static_cast<std::uint8_t>(us_per_quarter)};
}

inline Bytes end_of_track() { return {0xFF, 0x2F, 0x00}; }

// A sequencer-specific AdLib event: 00h 00h 3Fh, the 16-bit code, then `data`.
inline Bytes adlib(std::uint16_t code, const Bytes& data) {
    Bytes payload{0x00, 0x00, 0x3F, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    append(payload, data);
    Bytes out{0xFF, 0x7F};
    append(out, vlq(static_cast<std::uint32_t>(payload.size())));
    append(out, payload);
    return out;
}

// A track chunk around the events (which should end with end_of_track()).
inline Bytes track(std::initializer_list<Bytes> events) {
    Bytes data;
    for (const Bytes& e : events) {
        append(data, e);
    }
    Bytes out{'M', 'T', 'r', 'k'};
    append(out, be32(static_cast<std::uint32_t>(data.size())));
    append(out, data);
    return out;
}

inline Bytes song(std::uint16_t division, std::initializer_list<Bytes> tracks) {
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(static_cast<std::uint8_t>(tracks.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(tracks.size()));
    out.push_back(static_cast<std::uint8_t>(division >> 8));
    out.push_back(static_cast<std::uint8_t>(division));
    for (const Bytes& t : tracks) {
        append(out, t);
    }
    return out;
}

// The one-track song with division 120: tempo 500,000 us, note 60 on channel 0 at velocity 100, its note
// off 120 ticks later, end of track.
inline Bytes example_song() {
    return song(120, {track({event(0, tempo(500'000)), event(0, {0x90, 0x3C, 0x64}), event(120, {0x80, 0x3C, 0x00}),
                             event(0, end_of_track())})});
}

struct RegisterWrite {
    std::uint64_t us;
    int reg;
    int value;
    bool operator==(const RegisterWrite&) const = default;
};

// Machine time of timer interrupt k (counted from 1) at `divisor` PIT clocks each, from time 0, in whole
// microseconds as the register log stamps it.
inline std::uint64_t interrupt_us(std::uint64_t k, std::uint64_t divisor) {
    return k * divisor * 1'000'000 / PIT_CLOCK_HZ;
}

// The frequency of a periodic stretch of sound in Hz, from its rising crossings of the stretch's mean level,
// placed between samples by linear interpolation.
inline double measure_hz(const std::vector<std::int16_t>& samples, std::uint32_t rate_hz, std::size_t begin,
                         std::size_t end) {
    double mean = 0;
    for (std::size_t i = begin; i < end; ++i) {
        mean += samples[i];
    }
    mean /= static_cast<double>(end - begin);
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = samples[i - 1] - mean;
        const double b = samples[i] - mean;
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate_hz / (last - first);
}

// A headless sound side at the chip's own rate, with the register log (and, on request, the WAV capture) in a
// directory of the test's own; song files written there are found by name.
class SoundRig : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("zeplo-sound-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        pc_sound_close();
        std::filesystem::remove_all(dir_);
    }

    void open(bool with_chip = true, OplCore core = OplCore::nuked, bool wav = false) {
        SoundSideOptions options;
        options.virtual_time = true;
        options.core = core;
        options.opl_log = dir_ / "opl.log";
        if (wav) {
            options.wav = dir_ / "out.wav";
        }
        pc_timer_set_divisor(0);
        pc_sound_open(options, OPL_NATIVE_RATE_HZ, with_chip);
    }

    // Writes a song file into the test's directory and returns the path to give mdi_play.
    std::string write_song(const std::string& name, const Bytes& bytes) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Closes the sound side and reads the WAV capture.
    std::vector<std::int16_t> close_and_read_wav() {
        pc_sound_close();
        return pc_wav_read(dir_ / "out.wav").samples;
    }

    // Closes the sound side and reads the register log.
    std::vector<RegisterWrite> close_and_read_log() {
        pc_sound_close();
        std::vector<RegisterWrite> log;
        std::ifstream in(dir_ / "opl.log");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            RegisterWrite w{};
            fields >> w.us >> std::hex >> w.reg >> w.value;
            log.push_back(w);
        }
        return log;
    }

    std::filesystem::path dir_;
};

// The writes to one register, in order.
inline std::vector<RegisterWrite> writes_to(const std::vector<RegisterWrite>& log, int reg) {
    std::vector<RegisterWrite> out;
    for (const RegisterWrite& w : log) {
        if (w.reg == reg) {
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace sound_test
