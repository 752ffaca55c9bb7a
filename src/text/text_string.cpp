#include <algorithm>
#include <cstdint>
#include <limits>

#include "gfx/screen.h"
#include "text/text.h"

namespace {

constexpr int LINE_HEIGHT = 18;  // 16-pixel cells and 2 pixels between lines
constexpr int HANGUL_ADVANCE = 16;
constexpr int ASCII_ADVANCE = 8;

// Positions far off the page stay far off instead of wrapping round onto it.
std::int16_t coordinate(int value) {
    return static_cast<std::int16_t>(std::clamp(value, int{std::numeric_limits<std::int16_t>::min()},
                                                int{std::numeric_limits<std::int16_t>::max()}));
}

// Walks the string: `hangul(x, y, code)` for a syllable, `ascii(x, y, byte)` for any other byte but the line
// feed; waits text_char_delay_ms after every character, line feeds and spaces included.
template <typename Hangul, typename Ascii>
void walk(int x, int y, const char* s, Hangul hangul, Ascii ascii) {
    const int line_start = x;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        if (*p & 0x80) {
            if (p[1] == 0) {
                return;  // a lead byte without its second byte: the terminator ends the string
            }
            hangul(coordinate(x), coordinate(y), static_cast<JohabCode>(p[0] << 8 | p[1]));
            x += HANGUL_ADVANCE;
            p += 2;
        } else if (*p == '\n') {
            x = line_start;
            y += LINE_HEIGHT;
            ++p;
        } else {
            ascii(coordinate(x), coordinate(y), *p);
            x += ASCII_ADVANCE;
            ++p;
        }
        if (text_char_delay_ms != 0) {
            gfx_wait_ms(text_char_delay_ms);
        }
    }
}

}  // namespace

void text_draw(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour) {
    walk(
        x, y, s, [&](std::int16_t cx, std::int16_t cy, JohabCode code) { text_draw_hangul(cx, cy, code, colour); },
        [&](std::int16_t cx, std::int16_t cy, std::uint8_t c) { text_draw_ascii(cx, cy, c, colour); });
}

void text_draw_shadowed(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour, std::int16_t offset) {
    const auto shadow = static_cast<std::int16_t>(text_shadow_colour);
    walk(
        x, y, s,
        [&](std::int16_t cx, std::int16_t cy, JohabCode code) {
            text_draw_hangul(coordinate(cx + offset), coordinate(cy + offset), code, shadow);
            text_draw_hangul(cx, cy, code, colour);
        },
        [&](std::int16_t cx, std::int16_t cy, std::uint8_t c) {
            text_draw_ascii(coordinate(cx + offset), coordinate(cy + offset), c, shadow);
            text_draw_ascii(cx, cy, c, colour);
        });
}

void text_draw_gradient(std::int16_t x, std::int16_t y, const char* s, std::int16_t colour) {
    walk(
        x, y, s,
        [&](std::int16_t cx, std::int16_t cy, JohabCode code) { text_draw_hangul_gradient(cx, cy, code, colour); },
        [&](std::int16_t cx, std::int16_t cy, std::uint8_t c) { text_draw_ascii_gradient(cx, cy, c, colour); });
}
