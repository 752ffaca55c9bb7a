// zeplo-song render: plays a song offline through the game's player, timer service and FM chip, as the
// headless host runs them, and captures the sound as a WAV file.
#include <charconv>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "platform/cli/command_line.h"
#include "platform/formats/output_file.h"
#include "platform/sound/sound_side.h"
#include "song_offline.h"
#include "sound/mdi.h"

namespace {

constexpr double DEFAULT_SECONDS = 60.0;
// One day, 86,400 seconds, or 86,400,000,000 microseconds once converted for pc_sound_advance_to,
// which needs its 64 bits.
constexpr double MAX_SECONDS = 24.0 * 3600.0;

constexpr std::string_view RENDER_TAKES = "render takes IN.mdi and OUT.wav";

int fail(const std::string& message) {
    cli_print_error(message);
    return 1;
}

// The whole text must be one number: "1.5" passes, "60s" leaves a rest and is refused. The test is
// written !(seconds > 0) because it also refuses NaN, which from_chars accepts and seconds <= 0
// would let through; infinity fails the upper limit.
std::optional<double> parse_seconds(std::string_view text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc{} || end != text.data() + text.size() || !(seconds > 0) || seconds > MAX_SECONDS) {
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

// Options may stand before, between or after the two file names, and a repeated option takes its
// last value.
int song_command_render(std::span<const std::string_view> args) {
    std::vector<std::string_view> files;
    double seconds = DEFAULT_SECONDS;
    SoundSideOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" || args[i] == "--opl") {
            if (i + 1 == args.size()) {
                throw CliUsageError{std::string(args[i]) + " needs a value"};
            }
            // Moves i onto the value so that the loop does not take it for a file name; the option
            // itself is then args[i - 1].
            const std::string_view value = args[++i];
            if (args[i - 1] == "--seconds") {
                const auto parsed = parse_seconds(value);
                if (!parsed) {
                    throw CliUsageError{"--seconds needs a number of seconds above 0, not " + cli_quoted(value)};
                }
                seconds = *parsed;
            } else if (value == "nuked" || value == "mame") {
                options.core = value == "mame" ? OplCore::mame : OplCore::nuked;
            } else {
                throw CliUsageError{"--opl needs nuked or mame, not " + cli_quoted(value)};
            }
        } else if (cli_is_option(args[i])) {
            throw cli_unknown_option(args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        throw CliUsageError{std::string(RENDER_TAKES)};
    }
    // The player would refuse a bad song without a word; here it gets its line before any output is made.
    const auto song = song_load_checked(files[0]);
    if (!song) {
        return 1;
    }
    options.wav = std::string(files[1]);
    std::uint16_t result = MDI_OK;
    // song_play_offline passes on what pc_sound_open throws; a std::runtime_error becomes one line
    // and status 1 here.
    try {
        // The target is a point in virtual time, which starts at 0, so it equals the length
        // played: 60 seconds become 60,000,000 microseconds.
        result = song_play_offline(*song, options,
                                   [seconds] { pc_sound_advance_to(static_cast<std::uint64_t>(seconds * 1e6)); });
    } catch (const std::runtime_error& error) {
        return fail(error.what());
    }
    if (result != MDI_OK) {
        return fail(cli_quoted(files[0]) + ": the player refused the song (result " + std::to_string(result) + ")");
    }
    // Asked only after song_play_offline has returned, when the sound side is closed and its
    // captures are finished, so that trouble while ending the WAV file counts too.
    return pc_output_failed() ? 1 : 0;
}
