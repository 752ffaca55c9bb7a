#pragma once
// The project's PNG reader and writer, over libpng: indexed 8-bit images with their palette, and 24-bit RGB.
// Any thread; no shared state. Errors throw PngError with a one-line message that names the file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct PngError {
    std::string message;  // "'FILE': what is wrong" or "cannot write 'FILE': reason", for stderr
};

// A picture read from a PNG file.
struct PngImage {
    int width = 0;
    int height = 0;
    // Indexed PNGs (any bit depth) stay indexed: one byte per pixel, and the palette's 8-bit red, green and
    // blue, three bytes per entry (at most 256 entries). Every other PNG becomes 8-bit RGB, three bytes per
    // pixel, with alpha dropped and grey widened to RGB; its palette is empty.
    bool indexed = false;
    std::vector<std::uint8_t> pixels;   // rows from the top, each from the left
    std::vector<std::uint8_t> palette;  // indexed only
};

// A picture PNG is far smaller than the bytes read (ancillary chunks and all), and no side is longer than
// PNG_MAX_SIDE pixels: a file beyond either is refused before its pixels take memory.
inline constexpr std::size_t PNG_MAX_FILE_BYTES = std::size_t{16} << 20;
inline constexpr std::uint32_t PNG_MAX_SIDE = 4096;
// Reads a PNG file through the files device (a FIFO or a directory is refused at once).
PngImage pc_png_read(const std::filesystem::path& file);
// Decodes the bytes of a PNG file; a fault throws PngError whose message says what is wrong alone.
PngImage pc_png_decode(std::span<const std::uint8_t> bytes);

// Writes an 8-bit indexed PNG: width x height index bytes, and 1..256 palette entries of 8-bit red, green,
// blue (3 bytes each).
void pc_png_write_indexed(const std::filesystem::path& file, int width, int height,
                          std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette);
// Writes a 24-bit RGB PNG: width x height x 3 bytes.
void pc_png_write_rgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb);
