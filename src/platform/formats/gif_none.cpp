// The GIF writer in a build without giflib (the browser build): it refuses to start with the one-line error
// its callers already report, so nothing else of it ever runs.
#include <stdexcept>

#include "platform/formats/gif_writer.h"

GifWriter::GifWriter(const std::filesystem::path& file) : file_(file) {
    throw std::runtime_error(file.string() + ": this build has no GIF support");
}

void GifWriter::begin(int /*width*/, int /*height*/, std::span<const std::uint8_t, GIF_PALETTE_BYTES> /*palette*/) {}

void GifWriter::add(const GifFrame& /*frame*/) {}

void GifWriter::close() {}

GifWriter::~GifWriter() = default;
