#pragma once
// The quit dialog: a framed window asking whether to quit, driven by keys only (Left yes, Right no, Enter
// confirms). Play mode plants the two hooks below in the mouse's hook slots while it is open, so that the
// pointer works through planted keys. Main line, except the hooks (interrupt context).
#include <array>
#include <cstdint>

// Left edge of each choice's highlight outline: index 0 is no, 1 is yes (the index is the answer).
inline constexpr std::array<std::int16_t, 2> QUIT_CHOICE_X{183, 88};

// 1 while the last pointer movement the move hook saw ended inside a choice. Lives as long as the program;
// planting the hooks again does not reset it.
extern std::int16_t quit_pointer_on_choice;

// Puts the dialog module back to its start state.
void dialog_init();
// Shows the dialog (highlight on no) and returns 1 for yes, 0 for no. Only Enter answers.
std::int16_t dialog_confirm_quit();
// For mouse_on_move: the pointer onto yes plants Left, onto no plants Right.
void game_quit_move_hook();
// For mouse_on_left: with the pointer resting on a choice, plants Enter and waits 200 ms.
void game_quit_click_hook();
