#pragma once
// Host keys made into BIOS keys, as a PC keyboard with a US layout makes them: scan code set 1 in the high
// byte, the character with Shift, Caps Lock and Ctrl applied in the low byte; the grey cursor and page keys
// with character 00h, as BIOS function 00h reports them. Hosts name their keys by USB HID usage (keyboard page
// 07h), which is what SDL's scancodes and the browsers' key codes stand for.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/devices/keyboard_bios.h"

struct HostKey {
    KeyCode code;       // what the type-ahead buffer receives
    std::uint8_t make;  // make code (scan code set 1) for a raw keyboard handler; break = make | 80h
};

// A key named in a script: Enter, Esc, Space, Tab, Backspace, F1..F12, Left, Right, Up, Down, Home, End, PgUp,
// PgDn, or one printable ASCII character (a, A, 1, !). Unknown names give nothing.
std::optional<HostKey> pc_key_from_name(std::string_view name);
// The shift state that goes with a press: either Shift, either Ctrl, either Alt, and the two locks.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};
// A host key press by USB HID usage. Keys the PC keyboard lacks give nothing.
std::optional<HostKey> pc_key_from_usage(std::uint16_t usage, KeyModifiers modifiers);
// The make code of the key that gives `code` in some shift state (3Bh for Shift+F1's 5400h); the scan byte when
// no key of the table gives it. The keyboard device sends it to a raw keyboard handler.
std::uint8_t pc_key_make_code(KeyCode code);
