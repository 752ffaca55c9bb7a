// UTF-8 text typed at run time: it converts to Johab exactly when every character has a Johab form, to the
// length that johab_length promises, and the game's text routines draw what it converts to.
#include <algorithm>

#include "fuzz_screen.h"
#include "fuzz_support.h"
#include "gfx/screen.h"
#include "text/johab.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_screen_once();
    const std::string_view utf8 = fuzz_text(data, size);
    const std::optional<std::string> johab = johab_from_utf8(utf8);
    const std::optional<std::size_t> length = johab_length(utf8);
    fuzz_check(johab.has_value() == length.has_value(), "the conversion and its length agree on what converts");
    if (!johab) {
        return 0;
    }
    fuzz_check(johab->size() == *length, "the conversion has the promised length");
    // The routines draw a zero-terminated string and do not clip: draw as much as fits on one line.
    std::string line;
    int width = 0;
    for (std::size_t at = 0; at < johab->size() && (*johab)[at] != '\0';) {
        const bool hangul = ((*johab)[at] & 0x80) != 0;
        const int advance = hangul ? 16 : 8;
        if (width + advance > SCREEN_WIDTH || (hangul && at + 1 >= johab->size())) {
            break;
        }
        line.append(*johab, at, hangul ? 2 : 1);
        width += advance;
        at += hangul ? 2 : 1;
    }
    text_draw(0, 0, line.c_str(), 15);
    text_draw_gradient(0, 100, line.c_str(), 64);
    return 0;
}
