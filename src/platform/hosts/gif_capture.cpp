// The --gif capture. Each frame is the smallest rectangle around what looks different since the frame before,
// with the pixels inside it that look the same made transparent, so a moving pointer costs a few hundred bytes.
#include "platform/hosts/gif_capture.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "platform/devices/device_feed.h"
#include "platform/devices/machine.h"

namespace {

constexpr std::uint64_t US_PER_CS = 10'000;
constexpr std::uint64_t MAX_DELAY_CS = 0xFFFF;
// Frames kept at most while the colours have not settled (a colour table that changes at every frame).
constexpr std::size_t MAX_UNSETTLED_FRAMES = 8;

std::uint64_t hundredth_of(std::uint64_t us) { return (us + US_PER_CS / 2) / US_PER_CS; }

// The first GIF row at or below source row `y` (0..200), for a picture of `height` rows.
int gif_row(int y, int height) { return (y * height + VIDEO_HEIGHT - 1) / VIDEO_HEIGHT; }

struct Rect {
    int left = VIDEO_WIDTH;
    int top = VIDEO_HEIGHT;
    int right = 0;  // exclusive
    int bottom = 0;
    bool empty() const { return right <= left; }
};

bool all_black(std::span<const std::uint8_t> palette) {
    return std::all_of(palette.begin(), palette.end(), [](std::uint8_t value) { return value == 0; });
}

std::array<std::uint8_t, GIF_PALETTE_BYTES> palette_of(const std::array<std::uint32_t, 256>& colours) {
    std::array<std::uint8_t, GIF_PALETTE_BYTES> palette{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette[i * 3] = static_cast<std::uint8_t>(colours[i] >> 16);
        palette[i * 3 + 1] = static_cast<std::uint8_t>(colours[i] >> 8);
        palette[i * 3 + 2] = static_cast<std::uint8_t>(colours[i]);
    }
    return palette;
}

}  // namespace

GifCapture::GifCapture(const std::filesystem::path& file, int scale, bool aspect)
    : writer_(file), scale_(scale), height_((aspect ? VIDEO_HEIGHT * 6 / 5 : VIDEO_HEIGHT) * scale) {}

GifCapture::~GifCapture() { finish(last_us_); }

std::uint64_t GifCapture::take(std::uint64_t now_us) {
    last_us_ = std::max(last_us_, now_us);
    if (finished_) {
        return MACHINE_NEVER;
    }
    const auto frame = pc_video_frame();
    const auto colours = pc_video_visible_palette();
    const bool first = unwritten_.empty();
    if (!first && std::equal(frame.begin(), frame.end(), taken_frame_.begin()) && colours == taken_colours_) {
        return MACHINE_NEVER;
    }
    const std::uint64_t cs = hundredth_of(now_us);
    if (!first && cs < unwritten_.back().cs + GIF_MIN_DELAY_CS) {
        return (unwritten_.back().cs + GIF_MIN_DELAY_CS) * US_PER_CS - US_PER_CS / 2;
    }

    // What looks different, and the indices it uses; a pixel of the same colour by another index counts as same.
    std::array<bool, VIDEO_FRAME_BYTES> changed{};
    std::bitset<256> used;
    Rect rect;
    for (int y = 0; y < VIDEO_HEIGHT; ++y) {
        for (int x = 0; x < VIDEO_WIDTH; ++x) {
            const auto i = static_cast<std::size_t>(y * VIDEO_WIDTH + x);
            if (!first && colours[frame[i]] == taken_colours_[taken_frame_[i]]) {
                continue;
            }
            changed[i] = true;
            used.set(frame[i]);
            rect = {std::min(rect.left, x), std::min(rect.top, y), std::max(rect.right, x + 1),
                    std::max(rect.bottom, y + 1)};
        }
    }
    std::copy(frame.begin(), frame.end(), taken_frame_.begin());
    taken_colours_ = colours;
    if (rect.empty()) {
        return MACHINE_NEVER;
    }

    Frame next;
    next.cs = cs;
    next.palette = palette_of(colours);
    // Any index that no changed pixel uses stands for "as before"; with all 256 in use, every pixel is given.
    std::optional<std::uint8_t> same;
    for (int index = 0; index < 256 && !used.all(); ++index) {
        if (!used.test(static_cast<std::size_t>(index))) {
            same = static_cast<std::uint8_t>(index);
            break;
        }
    }
    next.transparent = same;
    next.left = rect.left * scale_;
    next.width = (rect.right - rect.left) * scale_;
    next.top = gif_row(rect.top, height_);
    next.height = gif_row(rect.bottom, height_) - next.top;
    next.pixels.reserve(static_cast<std::size_t>(next.width) * static_cast<std::size_t>(next.height));
    for (int row = next.top; row < next.top + next.height; ++row) {
        const int y = row * VIDEO_HEIGHT / height_;
        for (int x = rect.left; x < rect.right; ++x) {
            const auto i = static_cast<std::size_t>(y * VIDEO_WIDTH + x);
            next.pixels.insert(next.pixels.end(), static_cast<std::size_t>(scale_),
                               changed[i] || !same ? frame[i] : *same);
        }
    }
    unwritten_.push_back(std::move(next));
    write_waiting(std::nullopt);
    return MACHINE_NEVER;
}

void GifCapture::write_waiting(std::optional<std::uint64_t> end_cs) {
    begin_when_settled(end_cs);
    if (!writer_.begun()) {
        return;
    }
    for (std::size_t i = 0; i + 1 < unwritten_.size(); ++i) {
        write(unwritten_[i], unwritten_[i + 1].cs);
    }
    if (end_cs) {
        write(unwritten_.back(), *end_cs);
        unwritten_.clear();
    } else {
        unwritten_.erase(unwritten_.begin(), unwritten_.end() - 1);
    }
}

// The screen's colours have settled when two frames in a row show the same ones and they are not all black
// (the screen before the game sets them, or while it writes them in bursts between retraces). Else, once the
// GIF ends or too many frames wait, the colours shown longest win.
void GifCapture::begin_when_settled(std::optional<std::uint64_t> end_cs) {
    if (writer_.begun()) {
        return;
    }
    const std::size_t count = unwritten_.size();
    const bool settled = count >= 2 && unwritten_[count - 1].palette == unwritten_[count - 2].palette &&
                         !all_black(unwritten_.back().palette);
    if (!settled && !end_cs && count < MAX_UNSETTLED_FRAMES) {
        return;
    }
    global_ = unwritten_.back().palette;
    std::uint64_t longest = 0;
    for (const Frame& frame : unwritten_) {
        std::uint64_t shown = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (unwritten_[i].palette == frame.palette) {
                shown += (i + 1 < count ? unwritten_[i + 1].cs : end_cs.value_or(unwritten_[i].cs)) - unwritten_[i].cs;
            }
        }
        if (!settled && !all_black(frame.palette) && shown > longest) {
            global_ = frame.palette;
            longest = shown;
        }
    }
    writer_.begin(VIDEO_WIDTH * scale_, height_, global_);
}

void GifCapture::write(const Frame& frame, std::uint64_t until_cs) {
    const bool own_palette = frame.palette != global_;
    std::uint64_t delay = until_cs - frame.cs;
    writer_.add(
        {.left = frame.left,
         .top = frame.top,
         .width = frame.width,
         .height = frame.height,
         .pixels = frame.pixels,
         .delay_cs = static_cast<int>(std::min(delay, MAX_DELAY_CS)),
         .transparent = frame.transparent,
         .palette = own_palette ? std::span<const std::uint8_t>(frame.palette) : std::span<const std::uint8_t>{}});
    // A screen that stays longer than a GIF delay can say gets frames of one transparent pixel for the rest.
    for (delay -= std::min(delay, MAX_DELAY_CS); delay > 0; delay -= std::min(delay, MAX_DELAY_CS)) {
        constexpr std::array<std::uint8_t, 1> NOTHING{0};
        writer_.add({.width = 1,
                     .height = 1,
                     .pixels = NOTHING,
                     .delay_cs = static_cast<int>(std::min(delay, MAX_DELAY_CS)),
                     .transparent = std::uint8_t{0},
                     .palette = {}});
    }
}

void GifCapture::finish(std::uint64_t now_us) {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (!unwritten_.empty()) {
        write_waiting(std::max(hundredth_of(now_us), unwritten_.back().cs + GIF_MIN_DELAY_CS));
    }
    writer_.close();
}
