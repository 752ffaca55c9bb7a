// The US keyboard layout as a PC keyboard and its BIOS make it: SDL scancodes to make codes (scan code set 1)
// and the KeyCodes of BIOS function 00h for each shift state. This is the one file outside the window host
// that knows SDL's numbers, because mapping them is its job.
#include "platform/host_keys.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr KeyCode NONE = 0;  // function 00h reports nothing for this shift state

constexpr KeyCode bios_key(std::uint8_t scan, char character) {
    return static_cast<KeyCode>(scan << 8 | static_cast<std::uint8_t>(character));
}

// One physical key. `plain`, `shifted`, `ctrl` and `alt` are what function 00h returns with that shift state
// (Alt wins over Ctrl, Ctrl over Shift, as in the BIOS). On letters Caps Lock swaps plain and shifted; on the
// numeric pad `plain` is the cursor meaning and `shifted` the digit, chosen by Num Lock XOR Shift.
enum class Kind : std::uint8_t { other, letter, pad };
struct KeyRow {
    int sdl;
    std::uint8_t make;
    KeyCode plain, shifted, ctrl, alt;
    Kind kind;
    std::string_view name;  // for scripts; empty when only the character names it
};

constexpr KeyRow letter(int sdl, std::uint8_t make, char lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return {sdl,
            make,
            bios_key(make, lower),
            bios_key(make, upper),
            bios_key(make, static_cast<char>(lower - 'a' + 1)),
            bios_key(make, 0),
            Kind::letter,
            {}};
}
constexpr KeyRow key(int sdl, std::uint8_t make, KeyCode plain, KeyCode shifted, KeyCode ctrl, KeyCode alt,
                     std::string_view name = {}) {
    return {sdl, make, plain, shifted, ctrl, alt, Kind::other, name};
}
// A character key of the main block: plain and shifted character, Ctrl code, Alt code.
constexpr KeyRow chars(int sdl, std::uint8_t make, char plain, char shifted, KeyCode ctrl = NONE, KeyCode alt = NONE) {
    return key(sdl, make, bios_key(make, plain), bios_key(make, shifted), ctrl, alt);
}
// F1..F10 have separate scan codes for Shift, Ctrl and Alt (54h.., 5Eh.., 68h..).
constexpr KeyRow function_key(int sdl, int n, std::string_view name) {
    const auto f = static_cast<std::uint8_t>(n - 1);
    return key(sdl, static_cast<std::uint8_t>(0x3B + f), bios_key(static_cast<std::uint8_t>(0x3B + f), 0),
               bios_key(static_cast<std::uint8_t>(0x54 + f), 0), bios_key(static_cast<std::uint8_t>(0x5E + f), 0),
               bios_key(static_cast<std::uint8_t>(0x68 + f), 0), name);
}
// A key of the numeric pad: its cursor meaning (also the grey key's), the digit or character with Num Lock.
constexpr KeyRow pad(int sdl, std::uint8_t make, KeyCode cursor, char digit, KeyCode ctrl) {
    return {sdl, make, cursor, bios_key(make, digit), ctrl, NONE, Kind::pad, {}};
}
// A grey cursor or page key: the same codes as the pad key with character 00h, whatever Shift says.
constexpr KeyRow grey(int sdl, std::uint8_t make, KeyCode ctrl, std::string_view name = {}) {
    return key(sdl, make, bios_key(make, 0), bios_key(make, 0), ctrl, NONE, name);
}

constexpr std::array KEYS = {
    letter(SDL_SCANCODE_Q, 0x10, 'q'),
    letter(SDL_SCANCODE_W, 0x11, 'w'),
    letter(SDL_SCANCODE_E, 0x12, 'e'),
    letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'),
    letter(SDL_SCANCODE_U, 0x16, 'u'),
    letter(SDL_SCANCODE_I, 0x17, 'i'),
    letter(SDL_SCANCODE_O, 0x18, 'o'),
    letter(SDL_SCANCODE_P, 0x19, 'p'),
    letter(SDL_SCANCODE_A, 0x1E, 'a'),
    letter(SDL_SCANCODE_S, 0x1F, 's'),
    letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'),
    letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'),
    letter(SDL_SCANCODE_L, 0x26, 'l'),
    letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'),
    letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_M, 0x32, 'm'),

    // The digit row: Alt+1..Alt+= are 78h..83h; Ctrl makes a character only on 2, 6 and -.
    chars(SDL_SCANCODE_1, 0x02, '1', '!', NONE, 0x7800),
    chars(SDL_SCANCODE_2, 0x03, '2', '@', 0x0300, 0x7900),
    chars(SDL_SCANCODE_3, 0x04, '3', '#', NONE, 0x7A00),
    chars(SDL_SCANCODE_4, 0x05, '4', '$', NONE, 0x7B00),
    chars(SDL_SCANCODE_5, 0x06, '5', '%', NONE, 0x7C00),
    chars(SDL_SCANCODE_6, 0x07, '6', '^', 0x071E, 0x7D00),
    chars(SDL_SCANCODE_7, 0x08, '7', '&', NONE, 0x7E00),
    chars(SDL_SCANCODE_8, 0x09, '8', '*', NONE, 0x7F00),
    chars(SDL_SCANCODE_9, 0x0A, '9', '(', NONE, 0x8000),
    chars(SDL_SCANCODE_0, 0x0B, '0', ')', NONE, 0x8100),
    chars(SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x0C1F, 0x8200),
    chars(SDL_SCANCODE_EQUALS, 0x0D, '=', '+', NONE, 0x8300),

    chars(SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B),
    chars(SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D),
    chars(SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C),
    chars(SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'),
    chars(SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'),
    chars(SDL_SCANCODE_GRAVE, 0x29, '`', '~'),
    chars(SDL_SCANCODE_COMMA, 0x33, ',', '<'),
    chars(SDL_SCANCODE_PERIOD, 0x34, '.', '>'),
    chars(SDL_SCANCODE_SLASH, 0x35, '/', '?'),

    key(SDL_SCANCODE_ESCAPE, 0x01, 0x011B, 0x011B, 0x011B, NONE, "Esc"),
    key(SDL_SCANCODE_BACKSPACE, 0x0E, 0x0E08, 0x0E08, 0x0E7F, NONE, "Backspace"),
    key(SDL_SCANCODE_TAB, 0x0F, 0x0F09, 0x0F00, NONE, NONE, "Tab"),
    key(SDL_SCANCODE_RETURN, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, NONE, "Enter"),
    key(SDL_SCANCODE_SPACE, 0x39, 0x3920, 0x3920, 0x3920, 0x3920, "Space"),

    function_key(SDL_SCANCODE_F1, 1, "F1"),
    function_key(SDL_SCANCODE_F2, 2, "F2"),
    function_key(SDL_SCANCODE_F3, 3, "F3"),
    function_key(SDL_SCANCODE_F4, 4, "F4"),
    function_key(SDL_SCANCODE_F5, 5, "F5"),
    function_key(SDL_SCANCODE_F6, 6, "F6"),
    function_key(SDL_SCANCODE_F7, 7, "F7"),
    function_key(SDL_SCANCODE_F8, 8, "F8"),
    function_key(SDL_SCANCODE_F9, 9, "F9"),
    function_key(SDL_SCANCODE_F10, 10, "F10"),
    // F11 and F12 came with the enhanced keyboard; they have only its codes (85h/86h and the shifted 87h..8Ch).
    key(SDL_SCANCODE_F11, 0x57, 0x8500, 0x8700, 0x8900, 0x8B00, "F11"),
    key(SDL_SCANCODE_F12, 0x58, 0x8600, 0x8800, 0x8A00, 0x8C00, "F12"),

    // The grey block. Ctrl+Up, Ctrl+Down, Ctrl+Ins and Ctrl+Del exist only for the enhanced read function.
    grey(SDL_SCANCODE_HOME, 0x47, 0x7700, "Home"),
    grey(SDL_SCANCODE_UP, 0x48, NONE, "Up"),
    grey(SDL_SCANCODE_PAGEUP, 0x49, 0x8400, "PgUp"),
    grey(SDL_SCANCODE_LEFT, 0x4B, 0x7300, "Left"),
    grey(SDL_SCANCODE_RIGHT, 0x4D, 0x7400, "Right"),
    grey(SDL_SCANCODE_END, 0x4F, 0x7500, "End"),
    grey(SDL_SCANCODE_DOWN, 0x50, NONE, "Down"),
    grey(SDL_SCANCODE_PAGEDOWN, 0x51, 0x7600, "PgDn"),
    grey(SDL_SCANCODE_INSERT, 0x52, NONE),
    grey(SDL_SCANCODE_DELETE, 0x53, NONE),

    // The numeric pad. Pad 5 has no cursor meaning; the pad's own Enter and "/" read as the main block's.
    pad(SDL_SCANCODE_KP_7, 0x47, 0x4700, '7', 0x7700),
    pad(SDL_SCANCODE_KP_8, 0x48, 0x4800, '8', NONE),
    pad(SDL_SCANCODE_KP_9, 0x49, 0x4900, '9', 0x8400),
    pad(SDL_SCANCODE_KP_4, 0x4B, 0x4B00, '4', 0x7300),
    pad(SDL_SCANCODE_KP_5, 0x4C, NONE, '5', NONE),
    pad(SDL_SCANCODE_KP_6, 0x4D, 0x4D00, '6', 0x7400),
    pad(SDL_SCANCODE_KP_1, 0x4F, 0x4F00, '1', 0x7500),
    pad(SDL_SCANCODE_KP_2, 0x50, 0x5000, '2', NONE),
    pad(SDL_SCANCODE_KP_3, 0x51, 0x5100, '3', 0x7600),
    pad(SDL_SCANCODE_KP_0, 0x52, 0x5200, '0', NONE),
    pad(SDL_SCANCODE_KP_PERIOD, 0x53, 0x5300, '.', NONE),
    key(SDL_SCANCODE_KP_MULTIPLY, 0x37, 0x372A, 0x372A, NONE, NONE),
    key(SDL_SCANCODE_KP_MINUS, 0x4A, 0x4A2D, 0x4A2D, NONE, NONE),
    key(SDL_SCANCODE_KP_PLUS, 0x4E, 0x4E2B, 0x4E2B, NONE, NONE),
    key(SDL_SCANCODE_KP_DIVIDE, 0x35, 0x352F, 0x352F, NONE, NONE),
    key(SDL_SCANCODE_KP_ENTER, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, NONE),
};

HostKey press(const KeyRow& row, KeyCode value) { return {value, row.make}; }

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<HostKey> pc_key_from_sdl(int sdl_scancode, std::uint16_t sdl_modifiers) {
    const auto row = std::ranges::find(KEYS, sdl_scancode, &KeyRow::sdl);
    if (row == KEYS.end()) {
        return std::nullopt;
    }
    const bool shift = (sdl_modifiers & KMOD_SHIFT) != 0;
    KeyCode value = NONE;
    if ((sdl_modifiers & KMOD_ALT) != 0) {
        value = row->alt;
    } else if ((sdl_modifiers & KMOD_CTRL) != 0) {
        value = row->ctrl;
    } else if (row->kind == Kind::letter) {
        value = shift != ((sdl_modifiers & KMOD_CAPS) != 0) ? row->shifted : row->plain;
    } else if (row->kind == Kind::pad) {
        value = shift != ((sdl_modifiers & KMOD_NUM) != 0) ? row->shifted : row->plain;
    } else {
        value = shift ? row->shifted : row->plain;
    }
    if (value == NONE) {
        return std::nullopt;
    }
    return press(*row, value);
}

std::optional<HostKey> pc_key_from_name(std::string_view name) {
    if (name.size() == 1) {
        // A character names the main-block key that types it, shifted if need be; never the pad.
        for (const KeyRow& row : KEYS) {
            if (row.kind == Kind::pad) {
                continue;
            }
            for (const KeyCode value : {row.plain, row.shifted}) {
                if ((value & 0xFF) == static_cast<unsigned char>(name[0]) && name[0] != ' ') {
                    return press(row, value);
                }
            }
        }
        return std::nullopt;
    }
    const auto row =
        std::ranges::find_if(KEYS, [&](const KeyRow& r) { return !r.name.empty() && same_name(r.name, name); });
    if (row == KEYS.end()) {
        return std::nullopt;
    }
    return press(*row, row->plain);
}

std::uint8_t pc_key_make_code(KeyCode code) {
    if (code != NONE) {
        for (const KeyRow& row : KEYS) {
            if (row.plain == code || row.shifted == code || row.ctrl == code || row.alt == code) {
                return row.make;
            }
        }
    }
    return static_cast<std::uint8_t>(code >> 8);
}
