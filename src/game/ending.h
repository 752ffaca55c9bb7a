#pragma once
// The ending screen, shown after one solved stage in twenty on average. Main line only.
#include <cstdint>

// The picture file and its three pictures (start-up shows the first two).
inline constexpr const char* PICTURE_FILE = "zeplo.gpg";
inline constexpr std::uint16_t TITLE_PICTURE = 0;
inline constexpr std::uint16_t PLAY_PICTURE = 1;
inline constexpr std::uint16_t ENDING_PICTURE = 2;

// Saves the play screen in page 1, starts the ending song, shows picture 2 with its palette until the left
// button is down, then puts the program palette and the play screen back. The song plays on.
void game_show_ending();
