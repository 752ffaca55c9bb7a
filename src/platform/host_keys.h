#pragma once
// Host keys made into BIOS keys, as a PC keyboard with a US layout makes them: scan code set 1 in the high
// byte, the character with Shift, Caps Lock and Ctrl applied in the low byte; the grey cursor and page keys
// with character 00h, as BIOS function 00h reports them. No SDL type appears here: the window host passes
// SDL's scancode and modifier values as plain integers.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard_bios.h"

struct HostKey {
    KeyCode code;       // what the type-ahead buffer receives
    std::uint8_t make;  // make code (scan code set 1) for a raw keyboard handler; break = make | 80h
};

// A key named in a script: Enter, Esc, Space, Tab, Backspace, F1..F12, Left, Right, Up, Down, Home, End, PgUp,
// PgDn, or one printable ASCII character (a, A, 1, !). Unknown names give nothing.
std::optional<HostKey> pc_key_from_name(std::string_view name);
// A host key press: SDL_Scancode and SDL_Keymod values. Keys the PC keyboard lacks give nothing.
std::optional<HostKey> pc_key_from_sdl(int sdl_scancode, std::uint16_t sdl_modifiers);
// The make code of the key that gives `code` in some shift state (3Bh for Shift+F1's 5400h); the scan byte when
// no key of the table gives it. The keyboard device sends it to a raw keyboard handler.
std::uint8_t pc_key_make_code(KeyCode code);
