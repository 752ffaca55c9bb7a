#pragma once
// The --gif capture: an animated GIF of the visible screen as the run shows it, frame by frame at the machine
// times it changed. Main line only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/devices/video.h"
#include "platform/formats/gif_writer.h"

// GIF delays count hundredths of a second, and players show a delay of 0 or 1 as a tenth, so a frame starts
// at least this many hundredths after the one before: at most 50 frames a second, beside the display's 70.
inline constexpr std::uint64_t GIF_MIN_DELAY_CS = 2;

class GifCapture {
public:
    // Creates `file` for a picture `scale` (1..16) times the screen's width and height, and with `aspect` 1.2
    // times that height (the rows of the 4:3 screen, each screen row repeated as nearest neighbour gives it).
    // Throws std::runtime_error with the line "cannot write FILE: reason".
    GifCapture(const std::filesystem::path& file, int scale, bool aspect);
    // Looks at the screen at machine time `now_us`, as every pass of the host does: takes it as the next frame
    // when it looks different from the last frame taken and its hundredth of a second comes at least
    // GIF_MIN_DELAY_CS after that one's. Returns when a change not yet taken may be taken, MACHINE_NEVER when
    // the GIF is up to date.
    std::uint64_t take(std::uint64_t now_us);
    // Ends the GIF at machine time `now_us` (the last frame is shown until then, GIF_MIN_DELAY_CS at least) and
    // closes the file. Once; the destructor does it at the last time seen when nobody did.
    void finish(std::uint64_t now_us);
    ~GifCapture();
    GifCapture(const GifCapture&) = delete;
    GifCapture& operator=(const GifCapture&) = delete;

private:
    // A frame taken, written once the next one says how long it is shown.
    struct Frame {
        std::uint64_t cs = 0;  // when it starts, in hundredths of a second of machine time
        int left = 0;          // the rectangle in the GIF's pixels
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        std::optional<std::uint8_t> transparent;
        std::array<std::uint8_t, GIF_PALETTE_BYTES> palette{};  // the screen's colours, 8-bit
    };
    // Writes the frames that wait once the global palette is chosen: all but the last, whose delay comes with
    // the next frame, or all of them when the GIF ends at `end_cs`.
    void write_waiting(std::optional<std::uint64_t> end_cs);
    void begin_when_settled(std::optional<std::uint64_t> end_cs);
    void write(const Frame& frame, std::uint64_t until_cs);

    GifWriter writer_;
    int scale_;
    int height_;  // the GIF's rows: 200 or 240 times the scale
    std::uint64_t last_us_ = 0;
    bool finished_ = false;
    // The screen as the last frame taken shows it: colour indices and the colour table (0x00RRGGBB).
    std::array<std::uint8_t, VIDEO_FRAME_BYTES> taken_frame_{};
    std::array<std::uint32_t, 256> taken_colours_{};
    // The GIF's global palette: the game's colours, once they have settled.
    std::array<std::uint8_t, GIF_PALETTE_BYTES> global_{};
    // The frames taken and not yet written: the last one (its delay comes with the next), and before the colours
    // have settled, every frame since the start.
    std::vector<Frame> unwritten_;
};
