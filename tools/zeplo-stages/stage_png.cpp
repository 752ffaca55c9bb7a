/*
 * Converts between an 11 x 11 PNG and a stage board. Decoding makes each pixel filled or plain by
 * its brightness, and reports a PngError or a wrong size through the result. Writing uses a
 * two-colour palette. Pixels run row by row and cells column by column, so both directions swap
 * the indices.
 */
#include "stage_png.h"

#include <array>
#include <cstdint>

#include "description.h"
#include "platform/formats/png_image.h"

namespace {

constexpr std::array<std::uint8_t, 6> BLACK_ON_WHITE = {255, 255, 255, 0, 0, 0};  // index 0 white, 1 black

bool dark(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The weights add up to 1000, hence the scaled limit: grey 127 gives 127000 and is dark, grey
    // 128 is not.
    return red * 299 + green * 587 + blue * 114 < 128 * 1000;  // luma below half
}

}  // namespace

StagePngResult stage_png_decode(std::span<const std::uint8_t> bytes) {
    StagePngResult result;
    PngImage image;
    try {
        image = pc_png_decode(bytes);
    } catch (const PngError& error) {
        result.error = error.message;
        return result;
    }
    if (image.width != GRID_SIZE || image.height != GRID_SIZE) {
        result.error = description_size_error(image.width, image.height);
        return result;
    }
    for (std::size_t pixel = 0; pixel < GRID_CELLS; ++pixel) {
        const std::uint8_t* rgb = image.indexed ? nullptr : &image.pixels[pixel * 3];
        if (image.indexed) {
            const std::size_t entry = image.pixels[pixel] * std::size_t{3};
            // An index past the palette has no colour; libpng reads it as black.
            static constexpr std::array<std::uint8_t, 3> none{};
            // All three bytes must exist: index 2 needs palette bytes 6..8, so with a 6-byte
            // palette it becomes a filled cell.
            rgb = entry + 3 <= image.palette.size() ? &image.palette[entry] : none.data();
        }
        const std::size_t row = pixel / GRID_SIZE;
        const std::size_t column = pixel % GRID_SIZE;
        // Pixel 13 is row 1, column 2 and lands in cell 2 * 11 + 1 = 23.
        result.cells[column * GRID_SIZE + row] = dark(rgb[0], rgb[1], rgb[2]) ? CELL_FILLED : CELL_PLAIN;
    }
    result.ok = true;
    return result;
}

void stage_png_write(const std::filesystem::path& file, const Stage& cells) {
    std::array<std::uint8_t, GRID_CELLS> pixels{};
    for (int row = 0; row < GRID_SIZE; ++row) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            pixels[static_cast<std::size_t>(row * GRID_SIZE + column)] =
                cells[static_cast<std::size_t>(column * GRID_SIZE + row)] == CELL_FILLED ? 1 : 0;
        }
    }
    pc_png_write_indexed(file, GRID_SIZE, GRID_SIZE, pixels, BLACK_ON_WHITE);
}
