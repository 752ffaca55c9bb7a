#pragma once
// The title screen: the game's name typed out letter by letter, the credits and the mouse warnings, then a
// wait for a key or a click. Main line only.
void game_show_title();
