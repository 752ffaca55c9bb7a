// view: a picture shown through the game's own loader, on either host.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "input/keyboard.h"
#include "platform/devices/files.h"
#include "platform/formats/output_file.h"
#include "platform/host.h"

namespace {

std::uint16_t picture_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value > 65535) {
        throw CliUsageError{"picture number " + cli_quoted(text) + " is not a number from 0 to 65535"};
    }
    return static_cast<std::uint16_t>(value);
}

// The loader's own checks, before the screen opens, so that a mistake is told on the terminal.
void check_picture(std::string_view file, std::uint16_t n) {
    PictureFileInfo info;
    gpg_check_picture_file(file, gfx_read_picture_info(file, info));
    if (n >= info.pictures.size()) {
        throw FileError{cli_quoted(file) + ": has no picture " + std::to_string(n)};
    }
}

}  // namespace

int gpg_view(Args args) {
    HostOptions options;
    std::vector<std::string_view> positional;
    try {
        while (!args.empty()) {
            const int used = pc_parse_host_option(args, options);
            if (used == 0) {
                gpg_refuse_options(args.first(1));
                positional.push_back(args[0]);
            }
            args = args.subspan(static_cast<std::size_t>(std::max(used, 1)));
        }
        pc_check_host_options(options);
    } catch (const HostOptionError& error) {
        throw CliUsageError{error.message};
    }
    if (positional.empty() || positional.size() > 2) {
        throw CliUsageError{"view takes FILE and an optional picture number N"};
    }
    const std::string_view file = positional[0];
    const std::uint16_t n = positional.size() == 2 ? picture_number(positional[1]) : 0;

    if (options.data_dir) {
        pc_files_set_data_dir(*options.data_dir);
    }
    check_picture(file, n);
    try {
        pc_host_start(options);
    } catch (const HostScriptError& error) {
        // As the game says it: a script that cannot be one is a wrong command line, told in its one line.
        cli_print_error(error.message);
        return CLI_EXIT_USAGE;
    } catch (const std::runtime_error& error) {
        throw FileError{error.what()};
    }
    try {
        gfx_init();
        gfx_mode13_on();
        gfx_load_picture(file, n);
        while (kbd_get_key() != KEY_ESC) {}
    } catch (const HostQuit&) {}
    gfx_return_to_text();
    pc_host_stop();
    return pc_output_failed() ? 1 : 0;
}
