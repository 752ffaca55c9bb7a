#pragma once
// Animated GIF files, over giflib: a screen with one global palette of 256 colours, and frames that each cover
// a rectangle of it and stay on the screen under the next (nothing is disposed), played in a loop for ever.
// The --gif capture writes them. One writer belongs to one thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/formats/output_file.h"

struct GifFileType;

inline constexpr int GIF_PALETTE_BYTES = 256 * 3;  // 256 entries of 8-bit red, green, blue

// One frame: `width` x `height` colour indices, rows from the top, placed at (left, top) of the screen.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    int delay_cs = 0;                         // how long it is shown, in hundredths of a second (0..65,535)
    std::optional<std::uint8_t> transparent;  // an index whose pixels leave the screen below as it was
    // The frame's own palette (GIF_PALETTE_BYTES) when it differs from the global one; empty for the global one.
    std::span<const std::uint8_t> palette;
};

class GifWriter {
public:
    // Creates (or truncates) `file`; throws std::runtime_error with the line "cannot write FILE: reason".
    explicit GifWriter(const std::filesystem::path& file);
    // The screen's size in pixels and its global palette, once, before the first frame.
    void begin(int width, int height, std::span<const std::uint8_t, GIF_PALETTE_BYTES> palette);
    bool begun() const { return gif_ != nullptr || failed_; }
    // Appends a frame that lies inside the screen. A write that fails is reported once (pc_output_report) and
    // nothing more is written, so the program goes on and ends with status 1.
    void add(const GifFrame& frame);
    // Ends the file and closes it, reporting a failure as add does; the destructor does it when nobody did.
    void close();
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

private:
    void fail(int gif_error);

    std::filesystem::path file_;
    std::unique_ptr<OutputFile> out_;
    GifFileType* gif_ = nullptr;     // giflib's encoder, from begin() to close()
    bool failed_ = false;            // reported; nothing more is written
    std::vector<std::uint8_t> row_;  // giflib masks the indices it is given in place, so it gets a copy
};
