#include "platform/window/window_keys.h"

#include <SDL2/SDL_keycode.h>

std::optional<HostKey> pc_key_from_sdl(int sdl_scancode, std::uint16_t sdl_modifiers) {
    if (sdl_scancode < 0) {
        return std::nullopt;
    }
    const KeyModifiers modifiers{
        .shift = (sdl_modifiers & KMOD_SHIFT) != 0,
        .ctrl = (sdl_modifiers & KMOD_CTRL) != 0,
        .alt = (sdl_modifiers & KMOD_ALT) != 0,
        .caps_lock = (sdl_modifiers & KMOD_CAPS) != 0,
        .num_lock = (sdl_modifiers & KMOD_NUM) != 0,
    };
    return pc_key_from_usage(static_cast<std::uint16_t>(sdl_scancode), modifiers);
}
