#pragma once
// The script of timed input (--script FILE): one command a line, run when machine time reaches it.
// Main line only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/devices/keyboard_layout.h"
#include "platform/hosts/recording.h"

// The last five are what a recording adds (recording.h): the host's own feeds and the screen's checksum.
enum class ScriptAction : std::uint8_t { move, down, up, key, shot, dump, mouse, press, release, frame, quit };

struct ScriptCommand {
    ScriptAction action;
    std::uint64_t at_us;         // machine time at which it runs: the sum of the waits before it
    int line;                    // line number in the file, from 1
    std::uint16_t x;             // move: screen pixel 0..319; mouse: driver units 0..639
    std::uint16_t y;             // move, mouse: 0..199
    std::uint16_t button;        // down, up: driver mask bit (1 left, 2 right, 4 middle); mouse: the mask held
    HostKey key;                 // key; press: its code; release: its make code
    std::filesystem::path file;  // shot, dump
    std::uint64_t checksum = 0;  // frame: pc_frame_checksum as recorded
};

struct Script {
    std::string name;                          // the file as named, for messages
    std::vector<ScriptCommand> commands;       // in the order they run
    std::uint64_t end_us = 0;                  // machine time after the last wait
    std::optional<RecordingHeader> recording;  // the script is a recording: its first command
    int recording_line = 0;
};

// A script has no size of its own: these generous limits keep a wrong file (/dev/zero, say) from filling memory.
inline constexpr std::size_t SCRIPT_MAX_BYTES = std::size_t{64} << 20;
inline constexpr std::size_t SCRIPT_MAX_LINE_BYTES = 4096;
// The waits of a script add up to at most four hours of machine time (about two seconds headless), so that a
// script, in either host, ends in a time that someone can wait for.
inline constexpr std::uint64_t SCRIPT_MAX_US = std::uint64_t{4} * 3'600'000'000U;

// Parses and checks the whole text; `name` names it in messages. A malformed or overlong line, or one whose
// wait takes the script past SCRIPT_MAX_US, throws HostScriptError "NAME:LINE: what is wrong", quoting at most 40
// characters of a bad word.
Script script_parse(std::string_view name, std::string_view text);
// Reads (at most SCRIPT_MAX_BYTES) and parses a file, named in messages as cli_quoted quotes it; a file that
// cannot be read (a FIFO or a directory, say) or is longer throws HostScriptError "'FILE': why".
Script script_load(const std::filesystem::path& file);

// Runs the commands of a parsed script as machine time reaches them, feeding the devices.
class ScriptRunner {
public:
    ScriptRunner() = default;
    explicit ScriptRunner(Script script) : script_(std::move(script)) {}
    // Runs every command due at `now_us`. True when any ran. A capture that cannot be written is reported
    // (pc_output_report) and the script goes on.
    bool run_due(std::uint64_t now_us);
    // The program moved the pointer to driver units x, y: down and up press there until the next move.
    void pointer_moved(std::uint16_t x, std::uint16_t y);
    // Machine time of the next command, or of the script's end once every command has run.
    std::uint64_t next_due_us() const;
    // True when every command has run and machine time has reached the script's end.
    bool finished(std::uint64_t now_us) const;
    // True once a recording's quit ran, or the screen differed from a recording's checksum: the run ends now.
    bool stopped() const { return stopped_; }
    // True when the script is a recording.
    bool recording() const { return script_.recording.has_value(); }

private:
    void run(const ScriptCommand& command);

    Script script_;
    std::size_t next_ = 0;
    std::uint16_t buttons_ = 0;  // driver mask held by the script
    std::uint16_t x_ = 0;        // pointer in driver units, where the driver has it after power-on
    std::uint16_t y_ = 0;
    bool stopped_ = false;
};
