/*
 * Checks that image blocks land on a page, and are read back from it, with exactly the right
 * pixels, above all at the edges. The put tests draw a block of known pixels and compare the page
 * with the expected rectangle, so a stray pixel fails as surely as a missing one. The get tests
 * save a rectangle as a block, a four-byte header of width and height and then the pixels row by
 * row, and compare it with the page. These calls read the globals gfx_clip, gfx_transparent and
 * gfx_current_page, which have to be set before the call that depends on them.
 */
#include <array>

#include "gfx/image_block.h"
#include "gfx_fixture.h"

namespace {

// A w x h block whose pixels are 1.. in reading order (never 0 or 255, the transparent colours used here).
ImageBlock numbered_block(std::uint16_t w, std::uint16_t h) {
    ImageBlock block{w, h};
    const auto pixels = block.pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The value wraps after 250: in a 16 x 16 block pixel 249 is 250 and pixel 250 is 1 again.
        pixels[i] = static_cast<std::uint8_t>(1 + i % 250);
    }
    return block;
}

// Rows follow each other without padding, so column 4 of row 6 in a block 5 wide is index 6 * 5 +
// 4 = 34. The range is not checked; column and row must lie inside the block.
std::uint8_t block_pixel(const ImageBlock& block, int column, int row) {
    return block.view().pixels()[static_cast<std::size_t>(row * block.width() + column)];
}

// After a put of `block` at (x, y) on a page of 0s: exactly the block pixels of `drawn` (block coordinates)
// are on the page, each at (x + column, y + row).
void expect_drawn(const ImageBlock& block, int x, int y, Rect drawn) {
    std::vector<Rect> on_page;
    // A failed ASSERT leaves this helper but not the test that called it, so after a wrong pixel
    // the page comparison below is skipped and the caller goes on.
    for (int row = drawn.y1; row <= drawn.y2; ++row) {
        for (int column = drawn.x1; column <= drawn.x2; ++column) {
            ASSERT_EQ(pixel(0, x + column, y + row), block_pixel(block, column, row)) << column << "," << row;
        }
    }
    // Catches pixels outside `drawn`. The block must hold no zeros, since a drawn 0 looks like an
    // untouched page.
    EXPECT_EQ(pixels_not(0, 0), pixels_in({{x + drawn.x1, y + drawn.y1, x + drawn.x2, y + drawn.y2}}));
}

using Put = void (*)(std::int16_t, std::int16_t, ImageBlockView);

// The position is kept as int for the sums in expect_drawn and narrowed to 16 bits at the call.
struct PutCase {
    const char* name;
    Put put;
    ClipWindow clip;
    int x, y;
    Rect drawn;  // block columns and rows that land on the page
};

class PutTest : public GfxTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(PutTest, DrawsTheClippedPart) {
    const PutCase& c = GetParam();
    gfx_clip = c.clip;
    const ImageBlock block = numbered_block(16, 16);
    c.put(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), block);
    expect_drawn(block, c.x, c.y, c.drawn);
}

// Window edges are inclusive: 319 and 199 are the last column and row of the page, and WINDOW is
// 51 pixels wide and high.
constexpr ClipWindow SCREEN{0, 0, 319, 199};
constexpr ClipWindow WINDOW{50, 50, 100, 100};
constexpr ClipWindow BEYOND{-20, -20, 400, 300};

// At (40, 95) in WINDOW, column 10 lands on 50 and row 5 on 100, so the masked put keeps columns
// 10..15 and rows 0..5. The rows variant cuts by the window's top and bottom alone and keeps
// columns 0..15; the columns variant cuts by left and right alone and keeps rows 0..15. Both still
// stop at the page edges. The opaque put disregards the window: at (10, 10) it draws the whole
// block, while at (310, -4) the page cuts it to columns 0..9 and rows 4..15.
INSTANTIATE_TEST_SUITE_P(
    Puts, PutTest,
    ::testing::Values(PutCase{"masked_top_left", gfx_put_masked, SCREEN, -5, -3, {5, 3, 15, 15}},
                      PutCase{"masked_bottom_right", gfx_put_masked, SCREEN, 315, 195, {0, 0, 4, 4}},
                      PutCase{"masked_inside", gfx_put_masked, SCREEN, 100, 60, {0, 0, 15, 15}},
                      PutCase{"masked_window", gfx_put_masked, WINDOW, 40, 95, {10, 0, 15, 5}},
                      PutCase{"masked_rows_window", gfx_put_masked_rows, WINDOW, 40, 95, {0, 0, 15, 5}},
                      PutCase{"masked_columns_window", gfx_put_masked_columns, WINDOW, 40, 95, {10, 0, 15, 15}},
                      // A window beyond the page still draws on the page only.
                      PutCase{"masked_window_beyond_the_page", gfx_put_masked, BEYOND, -5, 190, {5, 0, 15, 9}},
                      PutCase{"masked_rows_off_the_left", gfx_put_masked_rows, SCREEN, -5, 10, {5, 0, 15, 15}},
                      PutCase{"masked_columns_off_the_bottom", gfx_put_masked_columns, SCREEN, 10, 190, {0, 0, 15, 9}},
                      PutCase{"opaque_inside", gfx_put_block, WINDOW, 10, 10, {0, 0, 15, 15}},
                      PutCase{"opaque_off_the_corner", gfx_put_block, SCREEN, 310, -4, {0, 4, 9, 15}}),
    CaseName{});

TEST_F(GfxTest, MaskedPutsOutsideTheWindowDrawNothing) {
    const ImageBlock block = numbered_block(16, 16);
    gfx_clip = WINDOW;
    // Each position misses on a different side: 101 is one past the inclusive edge at 100, and a
    // 16-pixel block at 20 ends at 35, short of 50.
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{101, 60}, {60, 101}, {20, 60}, {60, 20}}}) {
        gfx_put_masked(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), block);
    }
    gfx_put_masked_rows(60, 101, block);
    gfx_put_masked_columns(101, 60, block);
    EXPECT_TRUE(pixels_not(0, 0).empty());
}

TEST_F(GfxTest, GetThenPutRestoresThePage) {
    fill_pattern(0);
    // A copy, because pc_video_frame gives the live page, which is overwritten below.
    const std::vector<std::uint8_t> before(pc_video_frame().begin(), pc_video_frame().end());
    const ImageBlock block = gfx_get_block(9, 59, 13, 65);
    EXPECT_EQ(block.width(), 5);
    EXPECT_EQ(block.height(), 7);
    // Four header bytes and 5 * 7 pixels. Both corners belong to the rectangle, so the width is 13
    // - 9 + 1.
    EXPECT_EQ(block.bytes().size(), 39u);
    EXPECT_EQ(block_pixel(block, 4, 6), pixel(0, 13, 65));
    // Without this overwrite the put could do nothing and the test would still pass.
    gfx_fill_box(9, 59, 13, 65, 3);
    gfx_put_block(9, 59, block);
    EXPECT_TRUE(std::ranges::equal(before, pc_video_frame()));
}

TEST_F(GfxTest, WholePageGetIsSixtyFourThousandAndFourBytes) {
    fill_pattern(0);
    const ImageBlock block = gfx_get_block(0, 0, 319, 199);
    EXPECT_EQ(block.bytes().size(), 64'004u);
    gfx_clear(0);
    gfx_put_block(0, 0, block);
    EXPECT_TRUE(std::ranges::equal(block.view().pixels(), pc_video_frame()));
}

TEST_F(GfxTest, GetsReadTheCurrentPage) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    // Has to follow gfx_alloc_pages, which makes page 0 current when it succeeds.
    gfx_current_page = 1;
    gfx_clear(42);
    const ImageBlock block = gfx_get_block(0, 0, 3, 3);
    EXPECT_EQ(block_pixel(block, 2, 2), 42);
}

TEST_F(GfxTest, UnclippedGetOffThePageIsEmpty) {
    fill_pattern(0);
    // The unclipped get does not trim: a single edge off the page, here column 330 or -1, empties
    // the block.
    EXPECT_TRUE(gfx_get_block(310, 190, 330, 199).empty());
    EXPECT_TRUE(gfx_get_block(-1, 0, 5, 5).empty());
    std::array<std::uint8_t, 64> buffer;
    // The fill tells written zeros from bytes that were left alone; index 4 is where the first
    // pixel would go.
    buffer.fill(0xAA);
    gfx_get_block_into(0, 195, 3, 205, buffer);
    EXPECT_EQ(ImageBlockView{buffer}.width(), 0);
    EXPECT_EQ(ImageBlockView{buffer}.height(), 0);
    EXPECT_EQ(buffer[4], 0xAA);
}

TEST_F(GfxTest, ClippedGetIntoAtTheBottomRightCorner) {
    fill_pattern(0);
    // Room for the uncut 16 x 16 rectangle and its header. Columns 310..319 and rows 195..199
    // remain, a block of 10 x 5.
    std::array<std::uint8_t, 260> buffer{};
    gfx_get_block_clipped_into(310, 195, 325, 210, buffer);
    const ImageBlockView block{buffer};
    ASSERT_EQ(block.width(), 10);
    ASSERT_EQ(block.height(), 5);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            EXPECT_EQ(block.pixels()[static_cast<std::size_t>(row * 10 + column)], pixel(0, 310 + column, 195 + row));
        }
    }
    // The opaque put at the same corner restores exactly the saved pixels.
    gfx_clear(255);
    gfx_put_block(310, 195, block);
    EXPECT_EQ(pixels_not(0, 255), pixels_in({{310, 195, 319, 199}}));
    EXPECT_EQ(pixel(0, 319, 199), block.pixels()[49]);
}

struct EmptyGetCase {
    const char* name;
    Rect rect;
    std::uint16_t width;  // written
    bool height_written;  // 0 when written
};

class EmptyClippedGetTest : public GfxTest, public ::testing::WithParamInterface<EmptyGetCase> {};

TEST_P(EmptyClippedGetTest, WritesOnlyWhatTheEmptyBlockNeeds) {
    const EmptyGetCase& c = GetParam();
    gfx_clip = WINDOW;
    std::array<std::uint8_t, 260> buffer;
    buffer.fill(0xAA);
    gfx_get_block_clipped_into(static_cast<std::int16_t>(c.rect.x1), static_cast<std::int16_t>(c.rect.y1),
                               static_cast<std::int16_t>(c.rect.x2), static_cast<std::int16_t>(c.rect.y2), buffer);
    EXPECT_EQ(ImageBlockView{buffer}.width(), c.width);
    // Width and height are 16-bit numbers, low byte first, at bytes 0 and 2. Both height bytes are
    // checked, so a half-written height shows.
    EXPECT_EQ(buffer[2], c.height_written ? 0 : 0xAA);
    EXPECT_EQ(buffer[3], c.height_written ? 0 : 0xAA);
    EXPECT_EQ(buffer[4], 0xAA);

    const ImageBlock block =
        gfx_get_block_clipped(static_cast<std::int16_t>(c.rect.x1), static_cast<std::int16_t>(c.rect.y1),
                              static_cast<std::int16_t>(c.rect.x2), static_cast<std::int16_t>(c.rect.y2));
    EXPECT_EQ(block.bytes().size(), 4u);
    EXPECT_TRUE(block.empty());
}

// A miss to the left or right writes width 0 and leaves the height bytes alone. A miss above or
// below writes the width first, 69 - 60 + 1 = 10, and then height 0. After such a get the height
// bytes mean nothing if the width is 0.
INSTANTIATE_TEST_SUITE_P(EmptyGets, EmptyClippedGetTest,
                         ::testing::Values(EmptyGetCase{"right_of_the_window", {101, 60, 110, 70}, 0, false},
                                           EmptyGetCase{"left_of_the_window", {30, 60, 49, 70}, 0, false},
                                           EmptyGetCase{"below_the_window", {60, 101, 69, 110}, 10, true},
                                           EmptyGetCase{"above_the_window", {60, 30, 69, 49}, 10, true}),
                         CaseName{});

TEST_F(GfxTest, ClippedGetCutsToTheWindow) {
    fill_pattern(0);
    gfx_clip = WINDOW;
    const ImageBlock block = gfx_get_block_clipped(40, 45, 60, 55);
    ASSERT_EQ(block.width(), 11);
    ASSERT_EQ(block.height(), 6);
    EXPECT_EQ(block_pixel(block, 0, 0), pixel(0, 50, 50));
    EXPECT_EQ(block_pixel(block, 10, 5), pixel(0, 60, 55));
}

TEST_F(GfxTest, GetIntoATooSmallBufferGivesAnEmptyBlock) {
    std::array<std::uint8_t, 20> buffer;
    buffer.fill(0xAA);
    gfx_get_block_into(0, 0, 15, 15, buffer);
    EXPECT_TRUE(ImageBlockView{buffer}.empty());
    EXPECT_EQ(buffer[4], 0xAA);
    // Three bytes cannot hold even the header, so the byte at index 4, outside the span, must stay
    // as it was.
    gfx_get_block_clipped_into(0, 0, 15, 15, std::span<std::uint8_t>{buffer}.first(3));
    EXPECT_EQ(buffer[4], 0xAA);
}

TEST_F(GfxTest, MaskedPutSkipsTheTransparentColour) {
    ImageBlock zeros{4, 4};
    gfx_clear(7);
    gfx_transparent = 0;
    gfx_put_masked(10, 10, zeros);
    EXPECT_TRUE(pixels_not(0, 7).empty());
    // With 255 transparent the same zeros are ordinary pixels, which shows that the first put
    // skipped them for their colour.
    gfx_transparent = 255;
    gfx_put_masked(10, 10, zeros);
    EXPECT_EQ(pixels_not(0, 7), pixels_in({{10, 10, 13, 13}}));
}

TEST_F(GfxTest, ChangingTheTransparentColourChangesWhatTheNextPutSkips) {
    ImageBlock block{2, 1};
    block.pixels()[0] = 1;
    block.pixels()[1] = 2;
    gfx_transparent = 1;
    gfx_put_masked(0, 0, block);
    // The block does not change between the puts, so the skipped colour must be looked up at each
    // put.
    gfx_transparent = 2;
    gfx_put_masked(0, 1, block);
    EXPECT_EQ(pixel(0, 0, 0), 0);
    EXPECT_EQ(pixel(0, 1, 0), 2);
    EXPECT_EQ(pixel(0, 0, 1), 1);
    EXPECT_EQ(pixel(0, 1, 1), 0);
}

TEST_F(GfxTest, EmptyAndMalformedBlocksDrawNothing) {
    // Width 0 with a height, height 0 with a width, and a header that claims more pixels than there are.
    const std::array<std::uint8_t, 8> width_zero{0, 0, 5, 0, 9, 9, 9, 9};
    const std::array<std::uint8_t, 8> height_zero{4, 0, 0, 0, 9, 9, 9, 9};
    // Claims 16 * 16 = 256 pixels, but four bytes follow the header.
    const std::array<std::uint8_t, 8> too_short{16, 0, 16, 0, 9, 9, 9, 9};
    for (const auto& bytes : {width_zero, height_zero, too_short}) {
        gfx_put_block(0, 0, ImageBlockView{bytes});
        gfx_put_masked(0, 0, ImageBlockView{bytes});
        gfx_put_masked_rows(0, 0, ImageBlockView{bytes});
        gfx_put_masked_columns(0, 0, ImageBlockView{bytes});
    }
    gfx_put_block(0, 0, ImageBlock{});
    gfx_put_block(0, 0, ImageBlockView{std::span<const std::uint8_t>{too_short}.first(1)});
    EXPECT_TRUE(pixels_not(0, 0).empty());
}

}  // namespace
