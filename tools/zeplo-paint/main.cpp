// zeplo-paint: draws the game's three pictures with the game's own graphics and text modules and writes them
// as the picture file zeplo.gpg, each picture run-length packed and carrying the program palette.
//
//     zeplo-paint OUT.gpg [--png DIR] [--icon FILE] [--icon-size N FILE]...
//
// --png also writes every picture as DIR/picture-N.png (indexed, program palette), for looking at them;
// --icon writes the 64 x 64 desktop icon as a PNG, --icon-size the same icon N pixels square (the web page's
// icons), each of its pixels a square block.
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gfx/picture.h"
#include "gfx/screen.h"
#include "pictures.h"
#include "platform/cli/command_line.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/formats/png_image.h"

namespace {

using PictureFrame = std::array<std::uint8_t, PAGE_SIZE>;

constexpr std::string_view USAGE =
    "Usage: zeplo-paint OUT.gpg [--png DIR] [--icon FILE] [--icon-size N FILE]...\n"
    "Draws the game's title, play screen and ending picture into the picture file OUT.gpg.\n"
    "\n"
    "  --png DIR     also each picture as DIR/picture-N.png, indexed, in the program palette\n"
    "  --icon FILE   also the 64 x 64 desktop icon as a PNG\n"
    "  --icon-size N FILE\n"
    "                also the icon N x N pixels, N a whole multiple of 64 (may be given more than once)\n"
    "  -h, --help    this text\n"
    "  --version     the version\n";

PictureFrame paint(void (*painter)()) {
    gfx_current_page = 0;
    gfx_clear(0);
    painter();
    PictureFrame frame{};
    const ScreenPage page = gfx_page_address(0);
    std::copy(page.begin(), page.end(), frame.begin());
    return frame;
}

// The program palette with its six-bit values widened to eight bits.
std::array<std::uint8_t, PALETTE_BYTES> palette_rgb() {
    std::array<std::uint8_t, PALETTE_BYTES> rgb{};
    std::ranges::transform(gfx_palette, rgb.begin(), pc_dac_to_8bit);
    return rgb;
}

void write_png(const std::filesystem::path& file, const PictureFrame& frame) {
    pc_png_write_indexed(file, SCREEN_WIDTH, SCREEN_HEIGHT, frame, palette_rgb());
}

// An icon file and its size in pixels.
struct IconFile {
    int size;
    std::filesystem::path file;
};

// The icon `size` pixels square, each of its pixels a square block of the same colour.
void write_icon(const PictureFrame& frame, const IconFile& icon) {
    const int scale = icon.size / ICON_SIZE;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < icon.size; ++y) {
        const auto row = frame.begin() + y / scale * SCREEN_WIDTH;
        for (int x = 0; x < icon.size; ++x) pixels.push_back(row[x / scale]);
    }
    pc_png_write_indexed(icon.file, icon.size, icon.size, pixels, palette_rgb());
}

int run(CliArgs args) {
    std::filesystem::path output;
    std::filesystem::path png_dir;
    std::vector<IconFile> icons;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An empty value names no file: it is a missing one, not a quiet "no output".
        if (args[i] == "--png") {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw CliUsageError{"--png needs a directory"};
            png_dir = args[++i];
        } else if (args[i] == "--icon") {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw CliUsageError{"--icon needs a file"};
            icons.push_back({ICON_SIZE, args[++i]});
        } else if (args[i] == "--icon-size") {
            if (i + 2 >= args.size() || args[i + 2].empty()) throw CliUsageError{"--icon-size needs a size and a file"};
            const std::string_view text = args[i + 1];
            int size = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
            if (error != std::errc{} || end != text.data() + text.size() || size < ICON_SIZE || size % ICON_SIZE != 0) {
                throw CliUsageError{"--icon-size takes a whole multiple of " + std::to_string(ICON_SIZE) + ", not " +
                                    cli_quoted(args[i + 1])};
            }
            icons.push_back({size, args[i + 2]});
            i += 2;
        } else if (cli_is_option(args[i])) {
            throw cli_unknown_option(args[i]);
        } else if (output.empty()) {
            output = args[i];
        } else {
            throw CliUsageError{"one output file only, not also " + cli_quoted(args[i])};
        }
    }
    if (output.empty()) throw CliUsageError{"missing output file OUT.gpg"};

    gfx_init();
    gfx_alloc_pages(1);  // page 1: scratch for enlarged lettering
    const std::array<PictureFrame, 3> frames{paint(paint_title_picture), paint(paint_play_screen),
                                             paint(paint_ending_picture)};

    std::vector<PictureSource> sources;
    for (const PictureFrame& frame : frames) {
        sources.push_back({std::span<const std::uint8_t, PAGE_SIZE>(frame), gfx_palette, true});
    }
    const std::vector<std::uint8_t> file = gfx_write_picture_file(sources);
    std::string message;
    if (!pc_output_write_file(output, file, message)) {
        cli_print_error(message);
        return 1;
    }
    try {
        if (!png_dir.empty()) {
            std::error_code error;
            std::filesystem::create_directories(png_dir, error);
            if (error) {
                cli_print_error("cannot make the directory " + cli_quoted(png_dir.string()) + ": " + error.message());
                return 1;
            }
            for (std::size_t n = 0; n < frames.size(); ++n) {
                write_png(png_dir / ("picture-" + std::to_string(n) + ".png"), frames[n]);
            }
        }
        if (!icons.empty()) {
            const PictureFrame icon = paint(paint_icon);
            for (const IconFile& wanted : icons) write_icon(icon, wanted);
        }
    } catch (const PngError& error) {
        cli_print_error(error.message);
        return 1;
    }
    gfx_free_pages();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo-paint", std::string(USAGE)}, argc, argv, run); }
