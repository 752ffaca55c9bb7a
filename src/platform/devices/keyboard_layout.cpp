// The US keyboard layout as a PC keyboard and its BIOS make it: USB key usages to make codes (scan code set 1)
// and the KeyCodes of BIOS function 00h for each shift state.
#include "platform/devices/keyboard_layout.h"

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
    std::uint16_t usage;  // USB HID keyboard usage (page 07h)
    std::uint8_t make;
    KeyCode plain, shifted, ctrl, alt;
    Kind kind;
    std::string_view name;  // for scripts; empty when only the character names it
};

constexpr KeyRow letter(std::uint16_t usage, std::uint8_t make, char lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return {usage,
            make,
            bios_key(make, lower),
            bios_key(make, upper),
            bios_key(make, static_cast<char>(lower - 'a' + 1)),
            bios_key(make, 0),
            Kind::letter,
            {}};
}
constexpr KeyRow key(std::uint16_t usage, std::uint8_t make, KeyCode plain, KeyCode shifted, KeyCode ctrl, KeyCode alt,
                     std::string_view name = {}) {
    return {usage, make, plain, shifted, ctrl, alt, Kind::other, name};
}
// A character key of the main block: plain and shifted character, Ctrl code, Alt code.
constexpr KeyRow chars(std::uint16_t usage, std::uint8_t make, char plain, char shifted, KeyCode ctrl = NONE,
                       KeyCode alt = NONE) {
    return key(usage, make, bios_key(make, plain), bios_key(make, shifted), ctrl, alt);
}
// F1..F10 have separate scan codes for Shift, Ctrl and Alt (54h.., 5Eh.., 68h..).
constexpr KeyRow function_key(std::uint16_t usage, int n, std::string_view name) {
    const auto f = static_cast<std::uint8_t>(n - 1);
    return key(usage, static_cast<std::uint8_t>(0x3B + f), bios_key(static_cast<std::uint8_t>(0x3B + f), 0),
               bios_key(static_cast<std::uint8_t>(0x54 + f), 0), bios_key(static_cast<std::uint8_t>(0x5E + f), 0),
               bios_key(static_cast<std::uint8_t>(0x68 + f), 0), name);
}
// A key of the numeric pad: its cursor meaning (also the grey key's), the digit or character with Num Lock.
constexpr KeyRow pad(std::uint16_t usage, std::uint8_t make, KeyCode cursor, char digit, KeyCode ctrl) {
    return {usage, make, cursor, bios_key(make, digit), ctrl, NONE, Kind::pad, {}};
}
// A grey cursor or page key: the same codes as the pad key with character 00h, whatever Shift says.
constexpr KeyRow grey(std::uint16_t usage, std::uint8_t make, KeyCode ctrl, std::string_view name = {}) {
    return key(usage, make, bios_key(make, 0), bios_key(make, 0), ctrl, NONE, name);
}

constexpr std::array KEYS = {
    letter(20, 0x10, 'q'),
    letter(26, 0x11, 'w'),
    letter(8, 0x12, 'e'),
    letter(21, 0x13, 'r'),
    letter(23, 0x14, 't'),
    letter(28, 0x15, 'y'),
    letter(24, 0x16, 'u'),
    letter(12, 0x17, 'i'),
    letter(18, 0x18, 'o'),
    letter(19, 0x19, 'p'),
    letter(4, 0x1E, 'a'),
    letter(22, 0x1F, 's'),
    letter(7, 0x20, 'd'),
    letter(9, 0x21, 'f'),
    letter(10, 0x22, 'g'),
    letter(11, 0x23, 'h'),
    letter(13, 0x24, 'j'),
    letter(14, 0x25, 'k'),
    letter(15, 0x26, 'l'),
    letter(29, 0x2C, 'z'),
    letter(27, 0x2D, 'x'),
    letter(6, 0x2E, 'c'),
    letter(25, 0x2F, 'v'),
    letter(5, 0x30, 'b'),
    letter(17, 0x31, 'n'),
    letter(16, 0x32, 'm'),

    // The digit row: Alt+1..Alt+= are 78h..83h; Ctrl makes a character only on 2, 6 and -.
    chars(30, 0x02, '1', '!', NONE, 0x7800),
    chars(31, 0x03, '2', '@', 0x0300, 0x7900),
    chars(32, 0x04, '3', '#', NONE, 0x7A00),
    chars(33, 0x05, '4', '$', NONE, 0x7B00),
    chars(34, 0x06, '5', '%', NONE, 0x7C00),
    chars(35, 0x07, '6', '^', 0x071E, 0x7D00),
    chars(36, 0x08, '7', '&', NONE, 0x7E00),
    chars(37, 0x09, '8', '*', NONE, 0x7F00),
    chars(38, 0x0A, '9', '(', NONE, 0x8000),
    chars(39, 0x0B, '0', ')', NONE, 0x8100),
    chars(45, 0x0C, '-', '_', 0x0C1F, 0x8200),
    chars(46, 0x0D, '=', '+', NONE, 0x8300),

    chars(47, 0x1A, '[', '{', 0x1A1B),
    chars(48, 0x1B, ']', '}', 0x1B1D),
    chars(49, 0x2B, '\\', '|', 0x2B1C),
    chars(51, 0x27, ';', ':'),
    chars(52, 0x28, '\'', '"'),
    chars(53, 0x29, '`', '~'),
    chars(54, 0x33, ',', '<'),
    chars(55, 0x34, '.', '>'),
    chars(56, 0x35, '/', '?'),

    key(41, 0x01, 0x011B, 0x011B, 0x011B, NONE, "Esc"),
    key(42, 0x0E, 0x0E08, 0x0E08, 0x0E7F, NONE, "Backspace"),
    key(43, 0x0F, 0x0F09, 0x0F00, NONE, NONE, "Tab"),
    key(40, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, NONE, "Enter"),
    key(44, 0x39, 0x3920, 0x3920, 0x3920, 0x3920, "Space"),

    function_key(58, 1, "F1"),
    function_key(59, 2, "F2"),
    function_key(60, 3, "F3"),
    function_key(61, 4, "F4"),
    function_key(62, 5, "F5"),
    function_key(63, 6, "F6"),
    function_key(64, 7, "F7"),
    function_key(65, 8, "F8"),
    function_key(66, 9, "F9"),
    function_key(67, 10, "F10"),
    // F11 and F12 came with the enhanced keyboard; they have only its codes (85h/86h and the shifted 87h..8Ch).
    key(68, 0x57, 0x8500, 0x8700, 0x8900, 0x8B00, "F11"),
    key(69, 0x58, 0x8600, 0x8800, 0x8A00, 0x8C00, "F12"),

    // The grey block. Ctrl+Up, Ctrl+Down, Ctrl+Ins and Ctrl+Del exist only for the enhanced read function.
    grey(74, 0x47, 0x7700, "Home"),
    grey(82, 0x48, NONE, "Up"),
    grey(75, 0x49, 0x8400, "PgUp"),
    grey(80, 0x4B, 0x7300, "Left"),
    grey(79, 0x4D, 0x7400, "Right"),
    grey(77, 0x4F, 0x7500, "End"),
    grey(81, 0x50, NONE, "Down"),
    grey(78, 0x51, 0x7600, "PgDn"),
    grey(73, 0x52, NONE),
    grey(76, 0x53, NONE),

    // The numeric pad. Pad 5 has no cursor meaning; the pad's own Enter and "/" read as the main block's.
    pad(95, 0x47, 0x4700, '7', 0x7700),
    pad(96, 0x48, 0x4800, '8', NONE),
    pad(97, 0x49, 0x4900, '9', 0x8400),
    pad(92, 0x4B, 0x4B00, '4', 0x7300),
    pad(93, 0x4C, NONE, '5', NONE),
    pad(94, 0x4D, 0x4D00, '6', 0x7400),
    pad(89, 0x4F, 0x4F00, '1', 0x7500),
    pad(90, 0x50, 0x5000, '2', NONE),
    pad(91, 0x51, 0x5100, '3', 0x7600),
    pad(98, 0x52, 0x5200, '0', NONE),
    pad(99, 0x53, 0x5300, '.', NONE),
    key(85, 0x37, 0x372A, 0x372A, NONE, NONE),
    key(86, 0x4A, 0x4A2D, 0x4A2D, NONE, NONE),
    key(87, 0x4E, 0x4E2B, 0x4E2B, NONE, NONE),
    key(84, 0x35, 0x352F, 0x352F, NONE, NONE),
    key(88, 0x1C, 0x1C0D, 0x1C0D, 0x1C0A, NONE),
};

HostKey press(const KeyRow& row, KeyCode value) { return {value, row.make}; }

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::optional<HostKey> pc_key_from_usage(std::uint16_t usage, KeyModifiers modifiers) {
    const auto row = std::find_if(KEYS.begin(), KEYS.end(), [&](const KeyRow& r) { return r.usage == usage; });
    if (row == KEYS.end()) {
        return std::nullopt;
    }
    const bool shift = modifiers.shift;
    KeyCode value = NONE;
    if (modifiers.alt) {
        value = row->alt;
    } else if (modifiers.ctrl) {
        value = row->ctrl;
    } else if (row->kind == Kind::letter) {
        value = shift != modifiers.caps_lock ? row->shifted : row->plain;
    } else if (row->kind == Kind::pad) {
        value = shift != modifiers.num_lock ? row->shifted : row->plain;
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
    const auto row = std::find_if(KEYS.begin(), KEYS.end(),
                                  [&](const KeyRow& r) { return !r.name.empty() && same_name(r.name, name); });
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
