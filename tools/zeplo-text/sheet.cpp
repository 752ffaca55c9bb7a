#include "sheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx/screen.h"
#include "platform/devices/video.h"
#include "platform/formats/png_image.h"
#include "text/font.h"
#include "text/text.h"

namespace {

constexpr int SHEET_WIDTH = 640;
constexpr int MARGIN = 8;
constexpr int PITCH_16 = 20;  // a jamo cell and four pixels of air
constexpr int PITCH_8 = 12;
constexpr std::uint8_t PAPER = 0;
constexpr std::uint8_t CELL = 8;  // dark grey: shows each glyph's 16-pixel cell
constexpr std::uint8_t INK = 15;
constexpr std::uint8_t TITLE = 14;
constexpr std::uint8_t NUMBER = 7;

// A canvas wider and taller than the screen, filled piece by piece: each piece is drawn at the top left of
// page 0 by the text module and copied across.
class Sheet {
public:
    // Draws `w` x `h` pixels (at most a page) with `draw`, which paints at (0, 0) of the current page. A piece
    // larger than the page would pick up pixels of the page's next rows, so it is refused.
    void stamp(int x, int y, int w, int h, const std::function<void()>& draw) {
        if (w > SCREEN_WIDTH || h > SCREEN_HEIGHT || x + w > SHEET_WIDTH) {
            throw std::runtime_error("a piece of the sheet of " + std::to_string(w) + " x " + std::to_string(h) +
                                     " pixels at x " + std::to_string(x) + " does not fit its page");
        }
        gfx_fill_box(0, 0, static_cast<std::int16_t>(w - 1), static_cast<std::int16_t>(h - 1), PAPER);
        draw();
        grow(y + h);
        const ScreenPage page = gfx_page_address(0);
        for (int row = 0; row < h; ++row) {
            std::copy_n(page.begin() + row * SCREEN_WIDTH, w, pixels_.begin() + (y + row) * SHEET_WIDTH + x);
        }
    }
    void text(int x, int y, const std::string& s, std::uint8_t colour) {
        stamp(x, y, static_cast<int>(s.size()) * 8, 16, [&] { text_draw(0, 0, s.c_str(), colour); });
    }
    void glyph16(int x, int y, const Glyph16& glyph) {
        stamp(x, y, 16, 16, [&] {
            gfx_fill_box(0, 0, 15, 15, CELL);
            text_blit_16x16(0, 0, glyph, INK);
        });
    }
    void glyph8(int x, int y, const Glyph8& glyph) {
        stamp(x, y, 8, 16, [&] {
            gfx_fill_box(0, 0, 7, 15, CELL);
            text_blit_8x16(0, 0, glyph, INK);
        });
    }
    // Makes the sheet at least `rows` tall.
    void grow(int rows) {
        if (rows > height()) {
            pixels_.resize(static_cast<std::size_t>(rows) * SHEET_WIDTH, PAPER);
        }
    }
    int height() const { return static_cast<int>(pixels_.size()) / SHEET_WIDTH; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    std::vector<std::uint8_t> pixels_;
};

std::string two_digits(std::size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// One set of jamo: a title, then the glyphs in a row with their index below each.
template <std::size_t N>
int jamo_row(Sheet& sheet, int y, const std::string& title, const std::array<Glyph16, N>& glyphs) {
    sheet.text(MARGIN, y, title, TITLE);
    y += 18;
    for (std::size_t i = 0; i < N; ++i) {
        const int x = MARGIN + static_cast<int>(i) * PITCH_16;
        sheet.glyph16(x, y, glyphs[i]);
        sheet.text(x, y + 17, two_digits(i), NUMBER);
    }
    return y + 17 + 16 + 6;
}

// A row of composed syllables, drawn like the jamo above but with all their layers.
int syllable_row(Sheet& sheet, int y, const std::string& title, const std::vector<JohabCode>& codes) {
    sheet.text(MARGIN, y, title, TITLE);
    y += 18;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int x = MARGIN + static_cast<int>(i) * PITCH_16;
        sheet.stamp(x, y, 16, 16, [&] {
            gfx_fill_box(0, 0, 15, 15, CELL);
            text_draw_hangul(0, 0, codes[i], INK);
        });
    }
    return y + 16 + 6;
}

JohabCode syllable(unsigned initial, unsigned medial, unsigned final) {
    return static_cast<JohabCode>(0x8000u | initial << 10 | medial << 5 | final);
}

// Every initial set in use: each consonant before ㅏ, ㅗ and ㅘ, without a final and with ㅇ; every vowel after
// ㅇ, without a final and with ㄴ; every final after 가.
int composed_samples(Sheet& sheet, int y) {
    constexpr unsigned NO_FINAL = 1;
    constexpr unsigned IEUNG_FINAL = 23;
    constexpr unsigned NIEUN_FINAL = 5;
    constexpr std::array<unsigned, 3> SHAPES = {3, 13, 14};  // ㅏ ㅗ ㅘ
    constexpr std::array<unsigned, 21> VOWELS = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
    for (int set = 0; set < 6; ++set) {
        std::vector<JohabCode> codes;
        for (unsigned initial = 2; initial <= 20; ++initial) {
            codes.push_back(
                syllable(initial, SHAPES[static_cast<std::size_t>(set % 3)], set < 3 ? NO_FINAL : IEUNG_FINAL));
        }
        y = syllable_row(sheet, y, "Composed with initial set " + std::to_string(set), codes);
    }
    for (int vowel_set = 0; vowel_set < 2; ++vowel_set) {
        std::vector<JohabCode> codes;
        for (const unsigned medial : VOWELS) {
            codes.push_back(syllable(13, medial, vowel_set == 0 ? NO_FINAL : NIEUN_FINAL));
        }
        y = syllable_row(sheet, y, "Composed with vowel set " + std::to_string(vowel_set), codes);
    }
    std::vector<JohabCode> codes;
    for (unsigned final = 2; final <= 29; ++final) {
        codes.push_back(syllable(2, 3, final));
    }
    return syllable_row(sheet, y, "Composed with every final", codes);
}

}  // namespace

void draw_font_sheet(const std::filesystem::path& file) {
    Sheet sheet;
    int y = MARGIN;
    sheet.text(MARGIN, y, "Initials, Johab order: 00 = g .. 18 = h", INK);
    y += 24;
    for (std::size_t set = 0; set < FONT_INITIAL.size(); ++set) {
        y = jamo_row(sheet, y, "FONT_INITIAL set " + std::to_string(set), FONT_INITIAL[set]);
    }
    sheet.text(MARGIN, y, "Vowels, Johab order: 00 = a .. 20 = i", INK);
    y += 24;
    for (std::size_t set = 0; set < FONT_MEDIAL.size(); ++set) {
        y = jamo_row(sheet, y, "FONT_MEDIAL set " + std::to_string(set), FONT_MEDIAL[set]);
    }
    y = jamo_row(sheet, y, "FONT_FINAL: finals 2..29 (slot 16 blank)", FONT_FINAL);
    sheet.text(MARGIN, y, "FONT_ASCII 21h..7Fh", TITLE);
    y += 18;
    for (int code = 0x20; code < 0x80; code += 16) {
        const std::string label = std::string(1, "0123456789ABCDEF"[code >> 4]) + "0";
        sheet.text(MARGIN, y, label, NUMBER);
        for (int c = std::max(code, 0x21); c < code + 16; ++c) {
            sheet.glyph8(MARGIN + 24 + (c - code) * PITCH_8, y, FONT_ASCII[static_cast<std::size_t>(c - 0x21)]);
        }
        y += 20;
    }
    std::array<std::uint8_t, PALETTE_BYTES> rgb{};
    std::ranges::transform(gfx_palette, rgb.begin(), pc_dac_to_8bit);
    y = composed_samples(sheet, y + 8);
    sheet.grow(y + MARGIN - 4);
    pc_png_write_indexed(file, SHEET_WIDTH, sheet.height(), sheet.pixels(), rgb);
}
