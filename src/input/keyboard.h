#pragma once
// Keyboard module: polled keys through the BIOS type-ahead buffer, a key planted from mouse hooks, and an
// optional raw keyboard-interrupt hook with its key-down table. Main line, except kbd_stuff_key (also from
// mouse hooks at interrupt time) and kbd_interrupt_handler (on the keyboard interrupt).
#include <array>
#include <cstdint>

#include "platform/devices/keyboard_bios.h"

// Translated keys: the character alone when the key has one, else the scan code in the high byte.
inline constexpr KeyCode KEY_ENTER = 0x000D;
inline constexpr KeyCode KEY_ESC = 0x001B;
inline constexpr KeyCode KEY_F2 = 0x3C00;
inline constexpr KeyCode KEY_HOME = 0x4700;
inline constexpr KeyCode KEY_UP = 0x4800;
inline constexpr KeyCode KEY_PGUP = 0x4900;
inline constexpr KeyCode KEY_LEFT = 0x4B00;
inline constexpr KeyCode KEY_RIGHT = 0x4D00;
inline constexpr KeyCode KEY_END = 0x4F00;
inline constexpr KeyCode KEY_DOWN = 0x5000;
inline constexpr KeyCode KEY_PGDN = 0x5100;

inline constexpr int KBD_MAKE_CODES = 128;  // make codes 00h..7Fh

// Hook state, written only by kbd_interrupt_handler while the hook is installed.
extern std::uint16_t kbd_hook_installed;                       // 1 while the raw hook is installed
extern std::array<std::uint8_t, KBD_MAKE_CODES> kbd_key_down;  // 1 while the key of that make code is held
extern std::uint16_t kbd_keys_down;                            // how many entries of kbd_key_down are 1
extern std::uint8_t kbd_last_scan;                             // the last make code seen
extern KeyboardInterruptHandler kbd_saved_vector;              // the keyboard vector found at install

// Every waiting key is discarded.
void kbd_flush();
// Afterwards the buffer holds exactly `key`. Safe from mouse hooks.
void kbd_stuff_key(KeyCode key);
// Waits for a key, takes every waiting key and returns the last one translated.
KeyCode kbd_get_key();
// 0 at once when no key waits (the buffer untouched); else as kbd_get_key.
KeyCode kbd_poll();
// Discards the waiting keys, waits for the next one and returns it untranslated (Enter as 1C0Dh).
KeyCode kbd_wait_key();
// Points the keyboard interrupt at kbd_interrupt_handler, clearing the key-down table. Twice is harmless.
void kbd_install_hook();
// Puts the saved keyboard vector back if the hook is installed; harmless otherwise.
void kbd_remove_hook();
// Keyboard interrupt: one make or break byte into the key-down table, then end of interrupt.
void kbd_interrupt_handler();
