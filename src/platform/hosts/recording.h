#pragma once
// --record FILE: the input a host feeds into the devices, written as a script that replays the game exactly
// (`zeplo --headless --script FILE`). Every host feeds its input through the host_feed_* calls (host_common.h),
// which write it here with the machine time of the pass that took it. Main line only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/keyboard_layout.h"
#include "platform/formats/output_file.h"

// The screen's checksum every this much machine time, so a replay that drifts stops near where it did.
inline constexpr std::uint64_t RECORDING_CHECK_US = 2'000'000;

// A checksum of the visible frame and the colour table it is shown through (64-bit FNV-1a).
std::uint64_t pc_frame_checksum();

// What a recording's first command fixes: the version that made it, the time of day the run started at (the
// game's seed comes from it), and whether the run had an FM chip.
struct RecordingHeader {
    std::string version;
    std::uint32_t start_seconds = 0;  // 0..86,399
    bool mute = false;
};
// "recording VERSION start SECONDS [mute]": the line a recording begins with.
std::string pc_recording_header_line(const RecordingHeader& header);

class Recording {
public:
    // Creates or truncates `file` and writes the header; a file that cannot be written shows in ok().
    Recording(const std::filesystem::path& file, const RecordingHeader& header);
    bool ok() const { return out_.ok(); }
    const std::string& message() const { return out_.message(); }

    void mouse(std::uint64_t now_us, std::uint16_t buttons, std::uint16_t x, std::uint16_t y);
    void press(std::uint64_t now_us, KeyCode code);
    void release(std::uint64_t now_us, std::uint8_t make);
    // At the start of every pass: the frame's checksum once RECORDING_CHECK_US have passed since the last, and
    // what was written handed to the file at least once a second of wall time.
    void pass(std::uint64_t now_us);
    // The user closed the program at this pass: the screen as it is, and where the replay ends.
    void quit(std::uint64_t now_us);
    // Writes the time the run ended at and closes; true when every write went through.
    bool close(std::uint64_t now_us);

private:
    void at(std::uint64_t now_us);
    void line(std::string_view text);
    void flush();

    OutputFile out_;
    std::string pending_;
    std::optional<std::uint64_t> written_us_;  // the machine time of the last "at" line
    std::uint64_t next_check_us_ = RECORDING_CHECK_US;
    std::uint64_t flushed_wall_us_ = 0;
};
