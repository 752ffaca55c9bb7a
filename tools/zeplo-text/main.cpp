// zeplo-text: draws text with the game's fonts and text module, for looking at them.
//   zeplo-text render TEXT OUT.png [--style plain|shadow|gradient] [--colour N] [--at X,Y] [--background N]
//   zeplo-text screen LINES.txt OUT.png [--background N]
//   zeplo-text sheet OUT.png
// TEXT is UTF-8; it goes through the same Johab conversion as the game's own strings. The screen is black (or
// the background colour) in the program palette; render puts TEXT at (8, 8) unless --at says otherwise.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/screen.h"
#include "lines.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "platform/formats/png_image.h"
#include "platform/host.h"
#include "sheet.h"
#include "text/johab.h"
#include "text/text.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: zeplo-text render TEXT OUT.png [--style plain|shadow|gradient] [--colour N] [--at X,Y] [--background N]\n"
    "       zeplo-text screen LINES.txt OUT.png [--background N]\n"
    "       zeplo-text sheet OUT.png\n"
    "TEXT is UTF-8 (ASCII and Hangul); a line feed starts a new line. --colour: 0..255, default 15 (64 for the\n"
    "gradient); --at: the top-left corner, default 8,8; --background: the screen's colour, default 0 (black).\n"
    "LINES.txt: one text a line, \"X Y STYLE COLOUR TEXT\" (TEXT is the rest of the line); '#' starts a comment.\n"
    "sheet: every glyph of the fonts, labelled, and composed samples, as a 640-pixel-wide indexed PNG.\n"
    "\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

void draw_line(const TextLine& line) {
    const std::optional<std::string> johab = johab_from_utf8(line.text);
    if (!johab) {
        throw CliUsageError{"the text holds a character that Johab cannot store: " + cli_quoted(line.text)};
    }
    text_line_draw(line, *johab);
}

// A line of LINES.txt that is not as it should be, or a file that cannot be read: a bad file, not a wrong
// command line.
struct LineError {
    std::string message;
};

// A screen of texts, read through the files device: at most TEXT_LINES_MAX_BYTES of a regular file.
std::vector<TextLine> read_lines(const std::filesystem::path& file) {
    const std::string name = cli_quoted(file.string());
    const FileRead read = pc_files_read(file, TEXT_LINES_MAX_BYTES, FileExtent::whole);
    if (!read.ok()) {
        throw LineError{name + ": " + read.fault};
    }
    if (read.longer) {
        throw LineError{name + ": over 1 MiB, longer than a screen of texts"};
    }
    TextLinesResult parsed = text_lines_parse({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()});
    if (!parsed.ok) {
        throw LineError{name + ":" + std::to_string(parsed.error_line) + ": " + parsed.error};
    }
    return std::move(parsed.lines);
}

// Mode 13h with the program palette, the screen in the background colour, the texts, then the capture.
// False when the capture could not be written (it said why).
bool render(const std::vector<TextLine>& lines, int background, const std::filesystem::path& out) {
    gfx_init();
    text_init();
    gfx_mode13_on();
    gfx_clear(static_cast<std::uint16_t>(background));
    for (const TextLine& line : lines) {
        draw_line(line);
    }
    if (const auto failed = pc_capture_png(out)) {
        cli_print_error(*failed);
        return false;
    }
    return true;
}

bool takes_option(std::string_view command, std::string_view option) {
    return (command != "sheet" && option == "--background") ||
           (command == "render" && (option == "--style" || option == "--colour" || option == "--at"));
}

int draw(CliArgs args) {
    if (args.empty()) {
        throw CliUsageError{"missing command"};
    }
    const std::string_view command = args[0];
    if (command != "sheet" && command != "render" && command != "screen") {
        throw command.starts_with("-") ? cli_unknown_option(command) : cli_unknown_command(command);
    }
    // The operands come first, then the options; an option word in an operand's place is named as such.
    const std::size_t operands = command == "sheet" ? 1 : 2;
    const std::string takes = command == "sheet"    ? "sheet takes OUT.png"
                              : command == "render" ? "render takes TEXT and OUT.png, then its options"
                                                    : "screen takes LINES.txt and OUT.png, then its options";
    for (std::size_t i = 1; i <= operands; ++i) {
        if (i >= args.size() || takes_option(command, args[i])) {
            throw CliUsageError{takes};
        }
        if (args[i].starts_with("--")) {
            throw cli_unknown_option(args[i]);
        }
    }
    for (std::size_t i = operands + 1; i < args.size(); i += 2) {
        if (!takes_option(command, args[i])) {
            throw cli_is_option(args[i]) ? cli_unknown_option(args[i])
                                         : CliUsageError{"unexpected argument " + cli_quoted(args[i])};
        }
        if (i + 1 >= args.size()) {
            throw CliUsageError{std::string(args[i]) + " needs a value"};
        }
    }
    if (command == "sheet") {
        gfx_init();
        text_init();
        gfx_mode13_on();
        draw_font_sheet(std::filesystem::path(args[1]));
        return 0;
    }
    int background = 0;
    TextLine line;
    line.text = std::string(args[1]);
    for (std::size_t i = 3; i < args.size(); i += 2) {
        const std::string_view option = args[i];
        const std::string_view value = args[i + 1];
        if (option == "--background") {
            background = text_parse_number(value, 0, 255, "the background colour");
        } else if (option == "--style") {
            line.style = text_parse_style(value);
        } else if (option == "--colour") {
            line.colour = text_parse_number(value, 0, 255, "the colour");
        } else {
            const std::size_t comma = value.find(',');
            if (comma == std::string_view::npos) {
                throw CliUsageError{"--at takes X,Y, not " + cli_quoted(value)};
            }
            line.x = text_parse_number(value.substr(0, comma), -32768, 32767, "X");
            line.y = text_parse_number(value.substr(comma + 1), -32768, 32767, "Y");
        }
    }
    const std::filesystem::path out(args[2]);
    return render(command == "render" ? std::vector<TextLine>{line} : read_lines(std::filesystem::path(args[1])),
                  background, out)
               ? 0
               : 1;
}

int run(CliArgs args) {
    try {
        return draw(args);
    } catch (const LineError& error) {
        cli_print_error(error.message);
        return CLI_EXIT_FAILURE;
    } catch (const PngError& error) {
        cli_print_error(error.message);
        return CLI_EXIT_FAILURE;
    } catch (const std::runtime_error& error) {
        cli_print_error(error.what());
        return CLI_EXIT_FAILURE;
    }
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo-text", std::string(USAGE)}, argc, argv, run); }
