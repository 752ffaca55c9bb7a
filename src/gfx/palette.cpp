// The colour table: the program palette and every access to the DAC.
#include <algorithm>
#include <array>

#include "gfx/picture.h"
#include "platform/devices/video.h"

namespace {

// Bytes that go to the DAC in one burst, started when the retrace is seen: half a palette.
constexpr std::size_t BURST_BYTES = 384;

constinit std::array<std::uint8_t, 3> g_read_entry{};

// Writes the bytes in bursts, each once the retrace bit is seen set. There is no wait for a retrace to end,
// so a second burst that starts inside the same retrace follows at once.
void send_in_bursts(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::span<const std::uint8_t> burst = bytes.first(std::min(bytes.size(), BURST_BYTES));
        pc_video_wait_retrace();
        for (const std::uint8_t value : burst) {
            pc_dac_write(value);
        }
        bytes = bytes.subspan(burst.size());
    }
}

std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void gfx_apply_palette() { gfx_set_palette(gfx_palette); }

void gfx_set_palette(const Palette& palette) {
    pc_dac_set_write_index(0);
    send_in_bursts(palette);
}

void gfx_set_palette_range(std::span<const std::uint8_t> entries, std::uint16_t first, std::uint16_t count) {
    pc_dac_set_write_index(low_byte(first));
    send_in_bursts(entries.first(std::min(entries.size(), std::size_t{count} * 3)));
}

void gfx_set_dac_entry(std::uint16_t index, std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    pc_dac_set_write_index(low_byte(index));
    pc_dac_write(low_byte(red));
    pc_dac_write(low_byte(green));
    pc_dac_write(low_byte(blue));
}

std::span<const std::uint8_t, 3> gfx_get_dac_entry(std::uint16_t index) {
    pc_dac_set_read_index(low_byte(index));
    for (std::uint8_t& value : g_read_entry) {
        value = pc_dac_read();
    }
    return g_read_entry;
}
