// The command-line options of the hosts, shared by every program that opens the screen.
#include <array>
#include <charconv>
#include <string>
#include <system_error>

#include "platform/cli/command_line.h"
#include "platform/hosts/host_options.h"

namespace {

// The 1..16 in HELP is written out by hand and has to change together with this number; the error
// messages build their text from it.
constexpr int MAX_SCALE = 16;  // the window's and the GIF's

// Adjacent literals join into one string with static storage, so the view that
// pc_host_options_help returns stays valid for the whole run. The 1.2 of --gif-aspect comes from
// the rows: 200 x 1.2 = 240, and 320 x 240 is 4:3.
constexpr std::string_view HELP =
    "  --headless        run without window and audio device, in virtual time\n"
    "  --script FILE     timed input from FILE; the program ends when the script does\n"
    "  --record FILE     write the game's input to FILE as a script that replays it exactly\n"
    "  --data DIR        the data directory\n"
    "  --scale N         window scale 1..16 (default: the largest that fits the display)\n"
    "  --fullscreen      start in fullscreen (Alt+Enter toggles it)\n"
    "  --no-aspect       square pixels instead of the 4:3 screen the game was made for\n"
    "  --mute            no audio device and no FM chip\n"
    "  --opl nuked|mame  the FM chip emulator (default: nuked)\n"
    "  --wav FILE        record everything sounded, 16-bit PCM\n"
    "  --opl-log FILE    record every FM chip register write with its time\n"
    "  --gif FILE        record the screen as an animated GIF\n"
    "  --gif-scale N     the GIF's scale 1..16 (default: 1, 320 x 200)\n"
    "  --gif-aspect      the GIF 4:3, each row repeated 1.2 times on average\n";

// The option's value: the rest of "--name=value", else the next argument.
struct Value {
    // A view into the caller's arguments or their tail; nothing is copied here.
    std::string_view text;
    int used;  // arguments taken, the option's own included
};

// Expects that is_option has matched args[0] to `name`, so an argument longer than the name has
// '=' right after it. For --scale=4 the name has 7 characters and the value is the text from index
// 8 on, "4". With --data= the value is empty but counts as given, so the next argument is left
// alone. `what` describes the expected value for the message.
Value value_of(std::span<const std::string_view> args, std::string_view name, std::string_view what) {
    const std::string_view arg = args[0];
    if (arg.size() > name.size()) {
        return {arg.substr(name.size() + 1), 1};
    }
    if (args.size() < 2) {
        throw HostOptionError{std::string(name) + " needs " + std::string(what)};
    }
    return {args[1], 2};
}

// The options whose value is a path.
struct PathOption {
    std::string_view name;
    // A pointer to member lets one loop store into whichever field the matching row names.
    std::optional<std::filesystem::path> HostOptions::*member;
    std::string_view what;  // for the message when the value is missing
};
constexpr std::array PATH_OPTIONS{
    PathOption{"--script", &HostOptions::script, "a file name"},
    PathOption{"--record", &HostOptions::record, "a file name"},
    PathOption{"--data", &HostOptions::data_dir, "a directory"},
    PathOption{"--wav", &HostOptions::wav, "a file name"},
    PathOption{"--opl-log", &HostOptions::opl_log, "a file name"},
    PathOption{"--gif", &HostOptions::gif, "a file name"},
};

// The options whose value is a whole multiple of the screen's size.
struct ScaleOption {
    std::string_view name;
    int HostOptions::*member;
};
// Both rows go through the same check, 1..MAX_SCALE, in pc_parse_host_option.
constexpr std::array SCALE_OPTIONS{
    ScaleOption{"--scale", &HostOptions::scale},
    ScaleOption{"--gif-scale", &HostOptions::gif_scale},
};

// The character after the name has to be '=', which keeps options with a common beginning apart:
// --opl-log=x starts with --opl but has '-' there, so it does not match --opl. The size is tested
// first to keep arg[name.size()] in range.
bool is_option(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

}  // namespace

// A field is set after its value has passed the checks, so a HostOptionError leaves the options as
// the earlier arguments set them. An option given twice keeps the later value.
int pc_parse_host_option(std::span<const std::string_view> args, HostOptions& options) {
    if (args.empty()) {
        return 0;
    }
    const std::string_view arg = args[0];
    // Flags are compared whole, so --headless=1 matches nothing and ends in the 0 at the bottom.
    if (arg == "--headless") {
        options.headless = true;
        return 1;
    }
    if (arg == "--fullscreen") {
        options.fullscreen = true;
        return 1;
    }
    if (arg == "--no-aspect") {
        options.aspect = false;
        return 1;
    }
    if (arg == "--gif-aspect") {
        options.gif_aspect = true;
        return 1;
    }
    if (arg == "--mute") {
        options.mute = true;
        return 1;
    }
    for (const PathOption& path : PATH_OPTIONS) {
        if (is_option(arg, path.name)) {
            const Value value = value_of(args, path.name, path.what);
            options.*path.member = value.text;
            return value.used;
        }
    }
    for (const ScaleOption& scale : SCALE_OPTIONS) {
        if (is_option(arg, scale.name)) {
            const std::string what = "a number 1.." + std::to_string(MAX_SCALE);
            const Value value = value_of(args, scale.name, what);
            int number = 0;
            // The number has to use up the whole text: "4x" stops at the x and is refused, as are
            // an empty value and one too large for an int. 0 is refused too, so the automatic
            // window scale is chosen by leaving --scale out.
            const auto [end, error] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), number);
            if (error != std::errc{} || end != value.text.data() + value.text.size() || number < 1 ||
                number > MAX_SCALE) {
                throw HostOptionError{std::string(scale.name) + " needs " + what + ", not " + cli_quoted(value.text)};
            }
            options.*scale.member = number;
            return value.used;
        }
    }
    if (is_option(arg, "--opl")) {
        const Value value = value_of(args, "--opl", "nuked or mame");
        if (value.text == "nuked") {
            options.opl = OplCore::nuked;
        } else if (value.text == "mame") {
            options.opl = OplCore::mame;
        } else {
            throw HostOptionError{"--opl needs nuked or mame, not " + cli_quoted(value.text)};
        }
        return value.used;
    }
    return 0;
}

void pc_check_host_options(const HostOptions& options) {
    if (!options.data_dir) {
        return;
    }
    // Given an error_code, status reports failure without throwing; a missing path yields a status
    // for which exists is false. Links are followed, so a link to a directory passes.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(*options.data_dir, error);
    if (!std::filesystem::exists(status)) {
        throw HostOptionError{"--data: '" + options.data_dir->string() + "' does not exist"};
    }
    if (!std::filesystem::is_directory(status)) {
        throw HostOptionError{"--data: '" + options.data_dir->string() + "' is not a directory"};
    }
}

std::string_view pc_host_options_help() { return HELP; }
