#include "game/caption.h"

#include <cstdint>

#include "game/stages.h"
#include "platform/devices/clock.h"
#include "platform/devices/video.h"
#include "platform/hosts/data_folders.h"

namespace {

struct CaptionState {
    bool shown;  // a stage has been named
    std::int16_t stage;
    bool editor;
    std::optional<std::string> saved_to;  // the file F2 wrote, as the player reads it
    std::uint16_t saved_at;               // BIOS ticks when F2 wrote the stages
};

constinit CaptionState g_caption{};

void apply() {
    pc_video_set_caption(g_caption.shown ? game_caption_text(g_caption.stage, g_caption.editor, g_caption.saved_to)
                                         : std::string{});
}

}  // namespace

std::string game_caption_text(int stage, bool editor, const std::optional<std::string>& saved_to) {
    return "zeplo — stage " + std::to_string(stage) + (editor ? " — editor" : "") +
           (saved_to ? " — saved to " + *saved_to : "");
}

void game_caption_init() {
    g_caption = {};
    apply();
}

void game_caption_show(bool editor) {
    g_caption.shown = true;
    g_caption.stage = current_stage;
    g_caption.editor = editor;
    apply();
}

void game_caption_saved(const std::filesystem::path& file) {
    g_caption.saved_to = pc_path_for_player(file);
    g_caption.saved_at = pc_clock_bios_ticks();
    apply();
}

void game_caption_tick() {
    // The tick counter's low word wraps; the difference in 16 bits is the time since the save all the same.
    if (g_caption.saved_to &&
        static_cast<std::uint16_t>(pc_clock_bios_ticks() - g_caption.saved_at) >= CAPTION_SAVED_TICKS) {
        g_caption.saved_to.reset();
        apply();
    }
}
