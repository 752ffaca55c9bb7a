// The PNG calls in a build without libpng (the browser build): each one refuses with the one-line error its
// callers already report. The raw dump serves there instead.
#include "platform/formats/png_image.h"

#include "platform/cli/command_line.h"

namespace {

[[noreturn]] void refuse(const std::filesystem::path& file) {
    throw PngError{cli_quoted(file.string()) + ": this build has no PNG support (dump writes the raw frame)"};
}

}  // namespace

PngImage pc_png_read(const std::filesystem::path& file) { refuse(file); }

PngImage pc_png_decode(std::span<const std::uint8_t> /*bytes*/) {
    throw PngError{"this build has no PNG support (dump writes the raw frame)"};
}

void pc_png_write_indexed(const std::filesystem::path& file, int /*width*/, int /*height*/,
                          std::span<const std::uint8_t> /*pixels*/, std::span<const std::uint8_t> /*palette*/) {
    refuse(file);
}

void pc_png_write_rgb(const std::filesystem::path& file, int /*width*/, int /*height*/,
                      std::span<const std::uint8_t> /*rgb*/) {
    refuse(file);
}
