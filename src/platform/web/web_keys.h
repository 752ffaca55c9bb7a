#pragma once
// The browser's key events in the PC keyboard's terms: KeyboardEvent.code names the physical key whatever the
// browser's layout (it stands for a USB HID usage), so the game gets the US layout's BIOS keys, as on the desktop.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/devices/keyboard_layout.h"

// The USB HID usage (keyboard page 07h) of a KeyboardEvent.code ("KeyA" is 04h). Keys the PC keyboard lacks
// give nothing.
std::optional<std::uint16_t> web_usage_from_code(std::string_view code);

// The lock states a key event implies, as far as it shows them: its KeyboardEvent.key is a capital letter
// without Shift (or a small one with it) when Caps Lock is on, and a digit on the numeric pad when Num Lock is.
struct WebKeyEvent {
    std::string_view code;  // KeyboardEvent.code
    std::string_view key;   // KeyboardEvent.key
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// A key press made into the BIOS key that a PC keyboard with a US layout gives for it.
std::optional<HostKey> pc_key_from_web(const WebKeyEvent& event);
