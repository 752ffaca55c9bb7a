#pragma once
// What the hosts feed into the devices and ask of them. Only the hosts and the devices' own machine include
// this; the game's modules never do. Main line only.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/devices/keyboard_bios.h"
#include "platform/devices/video.h"

// A mouse of the game's time sends its state in packets: a serial mouse at 1,200 baud one of 3 bytes every
// 25 ms at most. Changes of the buttons in one direction within this time are one change.
inline constexpr std::uint64_t MOUSE_PACKET_US = 20'000;

// A mouse event as the host saw it: the buttons held (driver mask) and the position in driver units
// (x 0..639, y 0..199, before clamping to the ranges), at the machine time of the call. Queued; delivered to
// the registered handler by pc_mouse_deliver_events as packets, one per call of the handler, in order.
void pc_mouse_host_event(std::uint16_t buttons, std::uint16_t x, std::uint16_t y);
// Relative motion in host pixels (for a grabbed pointer), scaled by the mickey ratio and sensitivity.
void pc_mouse_host_motion(int dx, int dy);
// Whether a pointing device exists (the headless host and the window host both say yes).
void pc_mouse_host_set_present(bool present);
// Runs the handler for the queued events that may go now, unless a handler is already running (an event that
// arrives while a hook waits is delivered after the handler returns). Motion with no button held goes at once.
// A change of the buttons, and motion with a button held, waits until the main line has seen the packet
// before: after motion its next call, after a change of the buttons its next state query (or, for a main
// line that does not query, 50 ms of its calls). Changes in one direction within MOUSE_PACKET_US of each other
// are one packet; a letting go of one of two held buttons waits that long for the other; a change that comes
// with a move of the pointer is delivered as the move, then the change. True when a packet changed the state.
// Called by every pass of a machine.
bool pc_mouse_deliver_events();
// The main line enters the machine (a poll or a wait begins; a hook's nested calls do not count): where the
// main line's look ends a wait of the queue, it ends here. Called before the first pass.
void pc_mouse_machine_entered();
// When a pump may sleep until, for the driver: a millisecond from now while a change waits for a main line that
// queries the state, the end of the 50 ms while one waits for a loop that watches the latches, else MACHINE_NEVER.
std::uint64_t pc_mouse_hold_due_us();
// When a letting go that waits for its partner goes alone, if no host event comes first; else MACHINE_NEVER.
// Every pass, in a wait too, is due by then.
std::uint64_t pc_mouse_packet_due_us();
// Where the host pointer should be after pc_mouse_set_position (driver units); the window host warps its pointer.
struct MouseWarp {
    bool pending;
    std::uint16_t x;
    std::uint16_t y;
};
MouseWarp pc_mouse_take_warp();

// A key press (or a host auto-repeat) made into a BIOS KeyCode, with the make code (scan code set 1) it came
// from. With the BIOS keyboard handler in place the code goes into the type-ahead buffer; a full buffer drops
// it and beeps. With another keyboard handler installed, the make byte reaches that handler instead.
void pc_kbd_host_key(KeyCode code);
// A key release: its break byte (make code | 80h) reaches an installed keyboard handler; the buffer ignores it.
void pc_kbd_host_release(std::uint8_t make_code);
// Resets the devices to their power-on state (buffer empty, no handlers, ranges reset). Hosts call it at start.
void pc_devices_reset();
// The power-on state of one device each (pointer at 0, 0, present, queue empty; buffer empty, BIOS handler in
// place, no beep due). pc_devices_reset calls them.
void pc_mouse_device_reset();
void pc_kbd_device_reset();

// Video device internals for the hosts: power-on state (text mode, black frame and colour table), and whether
// the display shows the frame (mode 13h with refresh on).
void pc_video_reset();
bool pc_video_shows_frame();
// The caption last set (pc_video_set_caption); empty at power-on.
std::string_view pc_video_caption();

// Entry i as 0x00RRGGBB; every entry black while the display shows no frame (text mode, refresh off).
std::array<std::uint32_t, 256> pc_video_visible_palette();
// Writes the frame as 0x00RRGGBB pixels through `palette` (pc_video_visible_palette) into rows of `pitch_bytes`.
void pc_video_convert_frame(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                            const std::array<std::uint32_t, 256>& palette, void* rows, int pitch_bytes);
