#pragma once
// Keyboard BIOS device: the 16-slot type-ahead buffer of INT 16h and the raw keyboard interrupt.
// Main line only; pc_kbd_replace is also safe from the mouse event context (which runs on the main line).
#include <cstdint>

// A key as the BIOS delivers it: scan code (set 1) in the high byte, character in the low byte
// (00h for keys without a character). Enter is 1C0Dh, Esc 011Bh, cursor left 4B00h, F2 3C00h.
using KeyCode = std::uint16_t;

inline constexpr int KBD_BUFFER_SLOTS = 16;  // as the BIOS data area holds them; one slot always stays free

// Function 01h: true when a key waits. Delivers pending host events first (a key typed on the host lands here).
bool pc_kbd_key_waiting();
// Function 00h: takes the next key, waiting (in machine time, delivering events) until one arrives.
KeyCode pc_kbd_take();
// Head := tail: every waiting key is discarded.
void pc_kbd_discard_all();
// Afterwards the buffer holds exactly `key`: whatever waited is discarded. No host key can slip in between.
void pc_kbd_replace(KeyCode key);

// The keyboard interrupt (INT 09h). The handler reads the controller's byte with pc_kbd_read_data and
// acknowledges with pc_kbd_acknowledge. While a handler other than the BIOS one is installed, host keys reach
// that handler as make and break bytes instead of the type-ahead buffer.
using KeyboardInterruptHandler = void (*)();
KeyboardInterruptHandler pc_kbd_get_vector();  // the BIOS handler until someone installs another
void pc_kbd_set_vector(KeyboardInterruptHandler handler);
std::uint8_t pc_kbd_read_data();  // port 60h: the byte of the interrupt being handled
void pc_kbd_acknowledge();        // end of interrupt (port 20h)
