// The font tables: every glyph keeps its strokes inside the part of the cell where its jamo belongs, so the
// layers of a syllable meet as designed.
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "text/font.h"

namespace {

struct Box {
    int top, bottom, left, right;  // inclusive rows and columns of the cell
};

bool pixel(const Glyph16& g, int row, int col) { return g[static_cast<std::size_t>(row * 2 + col / 8)] & (0x80 >> (col % 8)); }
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

constexpr std::array<Box, 6> INITIAL_BOX = {{{1, 12, 0, 8}, {2, 8, 2, 13}, {1, 8, 0, 9}, {1, 7, 0, 9}, {1, 6, 2, 13}, {1, 5, 0, 8}}};
// Vowel index in Johab order: 0..7 and 20 vertical, 8, 12, 13, 17, 18 horizontal, the rest compound.
enum class Shape { vertical, horizontal, compound };
constexpr std::array<Shape, 21> VOWEL_SHAPE = {
    Shape::vertical, Shape::vertical, Shape::vertical, Shape::vertical, Shape::vertical, Shape::vertical,
    Shape::vertical, Shape::vertical, Shape::horizontal, Shape::compound, Shape::compound, Shape::compound,
    Shape::horizontal, Shape::horizontal, Shape::compound, Shape::compound, Shape::compound, Shape::horizontal,
    Shape::horizontal, Shape::compound, Shape::vertical};
constexpr std::array<Box, 2> VERTICAL_BOX = {{{1, 13, 8, 15}, {1, 7, 8, 15}}};
constexpr std::array<Box, 2> HORIZONTAL_BOX = {{{9, 13, 1, 14}, {5, 9, 1, 14}}};

Box vowel_box(int set, Shape shape) {
    const Box v = VERTICAL_BOX[static_cast<std::size_t>(set)];
    const Box h = HORIZONTAL_BOX[static_cast<std::size_t>(set)];
    switch (shape) {
    case Shape::vertical:
        return v;
    case Shape::horizontal:
        return h;
    case Shape::compound:
        break;
    }
    return {std::min(v.top, h.top), std::max(v.bottom, h.bottom), std::min(v.left, h.left), std::max(v.right, h.right)};
}

TEST(Font, InitialsStayInTheirPlace) {
    for (std::size_t set = 0; set < FONT_INITIAL.size(); ++set) {
        for (std::size_t i = 0; i < FONT_INITIAL[set].size(); ++i) {
            EXPECT_EQ(outside(FONT_INITIAL[set][i], INITIAL_BOX[set], 16), "") << "set " << set << " glyph " << i;
        }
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
