#pragma once
// The command-line options of every program that opens the screen, and their parser. Main line only.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sound/opl_emulator.h"

struct HostOptions {
    bool headless = false;                          // --headless: no window and no audio device, virtual time
    std::optional<std::filesystem::path> script;    // --script FILE: timed input (either host)
    std::optional<std::filesystem::path> record;    // --record FILE: the game's input as a script that replays it
    std::optional<std::filesystem::path> data_dir;  // --data DIR
    // Not an option: the script is a recording (set by the host's start), which replays in virtual time.
    bool replaying = false;
    // Not an option: the player's own folder, read first and saved to, for a game on the data it ships.
    std::optional<std::filesystem::path> player_dir;
    int scale = 0;                                 // --scale N: window scale; 0 picks one that fits the display
    bool fullscreen = false;                       // --fullscreen
    bool aspect = true;                            // --no-aspect turns the 4:3 correction off
    bool mute = false;                             // --mute: no audio device, no FM chip
    OplCore opl = OplCore::nuked;                  // --opl nuked|mame
    std::optional<std::filesystem::path> wav;      // --wav FILE: everything sounded, 16-bit PCM
    std::optional<std::filesystem::path> opl_log;  // --opl-log FILE: every chip register write
    std::optional<std::filesystem::path> gif;      // --gif FILE: an animated GIF of the screen
    int gif_scale = 1;                             // --gif-scale N: the GIF's pixels per screen pixel
    bool gif_aspect = false;                       // --gif-aspect: the GIF's rows made 4:3
};

// Parses the host option at args[0] (with its value at args[1] when it takes one). Returns how many arguments
// it used: 0 when args[0] is not a host option. A bad or missing value throws HostOptionError.
struct HostOptionError {
    std::string message;  // one line, for stderr
};
int pc_parse_host_option(std::span<const std::string_view> args, HostOptions& options);
// Checks what the options name on the machine, once they are all parsed: a --data that does not exist or is
// not a directory throws HostOptionError. (Files named by other options are opened, and reported, later.)
void pc_check_host_options(const HostOptions& options);
// The host options, one per line, for --help texts.
std::string_view pc_host_options_help();
