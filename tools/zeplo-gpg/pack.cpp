// pack: PNGs into a picture file.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "commands.h"
#include "gfx/picture.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/formats/png_image.h"

namespace {

// Turns PNGs into one picture file. gpg_pack sorts its arguments into options and file names, has
// read_picture make palette indices and a palette of each PNG, and passes views of them to
// gfx_write_picture_file. The output is written only after every input was accepted, so a bad PNG
// leaves an existing output file untouched. Options hold for the whole file wherever they stand
// among the names.
struct PackOptions {
    bool packed = true;
    bool palette = true;
};

struct Picture {
    std::vector<std::uint8_t> pixels;  // 64,000 palette indices
    Palette palette{};
};

Palette palette_from_rgb(std::span<const std::uint8_t> rgb) {
    Palette palette{};
    // Takes the shorter of the two lengths: entries a short palette lacks stay zero, and any
    // excess is dropped.
    std::ranges::transform(rgb.first(std::min(rgb.size(), palette.size())), palette.begin(), pc_dac_from_8bit);
    return palette;
}

// An RGB image of at most 256 colours becomes indexed, the colours numbered in the order they first appear.
bool index_colours(const PngImage& image, Picture& picture) {
    std::map<std::uint32_t, std::uint8_t> numbers;
    std::vector<std::uint8_t> rgb;
    picture.pixels.resize(image.pixels.size() / 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint8_t* p = &image.pixels[i * 3];
        // Packs the three bytes into one map key: 255, 128, 0 becomes 0xFF8000.
        const std::uint32_t colour = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        auto found = numbers.find(colour);
        if (found == numbers.end()) {
            // Indices are one byte, so a 257th colour has no number left; the cast below would
            // wrap it to 0.
            if (numbers.size() == 256) {
                return false;
            }
            // The size is read before the insertion, so the first colour gets 0 and the next 1,
            // matching the order of the triples in rgb.
            found = numbers.emplace(colour, static_cast<std::uint8_t>(numbers.size())).first;
            rgb.insert(rgb.end(), p, p + 3);
        }
        picture.pixels[i] = found->second;
    }
    // Colours were counted at 8 bits a component, before this conversion, so two that become equal
    // in the DAC still use two numbers.
    picture.palette = palette_from_rgb(rgb);
    return true;
}

Picture read_picture(const std::string& file) {
    PngImage image;
    try {
        image = pc_png_read(file);
    } catch (const PngError& error) {
        throw FileError{error.message};
    }
    // This check also ensures 64,000 pixels, which the fixed-size span in gpg_pack relies on.
    if (image.width != SCREEN_WIDTH || image.height != SCREEN_HEIGHT) {
        throw FileError{cli_quoted(file) + ": is " + std::to_string(image.width) + " x " +
                        std::to_string(image.height) + ", a picture must be 320 x 200"};
    }
    Picture picture;
    if (image.indexed) {
        picture.pixels = std::move(image.pixels);
        picture.palette = palette_from_rgb(image.palette);
    } else if (!index_colours(image, picture)) {
        throw FileError{cli_quoted(file) + ": has more than 256 colours"};
    }
    return picture;
}

}  // namespace

int gpg_pack(Args args) {
    PackOptions options;
    std::vector<std::string> files;
    for (const std::string_view arg : args) {
        if (arg == "--raw") {
            options.packed = false;
        } else if (arg == "--no-palette") {
            options.palette = false;
        } else {
            gpg_refuse_options(Args{&arg, 1});
            files.emplace_back(arg);
        }
    }
    if (files.size() < 2) {
        throw CliUsageError{"pack takes OUT.gpg and at least one IN.png"};
    }
    if (files.size() - 1 > MAX_PICTURES) {
        throw CliUsageError{"a picture file holds at most 64 pictures"};
    }
    std::vector<Picture> pictures;
    for (std::size_t i = 1; i < files.size(); ++i) {
        pictures.push_back(read_picture(files[i]));
    }
    std::vector<PictureSource> sources;
    // The sources only point into the pixel vectors, so pictures must be complete before this loop
    // and stay unchanged until the file bytes are built.
    for (const Picture& picture : pictures) {
        sources.push_back(PictureSource{std::span<const std::uint8_t, PAGE_SIZE>{picture.pixels.data(), PAGE_SIZE},
                                        options.palette ? std::optional<Palette>{picture.palette} : std::nullopt,
                                        options.packed});
    }
    const std::vector<std::uint8_t> bytes = gfx_write_picture_file(sources);
    std::string message;
    if (!pc_output_write_file(files[0], bytes, message)) {
        throw FileError{message};
    }
    return 0;
}
