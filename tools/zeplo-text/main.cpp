// zeplo-text: draws text with the game's fonts and text module, for looking at them.
//   zeplo-text render TEXT OUT.png [--style plain|shadow|gradient] [--colour N] [--at X,Y] [--background N]
//   zeplo-text screen LINES.txt OUT.png [--background N]
//   zeplo-text sheet OUT.png
// TEXT is UTF-8; it goes through the same Johab conversion as the game's own strings. The screen is black (or
// the background colour) in the program palette; render puts TEXT at (8, 8) unless --at says otherwise.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/screen.h"
#include "platform/cli/command_line.h"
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

// A line of LINES.txt that is not as it should be: a bad file, not a wrong command line.
struct LineError {
    std::string message;
};

enum class Style { plain, shadow, gradient };

struct TextLine {
    int x = 8;
    int y = 8;
    Style style = Style::plain;
    std::optional<int> colour;  // default: 15, or 64 for the gradient (the title's)
    std::string text;           // UTF-8
};

int parse_number(std::string_view s, int low, int high, std::string_view what) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc{} || end != s.data() + s.size() || value < low || value > high) {
        throw CliUsageError{std::string(what) + " must be a number " + std::to_string(low) + ".." +
                            std::to_string(high) + ", not " + cli_quoted(s)};
    }
    return value;
}

Style parse_style(std::string_view s) {
    if (s == "plain") return Style::plain;
    if (s == "shadow") return Style::shadow;
    if (s == "gradient") return Style::gradient;
    throw CliUsageError{"the style is plain, shadow or gradient, not " + cli_quoted(s)};
}

void draw_line(const TextLine& line) {
    const std::optional<std::string> johab = johab_from_utf8(line.text);
    if (!johab) {
        throw CliUsageError{"the text holds a character that Johab cannot store: " + cli_quoted(line.text)};
    }
    const auto x = static_cast<std::int16_t>(line.x);
    const auto y = static_cast<std::int16_t>(line.y);
    switch (line.style) {
    case Style::plain: text_draw(x, y, johab->c_str(), static_cast<std::int16_t>(line.colour.value_or(15))); break;
    case Style::shadow:
        text_draw_shadowed(x, y, johab->c_str(), static_cast<std::int16_t>(line.colour.value_or(15)), 1);
        break;
    case Style::gradient:
        text_draw_gradient(x, y, johab->c_str(), static_cast<std::int16_t>(line.colour.value_or(64)));
        break;
    }
}

// A screen of texts: "X Y STYLE COLOUR TEXT" per line.
std::vector<TextLine> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(file.string() + ": cannot read it");
    }
    std::vector<TextLine> lines;
    std::string row;
    for (int number = 1; std::getline(in, row); ++number) {
        if (row.empty() || row[0] == '#') {
            continue;
        }
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        std::vector<std::string_view> fields;
        std::string_view rest = row;
        for (int i = 0; i < 4; ++i) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) {
                throw LineError{where + "expected X Y STYLE COLOUR TEXT"};
            }
            fields.push_back(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        try {
            lines.push_back({parse_number(fields[0], -32768, 32767, "X"), parse_number(fields[1], -32768, 32767, "Y"),
                             parse_style(fields[2]), parse_number(fields[3], 0, 255, "the colour"), std::string(rest)});
        } catch (const CliUsageError& error) {
            throw LineError{where + error.message};
        }
        if (!johab_from_utf8(lines.back().text)) {
            throw LineError{where + "the text holds a character that Johab cannot store"};
        }
    }
    return lines;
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
        std::cerr << "zeplo-text: " << *failed << "\n";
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
            throw args[i].starts_with("-") ? cli_unknown_option(args[i])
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
            background = parse_number(value, 0, 255, "the background colour");
        } else if (option == "--style") {
            line.style = parse_style(value);
        } else if (option == "--colour") {
            line.colour = parse_number(value, 0, 255, "the colour");
        } else {
            const std::size_t comma = value.find(',');
            if (comma == std::string_view::npos) {
                throw CliUsageError{"--at takes X,Y, not " + cli_quoted(value)};
            }
            line.x = parse_number(value.substr(0, comma), -32768, 32767, "X");
            line.y = parse_number(value.substr(comma + 1), -32768, 32767, "Y");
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
        std::cerr << "zeplo-text: " << error.message << "\n";
        return CLI_EXIT_FAILURE;
    } catch (const PngError& error) {
        std::cerr << "zeplo-text: " << error.message << "\n";
        return CLI_EXIT_FAILURE;
    } catch (const std::runtime_error& error) {
        std::cerr << "zeplo-text: " << error.what() << "\n";
        return CLI_EXIT_FAILURE;
    }
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo-text", std::string(USAGE)}, argc, argv, run); }
