// Drawing strings: placement and advance, line feeds, composition, the three styles, the page edge, stray and
// uncovered codes, and the per-character delay in virtual time.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "platform/devices/clock.h"
#include "text/font.h"
#include "text/text.h"

namespace {

constexpr std::uint8_t BACKGROUND = 0xEE;

JohabCode code_of(const char* utf8) { return johab_step(utf8).code; }

// What the page should hold, written by hand from the glyph bits: bit 7 of a row's first byte is the
// leftmost pixel.
class ExpectedPage {
public:
    ExpectedPage() { pixels_.fill(BACKGROUND); }
    template <std::size_t BYTES>
    void put(int x, int y, const std::array<std::uint8_t, BYTES>& glyph, int colour, int step = 0) {
        constexpr int PER_ROW = static_cast<int>(BYTES) / 16;
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < PER_ROW * 8; ++col) {
                const bool set = glyph[static_cast<std::size_t>(r * PER_ROW + col / 8)] & (0x80 >> (col % 8));
                const int px = x + col;
                const int py = y + r;
                if (set && px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT) {
                    pixels_[static_cast<std::size_t>(py * SCREEN_WIDTH + px)] =
                        static_cast<std::uint8_t>(colour + r * step);
                }
            }
        }
    }
    void put_syllable(int x, int y, JohabCode code, int colour, int step = 0) {
        const JamoChoice choice = text_locate_jamo(code);
        for (const Glyph16* glyph : {choice.initial, choice.medial, choice.final}) {
            if (glyph != nullptr) {
                put(x, y, *glyph, colour, step);
            }
        }
    }
    void put_ascii(int x, int y, char c, int colour, int step = 0) {
        put(x, y, FONT_ASCII[static_cast<std::size_t>(c - 0x21)], colour, step);
    }
    const std::array<std::uint8_t, PAGE_SIZE>& pixels() const { return pixels_; }

private:
    std::array<std::uint8_t, PAGE_SIZE> pixels_{};
};

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx_init();
        text_init();
        gfx_clear(BACKGROUND);
    }
    void TearDown() override { gfx_init(); }

    // Compares the visible page with the expectation and names the first pixel that differs.
    static void expect_page(const ExpectedPage& expected) {
        const ScreenPage page = gfx_page_address(0);
        const auto diff = std::mismatch(page.begin(), page.end(), expected.pixels().begin());
        if (diff.first != page.end()) {
            const auto at = diff.first - page.begin();
            ADD_FAILURE() << "pixel (" << at % SCREEN_WIDTH << ", " << at / SCREEN_WIDTH << ") is " << int{*diff.first}
                          << ", expected " << int{*diff.second};
        }
    }
};

TEST_F(TextTest, BlitterPutsTheMostSignificantBitLeftAndTheFirstByteFirst) {
    Glyph16 glyph{};
    glyph[0] = 0x80;   // row 0, column 0
    glyph[3] = 0x01;   // row 1, column 15
    glyph[30] = 0x10;  // row 15, column 3
    text_blit_16x16(100, 50, glyph, 7);
    ExpectedPage expected;
    expected.put(100, 50, glyph, 7);
    expect_page(expected);
    const ScreenPage page = gfx_page_address(0);
    EXPECT_EQ(page[50 * 320 + 100], 7);
    EXPECT_EQ(page[51 * 320 + 115], 7);
    EXPECT_EQ(page[65 * 320 + 103], 7);
}

TEST_F(TextTest, AsciiAdvancesEightAndSyllablesSixteen) {
    text_draw(0, 0, u8"A가B"_johab, 15);
    ExpectedPage expected;
    expected.put_ascii(0, 0, 'A', 15);
    expected.put_syllable(8, 0, code_of("가"), 15);
    expected.put_ascii(24, 0, 'B', 15);
    expect_page(expected);
}

TEST_F(TextTest, LineFeedReturnsToTheStartXEighteenRowsLower) {
    text_draw(40, 10, u8"가A\n말"_johab, 3);
    ExpectedPage expected;
    expected.put_syllable(40, 10, code_of("가"), 3);
    expected.put_ascii(56, 10, 'A', 3);
    expected.put_syllable(40, 28, code_of("말"), 3);
    expect_page(expected);
}

TEST_F(TextTest, ControlBytesAndSpaceAdvanceEightAndDrawNothing) {
    std::string s = "A";
    for (char c = 1; c <= 0x20; ++c) {
        if (c != '\n') {
            s += c;
        }
    }
    s += "B";
    text_draw(0, 0, s.c_str(), 9);
    ExpectedPage expected;
    expected.put_ascii(0, 0, 'A', 9);
    expected.put_ascii(8 + 31 * 8, 0, 'B', 9);
    expect_page(expected);
}

TEST_F(TextTest, GlyphsAreTransparent) {
    gfx_fill_box(0, 0, 15, 15, 3);
    text_draw(0, 0, u8"가"_johab, 15);
    const ScreenPage page = gfx_page_address(0);
    int written = 0;
    int kept = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t p = page[static_cast<std::size_t>(y * 320 + x)];
            written += p == 15;
            kept += p == 3;
        }
    }
    EXPECT_GT(written, 0);
    EXPECT_EQ(written + kept, 256);
}

// Which glyphs make up a syllable, by the shape of its vowel and whether it has a final.
struct ChoiceCase {
    const char* syllable;
    int initial_set;  // -1: no initial glyph
    int initial_glyph;
    int vowel_set;  // -1: no vowel glyph
    int vowel_glyph;
    int final_slot;  // -1: no final glyph
};

const Glyph16* initial_of(int set, int glyph) { return set < 0 ? nullptr : &FONT_INITIAL[set][glyph]; }
const Glyph16* vowel_of(int set, int glyph) { return set < 0 ? nullptr : &FONT_MEDIAL[set][glyph]; }
const Glyph16* final_of(int slot) { return slot < 0 ? nullptr : &FONT_FINAL[slot]; }

TEST(Composition, JamoComeFromTheSetsTheirNeighboursCallFor) {
    const std::vector<ChoiceCase> cases = {
        {"가", 0, 0, 0, 0, -1},                             // vertical vowel, no final
        {"각", 3, 0, 1, 0, 0},                              // vertical vowel and final: the squeezed sets
        {"고", 1, 0, 0, 8, -1},                             // horizontal vowel
        {"곡", 4, 0, 1, 8, 0},    {"과", 2, 0, 0, 9, -1},   // compound vowel
        {"곽", 5, 0, 1, 9, 0},    {"흙", 4, 18, 1, 18, 8},  // ㅡ with the cluster ㄺ
        {"의", 2, 11, 0, 19, -1},                           // ㅢ is compound
        {"잉", 3, 11, 1, 20, 21},                           // ㅣ is vertical; final ㅇ sits past the blank slot 16
        {"밟", 3, 7, 1, 0, 10},   {"ㄱ", 0, 0, -1, 0, -1},  // a lone consonant: initial only, class 0
        {"ㅘ", -1, 0, 0, 9, -1},                            // a lone vowel
        {"ㄳ", -1, 0, -1, 0, 2},                            // a lone cluster: final only
    };
    for (const ChoiceCase& c : cases) {
        const JamoChoice choice = text_locate_jamo(code_of(c.syllable));
        EXPECT_EQ(choice.initial, initial_of(c.initial_set, c.initial_glyph)) << c.syllable;
        EXPECT_EQ(choice.medial, vowel_of(c.vowel_set, c.vowel_glyph)) << c.syllable;
        EXPECT_EQ(choice.final, final_of(c.final_slot)) << c.syllable;
    }
}

TEST(Composition, CodesWithoutAVowelOrWithGapsInTheVowelTable) {
    // ㄱ with no vowel but a final ㄴ: the initial takes the squeezed vertical set.
    const JamoChoice no_vowel = text_locate_jamo(0x8000 | 2 << 10 | 2 << 5 | 5);
    EXPECT_EQ(no_vowel.initial, &FONT_INITIAL[3][0]);
    EXPECT_EQ(no_vowel.medial, nullptr);
    EXPECT_EQ(no_vowel.final, &FONT_FINAL[3]);
    // The medial values that are no vowel draw the ㅏ glyph with class 0, as their table rows say.
    for (const unsigned medial : {8u, 9u, 16u, 17u, 24u, 25u}) {
        const JamoChoice choice = text_locate_jamo(static_cast<JohabCode>(0x8000 | 2 << 10 | medial << 5 | 1));
        EXPECT_EQ(choice.initial, &FONT_INITIAL[0][0]) << medial;
        EXPECT_EQ(choice.medial, &FONT_MEDIAL[0][0]) << medial;
    }
    // Final 18 is no consonant: its slot exists and is blank.
    EXPECT_EQ(text_locate_jamo(0x8000 | 2 << 10 | 3 << 5 | 18).final, &FONT_FINAL[16]);
}

TEST(Composition, CodesOutsideTheTablesChooseNothing) {
    const std::vector<JohabCode> uncovered = {
        0x8000 | 0 << 10 | 3 << 5 | 1,   // initial 0
        0x8000 | 21 << 10 | 3 << 5 | 1,  // initial 21..31: the symbol and Hanja rows
        0x8000 | 31 << 10 | 3 << 5 | 1,
        0x8000 | 2 << 10 | 0 << 5 | 1,  // medial 0, 1, 30, 31
        0x8000 | 2 << 10 | 1 << 5 | 1,  0x8000 | 2 << 10 | 30 << 5 | 1, 0x8000 | 2 << 10 | 31 << 5 | 1,
        0x8000 | 2 << 10 | 3 << 5 | 0,  // final 0, 30, 31
        0x8000 | 2 << 10 | 3 << 5 | 30, 0x8000 | 2 << 10 | 3 << 5 | 31,
    };
    for (const JohabCode code : uncovered) {
        const JamoChoice choice = text_locate_jamo(code);
        EXPECT_EQ(choice.initial, nullptr) << std::hex << code;
        EXPECT_EQ(choice.medial, nullptr) << std::hex << code;
        EXPECT_EQ(choice.final, nullptr) << std::hex << code;
    }
}

TEST_F(TextTest, UncoveredCodesDrawNothingButAdvance) {
    // D9A1h is a symbol (initial field 22); 8061h has initial 0.
    const char s[] = {'\xD9', '\xA1', '\x80', '\x61', 'A', 0};
    text_draw(0, 0, s, 15);
    ExpectedPage expected;
    expected.put_ascii(32, 0, 'A', 15);
    expect_page(expected);
}

TEST_F(TextTest, LeadByteBeforeTheTerminatorEndsTheString) {
    // Past the terminator lies what would make 가; it must not be read.
    const char s[] = {'A', '\x88', 0, '\x61', 0};
    text_draw(0, 0, s, 15);
    ExpectedPage expected;
    expected.put_ascii(0, 0, 'A', 15);
    expect_page(expected);
}

TEST_F(TextTest, GradientRaisesTheColourByOneEachRowAndWraps) {
    Glyph8 bar{};
    bar.fill(0xFF);
    text_blit_8x16_gradient(0, 0, bar, 250);
    const ScreenPage page = gfx_page_address(0);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(page[static_cast<std::size_t>(r * 320 + 3)], (250 + r) % 256) << "row " << r;
    }
    gfx_clear(BACKGROUND);
    text_draw_gradient(10, 20, u8"H밟"_johab, 250);
    ExpectedPage expected;
    expected.put_ascii(10, 20, 'H', 250, 1);
    expected.put_syllable(18, 20, code_of("밟"), 250, 1);
    expect_page(expected);
}

TEST_F(TextTest, ShadowGoesFirstSoTheMainCopyShowsWhereTheyOverlap) {
    text_shadow_colour = 4;
    text_draw_shadowed(50, 60, u8"네M"_johab, 14, 1);
    ExpectedPage expected;
    expected.put_syllable(51, 61, code_of("네"), 4);
    expected.put_syllable(50, 60, code_of("네"), 14);
    expected.put_ascii(67, 61, 'M', 4);
    expected.put_ascii(66, 60, 'M', 14);
    expect_page(expected);
}

TEST_F(TextTest, TextCrossingThePageEdgeWritesOnlyInsideThePage) {
    gfx_clear(BACKGROUND);
    text_draw(310, 190, u8"뷁A"_johab, 15);
    text_draw(-9, -5, u8"뷁"_johab, 15);
    ExpectedPage expected;
    expected.put_syllable(310, 190, code_of("뷁"), 15);
    expected.put_syllable(-9, -5, code_of("뷁"), 15);
    expect_page(expected);
    // Nothing wrapped round to the left edge of the rows below.
    const ScreenPage page = gfx_page_address(0);
    for (int y = 191; y < 200; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(page[static_cast<std::size_t>(y * 320 + x)], BACKGROUND);
        }
    }
}

TEST_F(TextTest, FarOffPositionsDrawNothing) {
    text_draw(32000, 100, u8"가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가가"_johab, 15);
    text_draw(0, -32768, u8"가"_johab, 15);
    text_draw(0, 32767, u8"가"_johab, 15);
    expect_page(ExpectedPage{});
}

TEST_F(TextTest, DrawingGoesToTheCurrentPage) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    gfx_fill_box(0, 0, 319, 199, BACKGROUND);
    gfx_current_page = 1;
    gfx_clear(BACKGROUND);
    text_draw(0, 0, u8"가"_johab, 15);
    gfx_current_page = 0;
    expect_page(ExpectedPage{});
    gfx_copy_page(1, 0);
    ExpectedPage expected;
    expected.put_syllable(0, 0, code_of("가"), 15);
    expect_page(expected);
}

TEST_F(TextTest, DelayWaitsOnceAfterEveryCharacter) {
    text_char_delay_ms = 50;
    const std::uint64_t start = pc_clock_now_us();
    text_draw_gradient(20, 10, u8".도.움.말."_johab, 84);  // seven characters
    const std::uint64_t heading = pc_clock_now_us() - start;
    text_draw_shadowed(0, 100, u8"a \n가"_johab, 15, 1);  // four: a space and a line feed count
    const std::uint64_t both = pc_clock_now_us() - start;
    EXPECT_EQ(heading, 7 * 50'000u);
    EXPECT_EQ(both, 11 * 50'000u);
    text_init();
    const std::uint64_t before = pc_clock_now_us();
    text_draw(0, 0, u8"가나다"_johab, 15);
    EXPECT_EQ(pc_clock_now_us(), before);
}

}  // namespace
