#pragma once
#include <cstdint>
#include <optional>

#include "input/keyboard.h"

// The stage that a stage-moving key leads to from `stage`, as play mode and the editor both move: Right and Up
// one on, Left and Down one back, Page Up and Page Down ten, Home the first stage and End the last. Nothing
// when the key moves no stage or its limit refuses the move (Right at stage 99, Page Down at stage 9).
// Home and End answer even on the stage they lead to: moving there again clears the board's marks.
std::optional<std::int16_t> game_stage_after_key(KeyCode key, std::int16_t stage);
