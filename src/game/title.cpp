/*
 * Draws the title screen from top to bottom, then holds it until a key or click and a further 300
 * ms. The name appears with a delay per character; the other lines come from a table of position,
 * text and colour.
 */
#include "game/title.h"

#include <cstdint>

#include "game/waits.h"
#include "gfx/screen.h"
#include "text/johab.h"
#include "text/text.h"

namespace {

constexpr auto NAME_LINE = u8" 제 플 로 ! ! ! ! !"_johab;
constexpr auto CREDIT_LINE = u8"만든이: zeplo 프로젝트 팀"_johab;
constexpr auto DATE_LINE = u8"(c) 2026 zeplo 프로젝트, 새로 만듦."_johab;
// Sizes count Johab bytes, two for each Hangul syllable: the credit line has 10 syllables and 5
// letters, a colon and 3 spaces, 25... in total.
static_assert(CREDIT_LINE.size() == 25 && DATE_LINE.size() == 35, "the credit lines keep the title's layout");
constexpr auto WARNING_LINE = u8"경고!!경고!!경고!!경고!!경고!!경고!!"_johab;
constexpr auto MOUSE_ONLY_LINE = u8"!!!본 프로그램은 마우스만 지원됨!!!"_johab;
constexpr auto G_MOUSE_LINE = u8"~~~~~쥐 마우스(G-Mouse)도 안됨~~~~~"_johab;
constexpr auto HANG_LINE = u8"\\큐 마우스 안띄우면 다운 시켜버릴거야/"_johab;
constexpr auto ESC_LINE = u8"^마우스 안떠있으면 <ESC>를 눌러라아^"_johab;

struct TitleLine {
    std::int16_t x;
    std::int16_t y;
    const char* text;
    std::int16_t colour;
};

// Lines 2 to 11, drawn plain; the warning about the mouse driver is said four times, on purpose, for emphasis.
constexpr TitleLine PLAIN_LINES[] = {
    {60, 26, CREDIT_LINE, 1},   {13, 42, DATE_LINE, 4},   {10, 70, WARNING_LINE, 12}, {15, 86, MOUSE_ONLY_LINE, 14},
    {15, 99, G_MOUSE_LINE, 13}, {10, 114, HANG_LINE, 15}, {10, 130, HANG_LINE, 15},   {10, 146, HANG_LINE, 15},
    {10, 162, HANG_LINE, 15},   {13, 185, ESC_LINE, 5},
};

}  // namespace

void game_show_title() {
    text_char_delay_ms = 50;
    text_draw_gradient(80, 10, NAME_LINE, 64);
    // The delay is a global that outlives the call; without this it would stay at 50 for the lines
    // below.
    text_char_delay_ms = 0;
    for (const TitleLine& line : PLAIN_LINES) {
        text_draw(line.x, line.y, line.text, line.colour);
    }
    game_wait_key_or_click();
    gfx_wait_ms(300);
}
