#pragma once
// What the graphics tests share: a fresh module on a cleared mode 13h screen, and ways to look at a page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "platform/devices/video.h"

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx_init();
        pc_video_set_mode(VideoMode::mode13);
    }
    void TearDown() override { gfx_init(); }
};

// Names parameterised cases after their `name` member.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& test) const {
        return test.param.name;
    }
};

struct Rect {
    int x1, y1, x2, y2;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

inline std::uint8_t pixel(std::uint16_t page, int x, int y) {
    return gfx_page_address(page)[static_cast<std::size_t>(y * SCREEN_WIDTH + x)];
}

// Every pixel of the page that differs from `background`, as "x,y" strings, for readable failures.
inline std::vector<std::string> pixels_not(std::uint16_t page, std::uint8_t background) {
    std::vector<std::string> found;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (pixel(page, x, y) != background) {
                found.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
    return found;
}

// The pixels inside the rectangles, as pixels_not lists them.
inline std::vector<std::string> pixels_in(const std::vector<Rect>& rects) {
    std::vector<std::string> found;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            for (const Rect& r : rects) {
                if (r.contains(x, y)) {
                    found.push_back(std::to_string(x) + "," + std::to_string(y));
                    break;
                }
            }
        }
    }
    return found;
}

// A page full of a pattern in which neighbouring pixels differ.
inline void fill_pattern(std::uint16_t page, int seed = 0) {
    const ScreenPage frame = gfx_page_address(page);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>((i * 7 + i / SCREEN_WIDTH * 3 + static_cast<std::size_t>(seed)) % 251);
    }
}
