#pragma once
// The ending screen, shown after one solved stage in twenty on average: picture 2 with its own song until
// the left button is pressed, then the play screen back. Main line only.
inline constexpr const char* PICTURE_FILE = "zeplo.gpg";
inline constexpr unsigned TITLE_PICTURE = 0;
inline constexpr unsigned PLAY_PICTURE = 1;
inline constexpr unsigned ENDING_PICTURE = 2;

void game_show_ending();
