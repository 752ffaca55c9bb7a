// zeplo-paint: draws the game's three pictures with the game's own graphics and text modules and writes them
// as the picture file zeplo.gpg, each picture run-length packed and carrying the program palette.
//
//     zeplo-paint OUT.gpg [--png DIR]
//
// --png also writes every picture as DIR/picture-N.png (indexed, program palette), for looking at them.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/picture.h"
#include "gfx/screen.h"
#include "pictures.h"
#include "platform/png_image.h"

namespace {

using PictureFrame = std::array<std::uint8_t, PAGE_SIZE>;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "zeplo-paint: %s (usage: zeplo-paint OUT.gpg [--png DIR])\n", message.c_str());
    return 2;
}

PictureFrame paint(void (*painter)()) {
    gfx_current_page = 0;
    gfx_clear(0);
    painter();
    PictureFrame frame{};
    const ScreenPage page = gfx_page_address(0);
    std::copy(page.begin(), page.end(), frame.begin());
    return frame;
}

void write_png(const std::filesystem::path& file, const PictureFrame& frame) {
    std::array<std::uint8_t, PALETTE_BYTES> rgb{};
    for (std::size_t i = 0; i < PALETTE_BYTES; ++i) {
        // Six-bit DAC values widened to eight bits.
        rgb[i] = static_cast<std::uint8_t>(gfx_palette[i] << 2 | gfx_palette[i] >> 4);
    }
    pc_png_write_indexed(file, SCREEN_WIDTH, SCREEN_HEIGHT, frame, rgb);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::filesystem::path output;
    std::filesystem::path png_dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--png") {
            if (i + 1 >= args.size()) return usage_error("--png needs a directory");
            png_dir = args[++i];
        } else if (args[i].starts_with("-")) {
            return usage_error("unknown option " + std::string(args[i]));
        } else if (output.empty()) {
            output = args[i];
        } else {
            return usage_error("one output file only");
        }
    }
    if (output.empty()) return usage_error("no output file");

    gfx_init();
    gfx_alloc_pages(1);  // page 1: scratch for enlarged lettering
    const std::array<PictureFrame, 3> frames{paint(paint_title_picture), paint(paint_play_screen),
                                             paint(paint_ending_picture)};
    gfx_free_pages();

    std::vector<PictureSource> sources;
    for (const PictureFrame& frame : frames) {
        sources.push_back({std::span<const std::uint8_t, PAGE_SIZE>(frame), gfx_palette, true});
    }
    const std::vector<std::uint8_t> file = gfx_write_picture_file(sources);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "zeplo-paint: %s: cannot write it\n", output.string().c_str());
        return 1;
    }
    if (!png_dir.empty()) {
        try {
            std::filesystem::create_directories(png_dir);
            for (std::size_t n = 0; n < frames.size(); ++n) {
                write_png(png_dir / ("picture-" + std::to_string(n) + ".png"), frames[n]);
            }
        } catch (const PngError& error) {
            std::fprintf(stderr, "zeplo-paint: %s\n", error.message.c_str());
            return 1;
        } catch (const std::filesystem::filesystem_error& error) {
            std::fprintf(stderr, "zeplo-paint: %s\n", error.what());
            return 1;
        }
    }
    return 0;
}
