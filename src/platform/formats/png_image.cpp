/*
 * Turns PNG bytes into indexed or RGB pixels, and pixels back into PNG files. Decoding goes in two
 * guarded steps: read_header settles the output layout, then pc_png_decode sizes the buffers from
 * it and read_rows fills them. Each step arms its own jump target, and its false return means the
 * reason lies in Reader::message. Writing checks the sizes, encodes in memory through libpng's
 * simplified API and hands the finished bytes to pc_output_write_file, so a failed encoding leaves
 * an existing file untouched.
 */
#include "platform/formats/png_image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "platform/formats/output_file.h"

namespace {

// libpng reports errors by longjmp. The steps that may jump hold no object with a destructor, so the jump
// skips nothing; the owning objects live in pc_png_read around them.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[160] = "";
    std::span<const std::uint8_t> rest;  // the file's bytes not yet read
};

// libpng needs exactly `length` bytes, so a shorter rest ends the decoding: 4 bytes left when 13
// are wanted is "cut short". png_error does not return, which keeps the copy below in bounds.
void read_bytes(png_structp png, png_bytep into, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > reader->rest.size()) {
        png_error(png, "cut short");
    }
    std::copy_n(reader->rest.begin(), length, into);
    reader->rest = reader->rest.subspan(length);
}

// Must not return, since libpng cannot go on after an error. The text is copied first, cut to 159
// characters, and the jump then makes the current step's setjmp return 1.
void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

// An empty handler keeps warnings off stderr, where libpng's default one would print them.
void on_warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool indexed = false;
    // Points into libpng's own memory, so pc_png_decode copies the entries before ReaderCleanup
    // frees it.
    png_colorp palette = nullptr;
    int palette_entries = 0;
};

bool read_header(Reader& reader, Header& header) {
    // Returns 0 now and 1 when on_error jumps back. Each step sets it anew, because jumping into a
    // function that has returned is undefined.
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    png_set_read_fn(reader.png, &reader, read_bytes);
    png_set_user_limits(reader.png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_read_info(reader.png, reader.info);
    int bit_depth = 0;
    int colour_type = 0;
    png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &bit_depth, &colour_type, nullptr, nullptr,
                 nullptr);
    header.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (header.indexed) {
        // Spreads 1-, 2- and 4-bit indices to one byte each without scaling them, so they still
        // index the palette.
        png_set_packing(reader.png);
        png_get_PLTE(reader.png, reader.info, &header.palette, &header.palette_entries);
    } else {
        png_set_strip_16(reader.png);
        png_set_strip_alpha(reader.png);
        if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) {
            // Low-depth grey is scaled to the full range, so the 2-bit value 2 becomes 170 (2 x
            // 85), before it is tripled into red, green and blue.
            png_set_expand_gray_1_2_4_to_8(reader.png);
            png_set_gray_to_rgb(reader.png);
        }
    }
    png_set_interlace_handling(reader.png);
    // Makes the info struct describe the rows as converted, which the row size check in
    // pc_png_decode relies on.
    png_read_update_info(reader.png, reader.info);
    return true;
}

bool read_rows(Reader& reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    png_read_image(reader.png, rows);
    // Reading on to the end chunk makes a file that breaks off after its pixels fail too.
    png_read_end(reader.png, nullptr);
    return true;
}

struct ReaderCleanup {
    Reader& reader;
    ~ReaderCleanup() { png_destroy_read_struct(&reader.png, &reader.info, nullptr); }
};

PngError error_for(const std::filesystem::path& file, std::string_view what) {
    return PngError{cli_quoted(file.string()) + ": " + std::string(what)};
}

// Encodes in memory, then writes the file with every write and the close checked.
void write_image(const std::filesystem::path& file, png_image& image, std::span<const std::uint8_t> pixels,
                 const void* colormap) {
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    // The first call, without a buffer, only tells the size needed; the second encodes and sets
    // `size` to the bytes used. Either failure leaves `bytes` empty and the reason in
    // image.message.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colormap) != 0) {
        bytes.resize(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, colormap) == 0) {
            bytes.clear();
        }
    }
    if (bytes.empty()) {
        const PngError error = error_for(file, image.message);
        png_image_free(&image);
        throw error;
    }
    bytes.resize(size);
    std::string message;
    if (!pc_output_write_file(file, bytes, message)) {
        throw PngError{message};
    }
}

}  // namespace

PngImage pc_png_decode(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t SIGNATURE_BYTES = 8;
    if (bytes.size() < SIGNATURE_BYTES || png_sig_cmp(bytes.data(), 0, SIGNATURE_BYTES) != 0) {
        throw PngError{"not a PNG file"};
    }
    Reader reader;
    reader.rest = bytes.subspan(SIGNATURE_BYTES);
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
    if (reader.png == nullptr) {
        throw PngError{"out of memory"};
    }
    reader.info = png_create_info_struct(reader.png);
    // Set up before info is checked, so that png is freed even when info could not be made.
    const ReaderCleanup cleanup{reader};
    if (reader.info == nullptr) {
        throw PngError{"out of memory"};
    }
    png_set_sig_bytes(reader.png, SIGNATURE_BYTES);

    Header header;
    if (!read_header(reader, header)) {
        throw PngError{reader.message};
    }
    PngImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.indexed = header.indexed;
    const std::size_t row_bytes = png_get_rowbytes(reader.png, reader.info);
    // libpng fills rows through the bare pointers set below, so its row size must match the
    // buffer: a width of 5 needs 5 bytes indexed, or 15 as RGB.
    if (row_bytes != header.width * std::size_t{header.indexed ? 1u : 3u}) {
        throw PngError{"unsupported pixel layout"};
    }
    image.pixels.resize(row_bytes * header.height);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        rows[y] = image.pixels.data() + y * row_bytes;
    }
    for (int i = 0; i < header.palette_entries; ++i) {
        image.palette.insert(image.palette.end(),
                             {header.palette[i].red, header.palette[i].green, header.palette[i].blue});
    }
    if (!read_rows(reader, rows.data())) {
        throw PngError{reader.message};
    }
    return image;
}

PngImage pc_png_read(const std::filesystem::path& file) {
    const FileRead read = pc_files_read(file, PNG_MAX_FILE_BYTES, FileExtent::whole);
    if (!read.ok()) {
        throw error_for(file, read.fault);
    }
    if (read.longer) {
        throw error_for(file, "longer than " + std::to_string(PNG_MAX_FILE_BYTES >> 20) + " MiB, more than a picture");
    }
    try {
        return pc_png_decode(read.bytes);
    } catch (const PngError& error) {
        throw error_for(file, error.message);
    }
}

void pc_png_write_indexed(const std::filesystem::path& file, int width, int height,
                          std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette) {
    const std::size_t entries = palette.size() / 3;
    // The remainder test catches what the division hides: 100 palette bytes give 33 entries with 1
    // byte over, and are refused.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) || entries == 0 ||
        entries > 256 || palette.size() % 3 != 0) {
        throw error_for(file, "bad indexed image for writing");
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(entries);
    write_image(file, image, pixels, palette.data());
}

void pc_png_write_rgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3) {
        throw error_for(file, "bad RGB image for writing");
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    write_image(file, image, rgb, nullptr);
}
