#pragma once
// The commands of zeplo-song. Each takes the arguments after its own name and returns the exit status
// (0 done, 1 a bad file or a failure); errors go to stderr as one line. A wrong command line throws
// CliUsageError.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// render IN.mdi OUT.wav [--seconds N] [--opl nuked|mame]
int song_command_render(std::span<const std::string_view> args);
// dump IN.mdi
int song_command_dump(std::span<const std::string_view> args);
// convert ... (the music tools)
int song_command_convert(std::span<const std::string_view> args);

// The bytes of a song file for the player (mdi_play_bytes): as many as it looks at, checked whole as it loads
// them. A file that cannot be read or is not a song gets its one line on stderr ("FILE: offset N: what") and
// nothing is returned.
std::optional<std::vector<std::uint8_t>> song_load_checked(std::string_view file);
