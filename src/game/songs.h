#pragma once
// The song table: which song file plays when. Main line only.
#include <array>
#include <cstdint>
#include <string_view>

// Entries 0..7 follow a solved stage, 8 is never chosen, 9 plays on the ending screen.
inline constexpr std::array<std::string_view, 10> SONG_FILES{
    "ZEPLO0.MDI", "ZEPLO1.MDI", "ZEPLO2.MDI", "ZEPLO3.MDI", "ZEPLO4.MDI",
    "ZEPLO5.MDI", "ZEPLO6.MDI", "ZEPLO7.MDI", "",           "ZEPLO_IV.MDI",
};
inline constexpr std::int16_t ENDING_SONG = 9;
// Started by this name at start-up, not through the table (the same file as entry 0 on a case-blind disk).
inline constexpr std::string_view STARTUP_SONG = "zeplo0.mdi";

// If n <= 9: stops the song that plays and starts entry n. Larger n does nothing, not even stop the song.
void game_play_song(std::int16_t n);
