#include "game/songs.h"

#include "sound/mdi.h"

void game_play_song(std::int16_t n) {
    // Signed on purpose: only n <= 9 plays; callers pass 0..7 and 9.
    if (n > 9 || n < 0) return;
    mdi_stop();
    mdi_play(SONG_FILES[static_cast<std::size_t>(n)]);
}
