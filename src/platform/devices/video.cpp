#include "platform/devices/video.h"
#include "platform/devices/device_feed.h"

#include <algorithm>
#include <array>

#include "platform/devices/clock.h"
#include "platform/devices/machine.h"

namespace {

// A mode 13h display refreshes at about 70 Hz; the retrace is the first part of each period.
constexpr std::uint64_t RETRACE_PERIOD_US = 14'268;
constexpr std::uint64_t RETRACE_LENGTH_US = 1'400;

struct VideoState {
    VideoMode mode;
    bool refresh_on;
    std::uint8_t write_entry;
    std::uint8_t write_component;  // 0 red, 1 green, 2 blue
    std::uint8_t read_entry;
    std::uint8_t read_component;
    std::array<std::uint8_t, VIDEO_FRAME_BYTES> frame;
    std::array<std::uint8_t, DAC_BYTES> dac;
};

constinit VideoState g_video{VideoMode::text3, true, 0, 0, 0, 0, {}, {}};

struct Caption {
    std::array<char, 255> text;
    std::size_t length;
};

constinit Caption g_caption{};

bool in_retrace_at(std::uint64_t us) { return us % RETRACE_PERIOD_US < RETRACE_LENGTH_US; }

// The next moment the retrace bit changes: the end of this retrace or the start of the next one.
std::uint64_t next_retrace_edge(std::uint64_t us) {
    const std::uint64_t period_start = us - us % RETRACE_PERIOD_US;
    return in_retrace_at(us) ? period_start + RETRACE_LENGTH_US : period_start + RETRACE_PERIOD_US;
}

}  // namespace

void pc_video_reset() {
    g_video = VideoState{VideoMode::text3, true, 0, 0, 0, 0, {}, {}};
    g_caption = {};
}

void pc_video_set_caption(std::string_view caption) {
    std::size_t length = std::min(caption.size(), g_caption.text.size());
    // Never keep half of a UTF-8 sequence: back off over continuation bytes.
    while (length < caption.size() && length > 0 && (static_cast<unsigned char>(caption[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::copy_n(caption.begin(), length, g_caption.text.begin());
    g_caption.length = length;
}

std::string_view pc_video_caption() { return {g_caption.text.data(), g_caption.length}; }

void pc_video_set_mode(VideoMode mode) {
    g_video.mode = mode;
    if (mode == VideoMode::mode13) {
        g_video.frame.fill(0);
    }
}

VideoMode pc_video_mode() { return g_video.mode; }

std::span<std::uint8_t, VIDEO_FRAME_BYTES> pc_video_frame() { return g_video.frame; }

void pc_dac_set_write_index(std::uint8_t entry) {
    g_video.write_entry = entry;
    g_video.write_component = 0;
}

void pc_dac_write(std::uint8_t value) {
    g_video.dac[g_video.write_entry * 3 + g_video.write_component] = value & 0x3F;
    if (++g_video.write_component == 3) {
        g_video.write_component = 0;
        ++g_video.write_entry;  // wraps from 255 to 0
    }
}

void pc_dac_set_read_index(std::uint8_t entry) {
    g_video.read_entry = entry;
    g_video.read_component = 0;
}

std::uint8_t pc_dac_read() {
    const std::uint8_t value = g_video.dac[g_video.read_entry * 3 + g_video.read_component];
    if (++g_video.read_component == 3) {
        g_video.read_component = 0;
        ++g_video.read_entry;
    }
    return value;
}

std::span<const std::uint8_t, DAC_BYTES> pc_dac_table() { return g_video.dac; }

bool pc_video_in_retrace() {
    // A poll of the status register is a busy loop's step: the host may sleep until the bit next changes.
    pc_machine_pump_expecting(next_retrace_edge(pc_clock_now_us()));
    return in_retrace_at(pc_clock_now_us());
}

void pc_video_wait_retrace() {
    pc_machine_wait_until(pc_clock_now_us());
    const std::uint64_t now = pc_clock_now_us();
    if (!in_retrace_at(now)) {
        pc_machine_wait_until(next_retrace_edge(now));
    }
}

void pc_video_set_refresh(bool on) { g_video.refresh_on = on; }

bool pc_video_refresh_on() { return g_video.refresh_on; }

bool pc_video_shows_frame() { return g_video.mode == VideoMode::mode13 && g_video.refresh_on; }
