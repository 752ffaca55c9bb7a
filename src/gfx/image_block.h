#pragma once
// Image blocks: rectangles of pixels lifted off the current page and drawn again, opaque or masked.
// Main line, and the mouse event handler (on page 0). Each operation reads the current page, the clip window
// and the transparent colour once, at its start.
//
// Block layout, one run of bytes: width and height as 16-bit little-endian counts, then width x height pixels,
// rows from the top, each from the left. A block with width 0 or height 0 is empty and draws nothing.
// The game keeps the rectangles of the unclipped get and the opaque put on the page. Should one leave it
// anyway, the get gives an empty block and the put draws only the pixels that land on the page; the clipped
// routines clip to the part of the clip window that lies on the page. Nothing is read or written outside a
// frame or a block.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t BLOCK_HEADER_BYTES = 4;

// Bytes of a width x height block, header included (a whole page gives 64,004).
constexpr std::size_t gfx_block_bytes(std::uint16_t width, std::uint16_t height) {
    return BLOCK_HEADER_BYTES + std::size_t{width} * height;
}

// A read-only look at a block in someone's memory: a heap block, static data such as the default cursor,
// or the mouse module's fixed 260-byte buffers.
class ImageBlockView {
public:
    constexpr ImageBlockView() = default;
    constexpr ImageBlockView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    constexpr std::uint16_t width() const { return word_at(0); }
    constexpr std::uint16_t height() const { return word_at(2); }
    constexpr bool empty() const { return width() == 0 || height() == 0; }
    // The rows; empty when the bytes are too few for the header's size (such a block draws nothing).
    constexpr std::span<const std::uint8_t> pixels() const {
        const std::size_t size = gfx_block_bytes(width(), height());
        return bytes_.size() >= size ? bytes_.subspan(BLOCK_HEADER_BYTES, size - BLOCK_HEADER_BYTES)
                                     : std::span<const std::uint8_t>{};
    }
    constexpr std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    constexpr std::uint16_t word_at(std::size_t offset) const {
        if (bytes_.size() < offset + 2) {
            return 0;
        }
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }

    std::span<const std::uint8_t> bytes_;
};

// A heap block that its holder owns; released when it goes out of scope or on reset().
class ImageBlock {
public:
    ImageBlock() = default;                                 // no block: empty, draws nothing
    ImageBlock(std::uint16_t width, std::uint16_t height);  // header set, pixels 0

    std::uint16_t width() const { return view().width(); }
    std::uint16_t height() const { return view().height(); }
    bool empty() const { return view().empty(); }
    bool allocated() const { return !bytes_.empty(); }
    std::span<std::uint8_t> bytes() { return bytes_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<std::uint8_t> pixels();
    ImageBlockView view() const { return ImageBlockView{bytes_}; }
    operator ImageBlockView() const { return view(); }
    void reset() { std::vector<std::uint8_t>().swap(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The colour that the masked puts leave out. Initially 255; the game sets it to 0 at start-up.
extern std::uint8_t gfx_transparent;

// Copies the rectangle of the current page into a new heap block of (x2 - x1 + 1) x (y2 - y1 + 1) pixels.
// Without memory for it, the result holds no block; a rectangle off the page gives an empty block.
ImageBlock gfx_get_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The same into the caller's buffer. A buffer too small for the block gets an empty block (width and height 0,
// if it holds a header at all) and no pixels.
void gfx_get_block_into(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                        std::span<std::uint8_t> block);
// Copies the part of the rectangle inside the clip window. A rectangle wholly outside gives an empty block:
// width 0 (then the height word is not written) or height 0.
ImageBlock gfx_get_block_clipped(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The same into the caller's buffer (the mouse cursor's save-under: 16 x 16 at most, 260 bytes); a buffer
// too small for the clipped block gets an empty one, as gfx_get_block_into.
void gfx_get_block_clipped_into(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                                std::span<std::uint8_t> block);

// Draws the block with its top-left pixel at (x, y), every pixel, no clip window.
void gfx_put_block(std::int16_t x, std::int16_t y, ImageBlockView block);
// Draws the pixels that differ from gfx_transparent, clipped to the clip window on all sides.
void gfx_put_masked(std::int16_t x, std::int16_t y, ImageBlockView block);
// The same, clipped at the top and bottom of the clip window only.
void gfx_put_masked_rows(std::int16_t x, std::int16_t y, ImageBlockView block);
// The same, clipped at the left and right of the clip window only.
void gfx_put_masked_columns(std::int16_t x, std::int16_t y, ImageBlockView block);
