#include "game/program.h"

#include <csignal>
#include <stdexcept>

#include "dialog/quit_dialog.h"
#include "game/caption.h"
#include "game/ending.h"
#include "game/game_state.h"
#include "game/play.h"
#include "game/songs.h"
#include "game/sprites.h"
#include "game/stage_pack.h"
#include "game/stages.h"
#include "game/title.h"
#include "game/waits.h"
#include "gfx/image_block.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "input/mouse.h"
#include "platform/cli/command_line.h"
#include "platform/devices/clock.h"
#include "platform/formats/output_file.h"
#include "platform/host.h"
#include "sound/mdi.h"
#include "text/text.h"

namespace {

constexpr int EXIT_STATUS_INTERRUPTED = 128 + SIGINT;  // what shells report for a program that Ctrl+C ended

}  // namespace

void game_startup(std::uint16_t seed) {
    gfx_init();
    game_stages_init();
    game_state_init();
    game_caption_init();
    dialog_init();
    text_init();

    gfx_mode13_on();
    gfx_alloc_pages(1);
    mouse_init();
    mdi_init();
    mdi_play(STARTUP_SONG);
    gfx_transparent = 0;
    game_srand(seed);
    game_show_title();
    game_load_stages();
    gfx_load_picture(PICTURE_FILE, TITLE_PICTURE);
    game_wait_key_or_click();
    gfx_wait_ms(200);
    // The play screen always shows with the program palette, whatever palette the picture carries.
    gfx_load_picture(PICTURE_FILE, PLAY_PICTURE);
    gfx_apply_palette();
    game_capture_sprites();
}

void game_shutdown() {
    mdi_stop();
    mdi_shutdown();
    mouse_shutdown();
    gfx_free_pages();
    gfx_return_to_text();
}

int game_run(const GameOptions& options) {
    try {
        if (options.stages) {
            game_open_stage_pack(*options.stages);
        } else {
            game_close_stage_pack();
        }
    } catch (const StagePackError& error) {
        cli_print_error(error.message);
        return 2;
    }
    try {
        pc_host_start(options.host);
    } catch (const HostScriptError& error) {
        cli_print_error(error.message);
        return 2;
    } catch (const std::runtime_error& error) {
        // No window could be opened (no display, for one): say so in a line instead of aborting.
        cli_print_error(error.what());
        return 1;
    }
    try {
        game_startup(options.seed.value_or(static_cast<std::uint16_t>(pc_clock_seconds_of_day() & 0xFFFF)));
        game_play_loop();
    } catch (const HostQuit&) {
        // The window was closed or the script has ended: shut down as after Esc.
    }
    game_shutdown();
    // The recordings are written and closed here, so their failures count too.
    pc_host_stop();
    // Ctrl+C ends the game as Esc does, and says so to the shell that started it.
    if (pc_host_quit_signal() == SIGINT) {
        return EXIT_STATUS_INTERRUPTED;
    }
    return pc_output_failed() ? 1 : 0;
}
