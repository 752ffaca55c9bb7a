/*
 * Replaces the screen with a heading and eight lines of text, waits for the left button and puts
 * the old screen back. The texts are converted to Johab at compile time, so drawing only passes
 * pointers to them. Page 1 holds the saved screen meanwhile, so nothing called in between may
 * write to it.
 */
#include "game/help.h"

#include <array>

#include "game/waits.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "text/johab.h"
#include "text/text.h"

namespace {

constexpr auto HEADING = u8".도.움.말."_johab;

// Leading and trailing spaces belong to the lines.
constexpr auto PLAY_1 = u8"마우스 왼쪽버튼 : 쩜!  (빠알간...)"_johab;
constexpr auto PLAY_2 = u8"     오른쪽버튼 : 색칠 (파랗게된다.)"_johab;
constexpr auto PLAY_3 = u8"     두개동시에 : 처음모양으로 "_johab;
constexpr auto PLAY_4 = u8"기역자블록     : 에디트 모드로~"_johab;
constexpr auto PLAY_5 = u8"제플로!!       : 다 풀었으면 쓴다."_johab;
constexpr auto PLAY_6 = u8"      삑! 소리나면 틀린거다~~ 잉! "_johab;
constexpr auto PLAY_7 = u8"1,2,3 : 몽창 바꾸기 (눌러봐라)"_johab;
constexpr auto PLAY_8 = u8"<ESC>:끝, 화살표,페이지,홈,엔드도 있다."_johab;
static_assert(PLAY_1.size() == 34 && PLAY_2.size() == 36 && PLAY_3.size() == 31 && PLAY_4.size() == 31 &&
              PLAY_5.size() == 34 && PLAY_6.size() == 34 && PLAY_7.size() == 30 && PLAY_8.size() == 39);

constexpr auto EDIT_1 = u8"마우스 왼쪽,오른쪽,두개동시..."_johab;
constexpr auto EDIT_2 = u8"       : 아까하고 똑같다~~ "_johab;
constexpr auto EDIT_3 = u8" 기역자블록 : 아까 거기로~~~ "_johab;
constexpr auto EDIT_4 = u8"<F2> : 에디트한거 저장하기!! "_johab;
constexpr auto EDIT_5 = u8"       안누르면 저장안한다..."_johab;
constexpr auto EDIT_6 = u8"1,2,3 : 몽창 바꾸기 (눌러보셔요)"_johab;
constexpr auto EDIT_7 = u8"화살표키, 페이지 업/다운, 홈,엔드"_johab;
constexpr auto EDIT_8 = u8"      : 스테이지 이동 "_johab;
// Sizes are in Johab bytes, two for a Hangul syllable and one for an ASCII character: EDIT_8 has 6
// syllables and 10 others, so 22.
static_assert(EDIT_1.size() == 30 && EDIT_2.size() == 27 && EDIT_3.size() == 29 && EDIT_4.size() == 29 &&
              EDIT_5.size() == 29 && EDIT_6.size() == 32 && EDIT_7.size() == 33 && EDIT_8.size() == 22);

constexpr std::array<const char*, 8> PLAY_LINES{PLAY_1, PLAY_2, PLAY_3, PLAY_4, PLAY_5, PLAY_6, PLAY_7, PLAY_8};
constexpr std::array<const char*, 8> EDIT_LINES{EDIT_1, EDIT_2, EDIT_3, EDIT_4, EDIT_5, EDIT_6, EDIT_7, EDIT_8};

}  // namespace

void game_show_help(std::int16_t kind) {
    // Hidden before the copy, or page 1 could keep the cursor's image and bring it back with the
    // screen.
    mouse_hide_cursor();
    gfx_copy_page(0, 1);
    gfx_clear(0);
    text_char_delay_ms = 50;
    text_draw_gradient(20, 10, HEADING, 84);
    // The delay is a global that outlasts the call, so it goes back to 0 before the lines.
    text_char_delay_ms = 0;
    const std::array<const char*, 8>& lines = kind == 2 ? EDIT_LINES : PLAY_LINES;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text_draw_gradient(10, static_cast<std::int16_t>(40 + 20 * i), lines[i], 64);
    }
    // The left button only; a button still held from the click that opened the help closes it at once.
    game_wait_left_button();
    // Time to let go: the calling loop acts on a held button, so without this pause the closing
    // click could mark a cell.
    gfx_wait_ms(300);
    gfx_copy_page(1, 0);
    mouse_show_cursor();
}
