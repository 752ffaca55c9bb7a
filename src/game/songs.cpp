#include "game/songs.h"

#include "sound/mdi.h"

void game_play_song(std::int16_t n) {
    // Only 0..9 name a song (callers pass 0..7 and 9); anything else does nothing, not even stop the song.
    if (n > 9 || n < 0) return;
    mdi_stop();
    mdi_play(SONG_FILES[static_cast<std::size_t>(n)]);
}
