#pragma once
// Reads an animated GIF back through giflib's decoder and plays it as a viewer does: each frame drawn over the
// ones before, where its pixels are not transparent.
#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct GifShown {
    std::uint64_t start_cs = 0;  // the sum of the delays before it
    int delay_cs = 0;
    int left = 0;  // the frame's own rectangle
    int top = 0;
    int width = 0;
    int height = 0;
    bool own_palette = false;
    int disposal = 0;
    std::vector<std::uint32_t> screen;  // the whole picture once the frame is drawn, 0x00RRGGBB, rows from the top
};

struct GifMovie {
    int width = 0;
    int height = 0;
    bool loops = false;  // the looping application block is there
    std::vector<GifShown> frames;
    // The frame on show at `cs` hundredths of a second from the start.
    const GifShown& at(std::uint64_t cs) const {
        const GifShown* shown = &frames.front();
        for (const GifShown& frame : frames) {
            if (frame.start_cs <= cs) shown = &frame;
        }
        return *shown;
    }
};

inline GifMovie gif_read(const std::filesystem::path& file) {
    int error = 0;
    struct Close {
        void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
    };
    std::unique_ptr<GifFileType, Close> gif(DGifOpenFileName(file.c_str(), &error));
    if (!gif || DGifSlurp(gif.get()) == GIF_ERROR) {
        throw std::runtime_error(file.string() + ": " + GifErrorString(gif ? gif->Error : error));
    }
    GifMovie movie{gif->SWidth, gif->SHeight, false, {}};
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(movie.width * movie.height), 0);
    std::uint64_t start_cs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int block = 0; block < image.ExtensionBlockCount; ++block) {
            const ExtensionBlock& ext = image.ExtensionBlocks[block];
            if (ext.Function == APPLICATION_EXT_FUNC_CODE && ext.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(ext.Bytes), 11) == "NETSCAPE2.0") {
                movie.loops = true;
            }
        }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[y * desc.Width + x];
                if (index == control.TransparentColor) continue;
                const GifColorType colour = map->Colors[index];
                screen[static_cast<std::size_t>((desc.Top + y) * movie.width + desc.Left + x)] =
                    std::uint32_t{colour.Red} << 16 | std::uint32_t{colour.Green} << 8 | colour.Blue;
            }
        }
        movie.frames.push_back({start_cs, control.DelayTime, desc.Left, desc.Top, desc.Width, desc.Height,
                                desc.ColorMap != nullptr, control.DisposalMode, screen});
        start_cs += static_cast<std::uint64_t>(control.DelayTime);
    }
    return movie;
}
