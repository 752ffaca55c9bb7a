#pragma once
// SDL's key events in the PC keyboard's terms: its scancodes are USB HID usages already; its modifier bits
// become the layout's shift state.
#include <cstdint>
#include <optional>

#include "platform/devices/keyboard_layout.h"

// A key press with SDL_Scancode and SDL_Keymod values. Keys the PC keyboard lacks give nothing.
std::optional<HostKey> pc_key_from_sdl(int sdl_scancode, std::uint16_t sdl_modifiers);
