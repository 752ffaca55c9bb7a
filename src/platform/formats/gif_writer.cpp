// GIF89a through giflib's encoder, its bytes going out through an OutputFile so that every write is checked.
#include "platform/formats/gif_writer.h"

#include <gif_lib.h>

#include <array>
#include <cassert>
#include <stdexcept>
#include <string>

namespace {

constexpr int GIF_COLOURS = 256;

// giflib calls this for its output; UserData is the OutputFile that begin handed to EGifOpen.
// Returning 0 instead of the full count turns a failed write into an error of the giflib call that
// caused it.
int write_out(GifFileType* gif, const GifByteType* bytes, int count) {
    auto& out = *static_cast<OutputFile*>(gif->UserData);
    out.write(std::span{bytes, static_cast<std::size_t>(count)});
    return out.ok() ? count : 0;
}

struct FreeMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, FreeMap>;

// Reads 768 bytes, three per entry: entry 255 takes bytes 765 to 767. GifMakeMapObject copies the
// colours, so the local array may go out of scope.
ColourMap colour_map(std::span<const std::uint8_t> palette) {
    std::array<GifColorType, GIF_COLOURS> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    }
    return ColourMap(GifMakeMapObject(GIF_COLOURS, colours.data()));
}

}  // namespace

GifWriter::GifWriter(const std::filesystem::path& file) : file_(file), out_(std::make_unique<OutputFile>(file)) {
    if (!out_->ok()) {
        throw std::runtime_error(out_->message());
    }
}

// Only the first failure is reported; later ones usually follow from it. The file's own message
// wins, since a failed write also surfaces as a vaguer giflib error.
void GifWriter::fail(int gif_error) {
    if (failed_) {
        return;
    }
    failed_ = true;
    pc_output_report(!out_->ok() ? out_->message()
                                 : "cannot write " + file_.string() + ": " + GifErrorString(gif_error));
}

void GifWriter::begin(int width, int height, std::span<const std::uint8_t, GIF_PALETTE_BYTES> palette) {
    assert(!begun());
    int error = 0;
    // The handle keeps a plain pointer to out_, so the OutputFile must outlive gif_.
    gif_ = EGifOpen(out_.get(), write_out, &error);
    if (!gif_) {
        fail(error);
        return;
    }
    // Must come before the screen descriptor, because EGifPutScreenDesc writes the version into
    // the file header.
    EGifSetGifVersion(gif_, true);
    const ColourMap map = colour_map(palette);
    // The application block that makes players loop the animation for ever (a count of 0).
    constexpr std::array<GifByteType, 11> LOOP_NAME{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    constexpr std::array<GifByteType, 3> LOOP_FOREVER{1, 0, 0};
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, map.get()) == GIF_ERROR ||
        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, LOOP_NAME.size(), LOOP_NAME.data()) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, LOOP_FOREVER.size(), LOOP_FOREVER.data()) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        fail(gif_->Error);
    }
}

void GifWriter::add(const GifFrame& frame) {
    assert(begun());
    assert(frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    assert(frame.delay_cs >= 0 && frame.delay_cs <= 0xFFFF);
    if (failed_) {
        return;
    }
    const GraphicsControlBlock control{.DisposalMode = DISPOSE_DO_NOT,
                                       .UserInputFlag = false,
                                       .DelayTime = frame.delay_cs,
                                       .TransparentColor =
                                           frame.transparent ? *frame.transparent : NO_TRANSPARENT_COLOR};
    // Packed flags, the delay with its low byte first, then the transparent index: a delay of 300
    // (012Ch) is stored as 2Ch, 01h. Two bytes hold it, hence the limit of FFFFh.
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    // Without a palette of its own the frame gets a null map, and players use the one given to
    // begin.
    const ColourMap map = frame.palette.empty() ? nullptr : colour_map(frame.palette);
    // giflib keeps a copy of the last frame's own palette and drops it unfreed when the next frame has none.
    if (!map && gif_->Image.ColorMap) {
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    // EGifPutLine wants writable pixels, so they are copied. It counts pixels rather than rows, so
    // one call can take the whole frame.
    row_.assign(frame.pixels.begin(), frame.pixels.end());
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()) == GIF_ERROR ||
        EGifPutImageDesc(gif_, frame.left, frame.top, frame.width, frame.height, false, map.get()) == GIF_ERROR ||
        EGifPutLine(gif_, row_.data(), static_cast<int>(row_.size())) == GIF_ERROR) {
        fail(gif_->Error);
    }
}

void GifWriter::close() {
    // The order matters: EGifCloseFile still writes the trailer through out_, so the file is
    // closed after it.
    if (gif_) {
        int error = 0;
        if (EGifCloseFile(gif_, &error) == GIF_ERROR) {
            fail(error);
        }
        gif_ = nullptr;
    }
    if (out_ && !out_->close()) {
        fail(0);
    }
    // With both pointers empty, a second close, such as the destructor's, does nothing.
    out_.reset();
}

GifWriter::~GifWriter() { close(); }
