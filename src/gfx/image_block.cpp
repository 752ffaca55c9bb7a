#include "gfx/image_block.h"

#include <algorithm>
#include <new>

#include "gfx/screen.h"

namespace {

// The part of a w x h rectangle placed at (x, y) that lies inside the edges: where it lands and which
// pixels of the rectangle it takes. Width or height 0 when nothing lies inside.
struct Region {
    int x = 0;  // first page column and row drawn or read
    int y = 0;
    int width = 0;  // columns and rows inside the edges
    int height = 0;
    int skip_left = 0;  // rectangle columns and rows cut off at the left and at the top
    int skip_top = 0;
};

struct Edges {
    int left;
    int top;
    int right;
    int bottom;
};

constexpr Edges PAGE_EDGES{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};

Edges on_page(Edges edges) {
    return Edges{std::max(edges.left, PAGE_EDGES.left), std::max(edges.top, PAGE_EDGES.top),
                 std::min(edges.right, PAGE_EDGES.right), std::min(edges.bottom, PAGE_EDGES.bottom)};
}

Region clip(int x, int y, int width, int height, Edges edges) {
    Region region;
    region.x = std::max(x, edges.left);
    region.y = std::max(y, edges.top);
    region.width = std::min(x + width - 1, edges.right) - region.x + 1;
    region.height = std::min(y + height - 1, edges.bottom) - region.y + 1;
    region.skip_left = region.x - x;
    region.skip_top = region.y - y;
    // Each count on its own: a rectangle below the window keeps its width and gets height 0.
    region.width = std::max(region.width, 0);
    region.height = std::max(region.height, 0);
    return region;
}

void write_word(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Copies a region of the page into the pixels of a block that is `stride` pixels wide.
void copy_from_page(ScreenPage page, const Region& region, std::span<std::uint8_t> pixels, int stride) {
    for (int row = 0; row < region.height; ++row) {
        const auto from = page.begin() + (region.y + row) * SCREEN_WIDTH + region.x;
        const auto to = pixels.begin() + (region.skip_top + row) * stride + region.skip_left;
        std::copy_n(from, region.width, to);
    }
}

// The size of a get of (x1, y1)..(x2, y2) that an unclipped get gives: the whole rectangle when it lies on
// the page, else an empty block.
Region unclipped_region(int x1, int y1, int x2, int y2) {
    const bool on_the_page = x1 <= x2 && y1 <= y2 && x1 >= 0 && y1 >= 0 && x2 < SCREEN_WIDTH && y2 < SCREEN_HEIGHT;
    return on_the_page ? Region{x1, y1, x2 - x1 + 1, y2 - y1 + 1, 0, 0} : Region{};
}

// The clipped get's rectangle: the part inside the clip window as it lies on the page.
Region clipped_region(int x1, int y1, int x2, int y2, ClipWindow window) {
    if (x1 > x2 || y1 > y2) {
        return Region{};
    }
    return clip(x1, y1, x2 - x1 + 1, y2 - y1 + 1, on_page(Edges{window.left, window.top, window.right, window.bottom}));
}

// Writes the block's header and pixels into a caller's buffer; too small a buffer gets an empty block.
void get_into(ScreenPage page, const Region& region, std::span<std::uint8_t> block) {
    if (block.size() < BLOCK_HEADER_BYTES) {
        return;
    }
    const auto width = static_cast<std::uint16_t>(region.width);
    const auto height = static_cast<std::uint16_t>(region.height);
    if (block.size() < gfx_block_bytes(width, height)) {
        write_word(block, 0, 0);
        write_word(block, 2, 0);
        return;
    }
    write_word(block, 0, width);
    // An empty clipped get leaves the height word as it was.
    if (width == 0) {
        return;
    }
    write_word(block, 2, height);
    copy_from_page(page, Region{region.x, region.y, region.width, region.height, 0, 0},
                   block.subspan(BLOCK_HEADER_BYTES), region.width);
}

ImageBlock get_block(ScreenPage page, const Region& region) {
    try {
        const auto width = static_cast<std::uint16_t>(region.width);
        ImageBlock block{width, static_cast<std::uint16_t>(width == 0 ? 0 : region.height)};
        copy_from_page(page, Region{region.x, region.y, region.width, region.height, 0, 0}, block.pixels(),
                       region.width);
        return block;
    } catch (const std::bad_alloc&) {
        return ImageBlock{};
    }
}

// Draws the block's pixels inside the edges; masked puts leave out the transparent colour.
void put(int x, int y, ImageBlockView block, Edges edges, bool masked, std::uint8_t transparent) {
    const std::span<const std::uint8_t> pixels = block.pixels();
    if (block.empty() || pixels.empty()) {
        return;
    }
    const ScreenPage page = gfx_page_address(gfx_current_page);
    const int width = block.width();
    const Region region = clip(x, y, width, block.height(), edges);
    for (int row = 0; row < region.height; ++row) {
        const auto from = pixels.begin() + (region.skip_top + row) * width + region.skip_left;
        const auto to = page.begin() + (region.y + row) * SCREEN_WIDTH + region.x;
        if (masked) {
            for (int column = 0; column < region.width; ++column) {
                if (from[column] != transparent) {
                    to[column] = from[column];
                }
            }
        } else {
            std::copy_n(from, region.width, to);
        }
    }
}

void put_masked(int x, int y, ImageBlockView block, bool clip_rows, bool clip_columns) {
    const std::uint8_t transparent = gfx_transparent;
    const ClipWindow window = gfx_clip;
    const Edges edges =
        on_page(Edges{clip_columns ? window.left : PAGE_EDGES.left, clip_rows ? window.top : PAGE_EDGES.top,
                      clip_columns ? window.right : PAGE_EDGES.right, clip_rows ? window.bottom : PAGE_EDGES.bottom});
    put(x, y, block, edges, true, transparent);
}

}  // namespace

ImageBlock::ImageBlock(std::uint16_t width, std::uint16_t height) : bytes_(gfx_block_bytes(width, height)) {
    write_word(bytes_, 0, width);
    write_word(bytes_, 2, height);
}

std::span<std::uint8_t> ImageBlock::pixels() {
    return bytes_.empty() ? std::span<std::uint8_t>{} : std::span<std::uint8_t>{bytes_}.subspan(BLOCK_HEADER_BYTES);
}

ImageBlock gfx_get_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    return get_block(gfx_page_address(gfx_current_page), unclipped_region(x1, y1, x2, y2));
}

void gfx_get_block_into(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                        std::span<std::uint8_t> block) {
    const Region region = unclipped_region(x1, y1, x2, y2);
    get_into(gfx_page_address(gfx_current_page), region, block);
    // An unclipped get always writes both words, even for an empty block.
    if (region.width == 0 && block.size() >= BLOCK_HEADER_BYTES) {
        write_word(block, 2, 0);
    }
}

ImageBlock gfx_get_block_clipped(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    return get_block(gfx_page_address(gfx_current_page), clipped_region(x1, y1, x2, y2, gfx_clip));
}

void gfx_get_block_clipped_into(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                std::span<std::uint8_t> block) {
    get_into(gfx_page_address(gfx_current_page), clipped_region(x1, y1, x2, y2, gfx_clip), block);
}

void gfx_put_block(std::int16_t x, std::int16_t y, ImageBlockView block) { put(x, y, block, PAGE_EDGES, false, 0); }

void gfx_put_masked(std::int16_t x, std::int16_t y, ImageBlockView block) { put_masked(x, y, block, true, true); }

void gfx_put_masked_rows(std::int16_t x, std::int16_t y, ImageBlockView block) { put_masked(x, y, block, true, false); }

void gfx_put_masked_columns(std::int16_t x, std::int16_t y, ImageBlockView block) {
    put_masked(x, y, block, false, true);
}
