// The font tables: every glyph keeps its strokes inside the part of the cell where its jamo belongs, so the
// layers of a syllable meet as designed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text/font.h"

namespace {

struct Box {
    int top, bottom, left, right;  // inclusive rows and columns of the cell
};

bool pixel(const Glyph16& g, int row, int col) {
    return g[static_cast<std::size_t>(row * 2 + col / 8)] & (0x80 >> (col % 8));
}
bool pixel(const Glyph8& g, int row, int col) { return g[static_cast<std::size_t>(row)] & (0x80 >> col); }

// Names the first set pixel outside the box, or "" when there is none; "empty" when the glyph has no pixel.
template <typename G>
std::string outside(const G& glyph, Box box, int width) {
    int count = 0;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < width; ++col) {
            if (!pixel(glyph, row, col)) {
                continue;
            }
            ++count;
            if (row < box.top || row > box.bottom || col < box.left || col > box.right) {
                return "pixel (" + std::to_string(col) + ", " + std::to_string(row) + ")";
            }
        }
    }
    return count == 0 ? "empty" : "";
}

constexpr std::array<Box, 6> INITIAL_BOX = {
    {{1, 12, 0, 8}, {2, 8, 2, 13}, {1, 8, 0, 9}, {1, 7, 0, 9}, {1, 6, 2, 13}, {1, 5, 0, 8}}};
// Vowel index in Johab order: 0..7 and 20 vertical, 8, 12, 13, 17, 18 horizontal, the rest compound.
enum class Shape { vertical, horizontal, compound };
constexpr std::array<Shape, 21> VOWEL_SHAPE = {
    Shape::vertical,   Shape::vertical,   Shape::vertical,   Shape::vertical, Shape::vertical, Shape::vertical,
    Shape::vertical,   Shape::vertical,   Shape::horizontal, Shape::compound, Shape::compound, Shape::compound,
    Shape::horizontal, Shape::horizontal, Shape::compound,   Shape::compound, Shape::compound, Shape::horizontal,
    Shape::horizontal, Shape::compound,   Shape::vertical};
constexpr std::array<Box, 2> VERTICAL_BOX = {{{1, 13, 8, 15}, {1, 7, 8, 15}}};
constexpr std::array<Box, 2> HORIZONTAL_BOX = {{{9, 13, 1, 14}, {5, 9, 1, 14}}};

Box vowel_box(int set, Shape shape) {
    const Box v = VERTICAL_BOX[static_cast<std::size_t>(set)];
    const Box h = HORIZONTAL_BOX[static_cast<std::size_t>(set)];
    switch (shape) {
    case Shape::vertical: return v;
    case Shape::horizontal: return h;
    case Shape::compound: break;
    }
    return {std::min(v.top, h.top), std::max(v.bottom, h.bottom), std::min(v.left, h.left), std::max(v.right, h.right)};
}

// The consonants of three strokes over each other (ㄹ ㅊ ㅌ ㅎ) need five rows; in the sets squeezed above a
// horizontal vowel and a final they start at row 0, so that a clear row stays between them and the vowel.
constexpr std::array<std::size_t, 4> FIVE_ROW_INITIALS = {5, 14, 16, 18};

TEST(Font, InitialsStayInTheirPlace) {
    for (std::size_t set = 0; set < FONT_INITIAL.size(); ++set) {
        for (std::size_t i = 0; i < FONT_INITIAL[set].size(); ++i) {
            Box box = INITIAL_BOX[set];
            if (set >= 4 &&
                std::find(FIVE_ROW_INITIALS.begin(), FIVE_ROW_INITIALS.end(), i) != FIVE_ROW_INITIALS.end()) {
                box = {0, 4, box.left, box.right};
            }
            EXPECT_EQ(outside(FONT_INITIAL[set][i], box, 16), "") << "set " << set << " glyph " << i;
        }
    }
}

// Above a horizontal vowel with a final, every initial ends at row 4: the vowel's strokes begin at row 6.
TEST(Font, SqueezedInitialsLeaveARowAboveTheVowel) {
    for (const std::size_t set : {4u, 5u}) {
        for (std::size_t i = 0; i < FONT_INITIAL[set].size(); ++i) {
            EXPECT_EQ(outside(FONT_INITIAL[set][i], {0, 4, 0, 15}, 16), "") << "set " << set << " glyph " << i;
        }
    }
    for (const std::size_t vowel : {8u, 12u, 13u, 17u, 18u}) {
        EXPECT_EQ(outside(FONT_MEDIAL[1][vowel], {6, 7, 0, 15}, 16), "") << "vowel " << vowel;
    }
}

TEST(Font, VowelsStayInTheirPlace) {
    for (int set = 0; set < 2; ++set) {
        for (std::size_t i = 0; i < VOWEL_SHAPE.size(); ++i) {
            EXPECT_EQ(outside(FONT_MEDIAL[static_cast<std::size_t>(set)][i], vowel_box(set, VOWEL_SHAPE[i]), 16), "")
                << "set " << set << " glyph " << i;
        }
    }
}

TEST(Font, FinalsStayInTheLowerRowsAndTheSpareSlotIsBlank) {
    for (std::size_t slot = 0; slot < FONT_FINAL.size(); ++slot) {
        EXPECT_EQ(outside(FONT_FINAL[slot], {8, 13, 1, 14}, 16), slot == 16 ? "empty" : "") << "slot " << slot;
    }
}

TEST(Font, AsciiStaysInItsRows) {
    for (std::size_t i = 0; i < FONT_ASCII.size(); ++i) {
        EXPECT_EQ(outside(FONT_ASCII[i], {1, 14, 0, 7}, 8), "") << "character " << std::hex << i + 0x21;
    }
}

}  // namespace
