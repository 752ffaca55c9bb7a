// What the display shows: the frame through the colour table, as 0x00RRGGBB pixels for the hosts.
#include <cstddef>

#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"

std::array<std::uint32_t, 256> pc_video_visible_palette() {
    // The braces zero the table, so skipping the loop leaves every entry black.
    std::array<std::uint32_t, 256> palette{};
    if (pc_video_shows_frame()) {
        const auto dac = pc_dac_table();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // Entry 2 comes from dac[6] to dac[8]: red lands in bits 16 to 23, green in 8 to 15,
            // blue in 0 to 7.
            palette[i] = std::uint32_t{pc_dac_to_8bit(dac[i * 3])} << 16 |
                         std::uint32_t{pc_dac_to_8bit(dac[i * 3 + 1])} << 8 | pc_dac_to_8bit(dac[i * 3 + 2]);
        }
    }
    return palette;
}

void pc_video_convert_frame(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                            const std::array<std::uint32_t, 256>& palette, void* rows, int pitch_bytes) {
    const auto pitch = static_cast<std::size_t>(pitch_bytes);
    for (std::size_t y = 0; y < VIDEO_HEIGHT; ++y) {
        // The pitch counts bytes, so the row offset is added before the cast to 32-bit pixels;
        // padding after a row stays untouched.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(rows) + y * pitch);
        const std::uint8_t* source = frame.data() + y * VIDEO_WIDTH;
        for (std::size_t x = 0; x < VIDEO_WIDTH; ++x) {
            row[x] = palette[source[x]];
        }
    }
}
