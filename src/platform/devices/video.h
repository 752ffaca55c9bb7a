#pragma once
// Video device: the VGA adapter as the graphics module sees it.
// Main line only. The mouse event handler draws on the frame too, but it runs on the main thread inside
// platform calls (see host.h), so no call here ever races with another.
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int VIDEO_WIDTH = 320;                               // pixels per row in mode 13h
inline constexpr int VIDEO_HEIGHT = 200;                              // rows in mode 13h
inline constexpr int VIDEO_FRAME_BYTES = VIDEO_WIDTH * VIDEO_HEIGHT;  // 64,000: page 0, one byte per pixel
inline constexpr int DAC_BYTES = 256 * 3;                             // 256 entries of red, green, blue, 6 bits each

enum class VideoMode : std::uint8_t {
    text3,   // 80 x 25 text; the frame is not shown
    mode13,  // 320 x 200 x 256 colours; the frame is shown through the colour table
};

// BIOS video service 00h. Switching to mode 13h clears the frame to colour 0 (black); the colour table keeps
// its values. Both hosts start in text mode 3.
void pc_video_set_mode(VideoMode mode);
VideoMode pc_video_mode();

// The visible frame at A000:0000: pixel (x, y) at y * 320 + x, a colour index. Reads return what was last
// written. The hosts notice changes by themselves; nobody needs to say that the frame changed.
std::span<std::uint8_t, VIDEO_FRAME_BYTES> pc_video_frame();

// The DAC write port pair 3C8h/3C9h: set the first entry, then every three writes (red, green, blue) set one
// entry and advance the entry number, wrapping from 255 to 0. Values are 6-bit (only bits 5..0 are kept).
void pc_dac_set_write_index(std::uint8_t entry);
void pc_dac_write(std::uint8_t value);
// The DAC read port pair 3C7h/3C9h: set the entry, then three reads return its red, green and blue and advance.
void pc_dac_set_read_index(std::uint8_t entry);
std::uint8_t pc_dac_read();
// The whole colour table, 768 six-bit values, entry 0 first; for the hosts and captures (read only).
std::span<const std::uint8_t, DAC_BYTES> pc_dac_table();
// A 6-bit DAC value as the display shows it, widened to 8 bits by repeating its top bits (3Fh gives FFh, 0 stays
// 0), and an 8-bit intensity back to 6 bits; the round trip gives the 6-bit value back.
constexpr std::uint8_t pc_dac_to_8bit(std::uint8_t value) {
    return static_cast<std::uint8_t>((value & 0x3F) << 2 | (value & 0x3F) >> 4);
}
constexpr std::uint8_t pc_dac_from_8bit(std::uint8_t value) { return static_cast<std::uint8_t>(value >> 2); }

// Input status register 1 (3DAh) bit 3: true while the vertical retrace is in progress. Retraces come at
// about 70 Hz of machine time and last about 1.4 ms.
bool pc_video_in_retrace();
// Returns when a retrace is in progress: at once if one is, else at the start of the next one. Sleeps (the
// headless host advances virtual time), never spins.
void pc_video_wait_retrace();

// BIOS video service 12h/36h: screen refresh on (true) or off (false, the screen shows black).
void pc_video_set_refresh(bool on);
bool pc_video_refresh_on();

// The window's title (UTF-8): what the program tells the player beside the emulated screen, such as the stage
// on the board. It is no part of the PC: the frame never shows it. The window host shows it from its next
// present, "zeplo" while it is empty; the headless host ignores it. Up to 255 bytes are kept, cut at a
// character's start.
void pc_video_set_caption(std::string_view caption);

// BIOS teletype output (service 0Eh) of the bell character 07h: a short beep on the speaker, as a PC BIOS
// makes it (about 0.25 s at 896 Hz). Returns when the beep is over.
void pc_video_bell();
