// Captures of the visible screen: a PNG as the display shows it, and the raw frame with the colour table.
#include <array>
#include <vector>

#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/formats/png_image.h"
#include "platform/hosts/capture.h"

// Each frame byte is an index into the palette, so pixel i becomes three bytes at 3i, in the order
// red, green, blue.
std::optional<std::string> pc_capture_png(const std::filesystem::path& file) {
    const auto palette = pc_video_visible_palette();
    const auto frame = pc_video_frame();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(VIDEO_FRAME_BYTES) * 3);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t colour = palette[frame[i]];
        // The casts keep the low byte of each shift: 0x00FC8004 gives FC, 80, 04.
        rgb[i * 3] = static_cast<std::uint8_t>(colour >> 16);
        rgb[i * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
        rgb[i * 3 + 2] = static_cast<std::uint8_t>(colour);
    }
    try {
        pc_png_write_rgb(file, VIDEO_WIDTH, VIDEO_HEIGHT, rgb);
    } catch (const PngError& error) {
        return error.message;
    }
    return std::nullopt;
}

// Writes the indices and the table as they are, without the palette lookup that the PNG goes
// through.
std::optional<std::string> pc_capture_dump(const std::filesystem::path& file) {
    OutputFile out(file);
    out.write(pc_video_frame());
    out.write(pc_dac_table());
    // The result rests on close() alone, so it has to follow both writes.
    if (!out.close()) {
        return out.message();
    }
    return std::nullopt;
}
