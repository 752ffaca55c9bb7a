// The US key table: SDL keys with their modifiers made into BIOS KeyCodes, and the names scripts use.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "platform/window/window_keys.h"

namespace {

// Checks the two ways to obtain a key, from an SDL scancode with modifier bits and from a name in
// a script. Both give an optional that holds the BIOS code and the make code, and that is empty
// when there is no such key. A third function goes back from a BIOS code to the make code of the
// key that was pressed. The tests are tables of independent rows, with the row's label or name
// added to a failure.
struct SdlCase {
    const char* what;
    int scancode;
    // SDL's KMOD_ bits, joined with |. Left and right Shift or Ctrl are separate bits, and the
    // table uses both sides.
    std::uint16_t modifiers;
    // The low byte is the character and the high byte usually the scan code: 1E61h is key 1Eh with
    // 'a'. Keys without a character, such as F2, have a low byte of 0.
    KeyCode expected;  // 0: the key gives nothing
};

// The rows pin down how modifiers combine. Caps Lock and Shift cancel out on a letter, but Caps
// Lock leaves digits alone. Num Lock turns pad 4 from cursor left into the digit and Shift turns
// it back, while the grey cursor keys ignore Num Lock.
TEST(HostKeys, SdlKeysBecomeBiosKeyCodes) {
    const SdlCase cases[] = {
        {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
        {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {"Caps+a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        {"Caps+Shift+a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        {"Ctrl+a", SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {"Alt+a", SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
        {"Caps+1", SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
        {"Shift+1", SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
        {"2", SDL_SCANCODE_2, KMOD_NONE, 0x0332},
        {"3", SDL_SCANCODE_3, KMOD_NONE, 0x0433},
        {"Ctrl+2", SDL_SCANCODE_2, KMOD_LCTRL, 0x0300},
        {"Shift+/", SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_RCTRL, 0x1C0A},
        {"pad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
        {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
        {"F2", SDL_SCANCODE_F2, KMOD_NONE, 0x3C00},
        {"Shift+F2", SDL_SCANCODE_F2, KMOD_LSHIFT, 0x5500},
        {"Ctrl+F10", SDL_SCANCODE_F10, KMOD_LCTRL, 0x6700},
        {"grey Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
        {"Shift+grey Left", SDL_SCANCODE_LEFT, KMOD_LSHIFT, 0x4B00},
        {"grey Left, Num Lock on", SDL_SCANCODE_LEFT, KMOD_NUM, 0x4B00},
        {"grey Right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00},
        {"grey Up", SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
        {"grey Down", SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000},
        {"grey Home", SDL_SCANCODE_HOME, KMOD_NONE, 0x4700},
        {"grey End", SDL_SCANCODE_END, KMOD_NONE, 0x4F00},
        {"grey PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x4900},
        {"grey PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x5100},
        {"Ctrl+grey Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
        {"Ctrl+grey Up", SDL_SCANCODE_UP, KMOD_LCTRL, 0},
        {"pad 4", SDL_SCANCODE_KP_4, KMOD_NONE, 0x4B00},
        {"pad 4, Num Lock on", SDL_SCANCODE_KP_4, KMOD_NUM, 0x4B34},
        {"Shift+pad 4, Num Lock on", SDL_SCANCODE_KP_4, KMOD_NUM | KMOD_LSHIFT, 0x4B00},
        {"pad 9", SDL_SCANCODE_KP_9, KMOD_NONE, 0x4900},
        {"pad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A},
        {"left Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
        {"a key the PC lacks", SDL_SCANCODE_F13, KMOD_NONE, 0},
    };
    for (const SdlCase& c : cases) {
        const auto key = pc_key_from_sdl(c.scancode, c.modifiers);
        if (c.expected == 0) {
            EXPECT_FALSE(key.has_value()) << c.what;
        } else {
            // Must be an assertion that ends the test, since reading through an empty optional is
            // undefined.
            ASSERT_TRUE(key.has_value()) << c.what;
            EXPECT_EQ(key->code, c.expected) << c.what << std::hex << " got " << key->code;
        }
    }
}

// The make code names the physical key, so modifiers leave it alone even where they change the
// BIOS code.
TEST(HostKeys, MakeCodesAreScanCodeSetOne) {
    EXPECT_EQ(pc_key_from_sdl(SDL_SCANCODE_A, KMOD_LSHIFT)->make, 0x1E);
    EXPECT_EQ(pc_key_from_sdl(SDL_SCANCODE_F2, KMOD_LSHIFT)->make, 0x3C);
    EXPECT_EQ(pc_key_from_sdl(SDL_SCANCODE_LEFT, KMOD_LCTRL)->make, 0x4B);
    EXPECT_EQ(pc_key_from_sdl(SDL_SCANCODE_KP_ENTER, KMOD_NONE)->make, 0x1C);
    // The high byte alone is not enough here: 55h and 73h belong to the combination with Shift or
    // Ctrl and have to be mapped back to the plain key. For 1E61h below, the high byte already is
    // the answer.
    EXPECT_EQ(pc_key_make_code(0x5500), 0x3C);  // Shift+F2
    EXPECT_EQ(pc_key_make_code(0x7300), 0x4B);  // Ctrl+Left
    EXPECT_EQ(pc_key_make_code(0x1E61), 0x1E);
}

struct NameCase {
    const char* name;
    KeyCode code;
    // Listed apart from the code because the high byte can differ from it: F12 has code 8600h but
    // make code 58h.
    std::uint8_t make;
};

// Names of special keys match in either case, as Enter and enter show, whereas a single letter's
// case chooses the character. A shifted character keeps its key's make code: '!' is 0221h on key
// 02h.
TEST(HostKeys, ScriptNamesGiveTheKeyThatTypesThem) {
    const NameCase cases[] = {
        {"Enter", 0x1C0D, 0x1C}, {"enter", 0x1C0D, 0x1C},     {"Esc", 0x011B, 0x01},  {"Space", 0x3920, 0x39},
        {"Tab", 0x0F09, 0x0F},   {"Backspace", 0x0E08, 0x0E}, {"F1", 0x3B00, 0x3B},   {"F12", 0x8600, 0x58},
        {"Left", 0x4B00, 0x4B},  {"Right", 0x4D00, 0x4D},     {"Up", 0x4800, 0x48},   {"Down", 0x5000, 0x50},
        {"Home", 0x4700, 0x47},  {"End", 0x4F00, 0x4F},       {"PgUp", 0x4900, 0x49}, {"PgDn", 0x5100, 0x51},
        {"a", 0x1E61, 0x1E},     {"A", 0x1E41, 0x1E},         {"1", 0x0231, 0x02},    {"!", 0x0221, 0x02},
        {"~", 0x297E, 0x29},
    };
    for (const NameCase& c : cases) {
        const auto key = pc_key_from_name(c.name);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->code, c.code) << c.name;
        EXPECT_EQ(key->make, c.make) << c.name;
    }
    // An unknown name yields no key at all, so a caller can tell a misspelt script from a key.
    EXPECT_FALSE(pc_key_from_name("Nope").has_value());
    EXPECT_FALSE(pc_key_from_name("").has_value());
}

}  // namespace
