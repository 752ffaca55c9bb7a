/*
 * Turns a browser key event into a BIOS key in two steps: a linear search of a constant table
 * takes the physical key's name to its HID usage, then the lock states are inferred from the text
 * the event carries and go with that usage to pc_key_from_usage. The web host also calls the first
 * step on its own, so that a key's press and release carry the same id. Nothing is kept between
 * calls.
 */
#include "platform/web/web_keys.h"

#include <algorithm>
#include <array>

namespace {

// One row of CODES. The array's declared size must match its rows: a spare one would hold an empty
// code with usage 0, which an empty name would then find.
struct CodeUsage {
    std::string_view code;
    std::uint16_t usage;
};

// Every key of a PC keyboard by the name the browsers give it, with its USB HID usage.
constexpr std::array<CodeUsage, 104> CODES{{
    {"KeyA", 0x04},
    {"KeyB", 0x05},
    {"KeyC", 0x06},
    {"KeyD", 0x07},
    {"KeyE", 0x08},
    {"KeyF", 0x09},
    {"KeyG", 0x0A},
    {"KeyH", 0x0B},
    {"KeyI", 0x0C},
    {"KeyJ", 0x0D},
    {"KeyK", 0x0E},
    {"KeyL", 0x0F},
    {"KeyM", 0x10},
    {"KeyN", 0x11},
    {"KeyO", 0x12},
    {"KeyP", 0x13},
    {"KeyQ", 0x14},
    {"KeyR", 0x15},
    {"KeyS", 0x16},
    {"KeyT", 0x17},
    {"KeyU", 0x18},
    {"KeyV", 0x19},
    {"KeyW", 0x1A},
    {"KeyX", 0x1B},
    {"KeyY", 0x1C},
    {"KeyZ", 0x1D},
    {"Digit1", 0x1E},
    {"Digit2", 0x1F},
    {"Digit3", 0x20},
    {"Digit4", 0x21},
    {"Digit5", 0x22},
    {"Digit6", 0x23},
    {"Digit7", 0x24},
    {"Digit8", 0x25},
    {"Digit9", 0x26},
    {"Digit0", 0x27},
    {"Enter", 0x28},
    {"Escape", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"CapsLock", 0x39},
    {"F1", 0x3A},
    {"F2", 0x3B},
    {"F3", 0x3C},
    {"F4", 0x3D},
    {"F5", 0x3E},
    {"F6", 0x3F},
    {"F7", 0x40},
    {"F8", 0x41},
    {"F9", 0x42},
    {"F10", 0x43},
    {"F11", 0x44},
    {"F12", 0x45},
    {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"ArrowRight", 0x4F},
    {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},
    {"ArrowUp", 0x52},
    {"NumLock", 0x53},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},
    {"Numpad1", 0x59},
    {"Numpad2", 0x5A},
    {"Numpad3", 0x5B},
    {"Numpad4", 0x5C},
    {"Numpad5", 0x5D},
    {"Numpad6", 0x5E},
    {"Numpad7", 0x5F},
    {"Numpad8", 0x60},
    {"Numpad9", 0x61},
    {"Numpad0", 0x62},
    {"NumpadDecimal", 0x63},
    {"IntlBackslash", 0x64},
    {"ControlLeft", 0xE0},
    {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},
    {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},
    {"AltRight", 0xE6},
    {"MetaRight", 0xE7},
}};

// `first` is 'A' or 'a', and the range ends 25 characters on, at 'Z' or 'z'.
bool is_letter(char c, char first) { return c >= first && c <= static_cast<char>(first + 25); }

}  // namespace

std::optional<std::uint16_t> web_usage_from_code(std::string_view code) {
    const auto row = std::find_if(CODES.begin(), CODES.end(), [&](const CodeUsage& r) { return r.code == code; });
    if (row == CODES.end()) {
        return std::nullopt;
    }
    return row->usage;
}

std::optional<HostKey> pc_key_from_web(const WebKeyEvent& event) {
    const auto usage = web_usage_from_code(event.code);
    if (!usage) {
        return std::nullopt;
    }
    KeyModifiers modifiers{.shift = event.shift, .ctrl = event.ctrl, .alt = event.alt};
    // Named keys such as "Enter" or "ArrowLeft" are longer than one byte, so they count as no
    // character.
    const bool character = event.key.size() == 1;
    if (character) {
        const char c = event.key[0];
        // "A" without Shift means Caps Lock is on, and so does "a" with Shift; a digit or a sign
        // leaves it off.
        modifiers.caps_lock = event.shift ? is_letter(c, 'a') : is_letter(c, 'A');
    }
    // A digit pad key gives its character when Num Lock and Shift differ, its cursor meaning when they agree.
    const bool digit_pad = (*usage >= 0x59 && *usage <= 0x63);
    // Usages 59h to 63h are Numpad1 to NumpadDecimal. "7" without Shift gives on, "Home" with
    // Shift also on, "Home" without Shift off.
    modifiers.num_lock = digit_pad && character != event.shift;
    return pc_key_from_usage(*usage, modifiers);
}
