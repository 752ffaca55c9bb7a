// info and unpack: what a picture file holds, and its pictures as PNGs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "platform/devices/video.h"
#include "platform/formats/png_image.h"

namespace {

// The directory of the file, or a FileError for a file that the loader would refuse or that is cut short.
PictureFileInfo read_info(std::string_view file, bool complete_or_fail) {
    PictureFileInfo info;
    // The read runs first and fills info; its result then goes to the check, which throws if the
    // file cannot be opened or lacks the signature.
    gpg_check_picture_file(file, gfx_read_picture_info(file, info));
    // gpg_info passes false so that it can still list a damaged file; gpg_unpack passes true and
    // gets an exception at the first bad picture.
    if (complete_or_fail) {
        for (std::size_t n = 0; n < info.pictures.size(); ++n) {
            if (!info.pictures[n].present) {
                throw FileError{cli_quoted(file) + ": picture " + std::to_string(n) + " is missing"};
            }
            if (!info.pictures[n].complete) {
                throw FileError{cli_quoted(file) + ": picture " + std::to_string(n) + " is cut short"};
            }
        }
    }
    return info;
}

std::vector<std::uint8_t> palette_to_rgb(const Palette& palette) {
    // Sized up front because transform writes through begin() and does not grow the vector.
    std::vector<std::uint8_t> rgb(palette.size());
    std::ranges::transform(palette, rgb.begin(), pc_dac_to_8bit);
    return rgb;
}

}  // namespace

int gpg_info(Args args) {
    gpg_refuse_options(args);
    if (args.size() != 1) {
        throw CliUsageError{"info takes one FILE"};
    }
    const PictureFileInfo info = read_info(args[0], false);
    std::cout << args[0] << ": " << int{info.count} << " picture" << (info.count == 1 ? "" : "s");
    // The count can exceed MAX_PICTURES, so the loop below goes by info.pictures.size() instead.
    if (info.count > MAX_PICTURES) {
        std::cout << " (only " << MAX_PICTURES << " fit the offset table)";
    }
    std::cout << '\n';
    bool complete = true;
    for (std::size_t n = 0; n < info.pictures.size(); ++n) {
        const PictureInfo& picture = info.pictures[n];
        if (!picture.present) {
            std::cout << n << ": missing, its record at offset " << picture.offset
                      << " lies past the end of the file\n";
            complete = false;
            continue;
        }
        // A raw picture is always a full page, so its length is PAGE_SIZE (320 x 200 = 64,000) and
        // not packed_length.
        std::cout << n << ": " << (picture.packed ? "packed" : "raw") << ", "
                  << (picture.packed ? picture.packed_length : PAGE_SIZE) << " bytes, "
                  << (picture.has_palette ? "palette" : "no palette") << ", at offset " << picture.offset
                  << (picture.complete ? "" : ", cut short") << '\n';
        complete = complete && picture.complete;
    }
    // The whole listing is printed before the error, so one bad picture hides none of the others;
    // only the exit status tells of it.
    if (!complete) {
        cli_print_error(cli_quoted(args[0]) + ": some pictures are cut short or missing");
        return 1;
    }
    return 0;
}

int gpg_unpack(Args args) {
    gpg_refuse_options(args);
    if (args.size() != 2) {
        throw CliUsageError{"unpack takes FILE and DIR"};
    }
    const std::string_view file = args[0];
    // Done before the directory is made, so a refused file leaves nothing behind on disk.
    const PictureFileInfo info = read_info(file, true);
    const std::filesystem::path dir{args[1]};
    std::error_code error;
    // A directory that already exists is no error, so unpacking into it again works.
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw FileError{cli_quoted(dir.string()) + ": " + error.message()};
    }
    // The name without directory and last extension: art/title.gpg gives title, and picture 3
    // becomes title-03.png.
    const std::string stem = std::filesystem::path{file}.stem().string();
    // Each picture through the game's own loader, its palette into the program palette instead of the DAC.
    gfx_init();
    gfx_palette_to_dac = 0;
    for (std::uint16_t n = 0; n < info.pictures.size(); ++n) {
        // Reset for each picture: one without a palette would otherwise be written with the
        // colours of the picture before it.
        gfx_palette = BUILTIN_PALETTE;
        gfx_clear(0);
        gfx_load_picture(file, n);
        char number[16];
        // Two digits at least, more if needed. Even 65535 gives 10 characters and the terminator,
        // which fit in 16.
        std::snprintf(number, sizeof number, "-%02u.png", unsigned{n});
        const std::filesystem::path png = dir / (stem + number);
        try {
            pc_png_write_indexed(png, SCREEN_WIDTH, SCREEN_HEIGHT, gfx_page_address(0), palette_to_rgb(gfx_palette));
        } catch (const PngError& png_error) {
            // Rethrown as FileError because that is the type run() turns into a message and an
            // exit status.
            throw FileError{png_error.message};
        }
        std::cout << png.string() << '\n';
    }
    gfx_init();
    return 0;
}
