// The play screen in the built zeplo.gpg carries what start-up cuts from it, where it cuts it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/layout.h"
#include "gfx/image_block.h"
#include "gfx/picture.h"
#include "gfx/screen.h"

namespace {

// Each test starts with the picture freshly loaded, and the blocks it compares are cut from the
// screen that load left behind.
class PlayScreenPicture : public ::testing::Test {
protected:
    void SetUp() override {
        gfx_init();
        const std::string file = std::string(ZEPLO_TEST_DATA_DIR) + "/zeplo.gpg";
        // A fatal failure here makes gtest skip the test body, so no test cuts blocks from a
        // screen that was not loaded.
        ASSERT_EQ(gfx_read_picture_info(file, info), PIC_OK);
        ASSERT_EQ(gfx_load_picture(file, 1), PIC_OK);
    }
    static ImageBlock cut(const ScreenRect& r) { return gfx_get_block(r.x1, r.y1, r.x2, r.y2); }
    // Copies the pixels, so the result outlives a temporary block such as the one cut() returns,
    // and == compares contents.
    static std::vector<std::uint8_t> pixels(const ImageBlock& b) {
        const auto p = b.view().pixels();
        return {p.begin(), p.end()};
    }
    PictureFileInfo info;
};

// The outer ring of a cell sprite: the grid lines it shares with its neighbours.
std::vector<std::uint8_t> ring(const ImageBlock& cell) {
    const auto p = cell.view().pixels();
    std::vector<std::uint8_t> out;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            if (x == 0 || y == 0 || x == cell.width() - 1 || y == cell.height() - 1) {
                // Pixels lie row by row. A cell of 17 by 15 gives 2 * 17 + 2 * 13 = 60 ring pixels
                // out of 255.
                out.push_back(p[static_cast<std::size_t>(y * cell.width() + x)]);
            }
        }
    }
    return out;
}

}  // namespace

TEST_F(PlayScreenPicture, HoldsTheThreePicturesTheGameShows) {
    // Must be fatal: the loop below indexes the first three entries.
    ASSERT_GE(info.count, 3);
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(info.pictures[static_cast<std::size_t>(n)].complete) << n;
}

TEST_F(PlayScreenPicture, TheBoardIsPlainCellsAndTheThreeLooksFitItsGrid) {
    const ImageBlock plain = cut(CELL_SPRITE_RECTS[2]);
    for (int c = 0; c < 11; ++c) {
        for (int r = 0; r < 11; ++r) {
            const auto x = static_cast<std::int16_t>(BOARD_X + CELL_PITCH_X * c);
            const auto y = static_cast<std::int16_t>(BOARD_Y + CELL_PITCH_Y * r);
            // Both corners are inclusive, so + 16 and + 14 cut 17 by 15 pixels.
            EXPECT_EQ(pixels(gfx_get_block(x, y, static_cast<std::int16_t>(x + 16), static_cast<std::int16_t>(y + 14))),
                      pixels(plain))
                << c << "," << r;
        }
    }
    const ImageBlock filled = cut(CELL_SPRITE_RECTS[0]);
    const ImageBlock marked = cut(CELL_SPRITE_RECTS[1]);
    // With equal rings, drawing one look over another leaves the grid lines as they were; the
    // looks may differ only inside.
    EXPECT_EQ(ring(filled), ring(plain));
    EXPECT_EQ(ring(marked), ring(plain));
    EXPECT_NE(pixels(filled), pixels(plain));
    EXPECT_NE(pixels(marked), pixels(plain));
    EXPECT_NE(pixels(marked), pixels(filled));
}

TEST_F(PlayScreenPicture, DigitsAreDistinctInkOnBlackWithAFreeBottomRow) {
    std::set<std::vector<std::uint8_t>> seen;
    for (int i = 0; i < DIGIT_COUNT; ++i) {
        const auto x = static_cast<std::int16_t>(DIGIT_X + DIGIT_W * i);
        const std::vector<std::uint8_t> p =
            pixels(gfx_get_block(x, DIGIT_Y, static_cast<std::int16_t>(x + 4), DIGIT_Y + 6));
        ASSERT_EQ(p.size(), 35u);
        int ink = 0;
        // The first 30 pixels are the top six rows of five. Colours 0 and 224 do not count as ink.
        for (std::size_t k = 0; k < 30; ++k) ink += p[k] != 0 && p[k] != 224;
        EXPECT_GE(ink, 6) << i;
        for (std::size_t k = 30; k < 35; ++k) EXPECT_EQ(p[k], 0) << i;  // stacked 7 apart, they keep a gap
        // insert() reports false for a glyph already in the set, so two equal digits fail at the
        // later one.
        EXPECT_TRUE(seen.insert(p).second) << i;
    }
}

TEST_F(PlayScreenPicture, TheCursorHasItsTipAtTheTopLeftAndATransparentRest) {
    const std::vector<std::uint8_t> p = pixels(cut(CURSOR_RECT));
    ASSERT_EQ(p.size(), 100u);
    EXPECT_NE(p[0], 0);  // the hot spot is the block's corner
    EXPECT_EQ(p[9], 0);  // the top-right corner shows through
    EXPECT_EQ(p[99], 0);
    int drawn = 0;
    for (std::uint8_t v : p) drawn += v != 0;
    // Loose bounds: 21 to 69 of the 100 pixels may be drawn, which rules out an empty or a solid
    // block.
    EXPECT_GT(drawn, 20);
    EXPECT_LT(drawn, 70);
}
