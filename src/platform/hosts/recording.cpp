/*
 * Turns input events into script lines, collected in memory and handed to the file in batches.
 * Each event first passes through at(), which writes a time line when the machine time has
 * changed, so events of one pass share a single "at". The host calls pass() regularly, which adds
 * screen checksums by machine time and flushes by wall time. The calls need times that do not go
 * backwards, since the script parser refuses an "at" earlier than the one before.
 */
#include "platform/hosts/recording.h"

#include <chrono>
#include <cstdio>

#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"

namespace {

constexpr std::uint64_t FLUSH_WALL_US = 1'000'000;

// The steady clock has no meaningful zero but does not jump when the system time is set, so
// differences between two readings can be relied on.
std::uint64_t wall_us() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Machine time as a script writes it: milliseconds, with the microseconds after a point where there are any.
std::string milliseconds(std::uint64_t us) {
    // 5007 us becomes "5" and ".007"; the padding matters, because the parser scales the decimals
    // by how many there are.
    std::string text = std::to_string(us / 1000);
    if (us % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(us % 1000));
        text += fraction;
    }
    return text;
}

std::string hex(std::uint64_t value, int digits) {
    char text[20];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Each byte is xored in before the multiplication, which wraps at 64 bits. Colours go in as red,
// green, blue by shifting, so the result does not depend on the machine's byte order.
std::uint64_t pc_frame_checksum() {
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001B3u;
    };
    for (const std::uint8_t pixel : pc_video_frame()) {
        mix(pixel);
    }
    for (const std::uint32_t rgb : pc_video_visible_palette()) {
        mix(static_cast<std::uint8_t>(rgb >> 16));
        mix(static_cast<std::uint8_t>(rgb >> 8));
        mix(static_cast<std::uint8_t>(rgb));
    }
    return hash;
}

// Parser::add_recording reads this back word by word, so the version must not contain spaces.
// Example: "recording 1.0 start 3600 mute" for a run begun at one o'clock.
std::string pc_recording_header_line(const RecordingHeader& header) {
    return "recording " + header.version + " start " + std::to_string(header.start_seconds) +
           (header.mute ? " mute" : "");
}

Recording::Recording(const std::filesystem::path& file, const RecordingHeader& header)
    : out_(file), flushed_wall_us_(wall_us()) {
    line("# zeplo recording: replay with  zeplo --headless --script FILE");
    line(pc_recording_header_line(header));
    flush();
}

void Recording::mouse(std::uint64_t now_us, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    at(now_us);
    line("mouse " + std::to_string(buttons) + " " + std::to_string(x) + " " + std::to_string(y));
}

void Recording::press(std::uint64_t now_us, KeyCode code) {
    at(now_us);
    line("press " + hex(code, 4));
}

void Recording::release(std::uint64_t now_us, std::uint8_t make) {
    at(now_us);
    line("release " + hex(make, 2));
}

void Recording::pass(std::uint64_t now_us) {
    if (now_us >= next_check_us_) {
        at(now_us);
        line("frame " + hex(pc_frame_checksum(), 16));
        // Counted from this pass, not from the due time: a check made at 2,003,000 us puts the
        // next at 4,003,000 us or later.
        next_check_us_ = now_us + RECORDING_CHECK_US;
    }
    if (wall_us() >= flushed_wall_us_ + FLUSH_WALL_US) {
        flush();
    }
}

// Writes a checksum even when none is due, so the replay also verifies the last screen before it
// stops.
void Recording::quit(std::uint64_t now_us) {
    at(now_us);
    line("frame " + hex(pc_frame_checksum(), 16));
    line("quit");
}

bool Recording::close(std::uint64_t now_us) {
    // This time becomes the script's end when it is parsed.
    at(now_us);
    line("# the end");
    flush();
    return out_.close();
}

void Recording::at(std::uint64_t now_us) {
    // Before the first event written_us_ is empty and differs from any time, so even time 0 gets
    // its "at" line.
    if (written_us_ != now_us) {
        written_us_ = now_us;
        line("at " + milliseconds(now_us));
    }
}

void Recording::line(std::string_view text) {
    pending_ += text;
    pending_ += '\n';
}

void Recording::flush() {
    out_.write(pending_);
    pending_.clear();
    out_.flush();
    flushed_wall_us_ = wall_us();
}
