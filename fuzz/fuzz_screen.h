#pragma once
// For the targets that draw text: the screen, the fonts and mode 13h, set up once for the whole run.
#include "gfx/screen.h"
#include "platform/devices/video.h"
#include "text/text.h"

inline void fuzz_screen_once() {
    static const bool ready = [] {
        gfx_init();
        text_init();
        pc_video_set_mode(VideoMode::mode13);
        return true;
    }();
    (void)ready;
}
