#pragma once
// Clue descriptions on the command line: "11x11:C1/.../C11/R1/.../R11", the column clues left to right, then
// the row clues top to bottom; the runs of a line separated by '.', an empty line written as "" or "0".
#include <string>
#include <string_view>

#include "game/solver.h"

struct DescriptionResult {
    bool ok = false;
    ClueSet clues{};
    std::string error;  // what is wrong, when not ok
};

DescriptionResult description_parse(std::string_view text);
// The description of a clue set, an empty line written as "0".
std::string description_write(const ClueSet& clues);
// The refusal for a puzzle of another size than a stage's, e.g. "a 10x11 puzzle (width x height); a stage is
// 11x11".
std::string description_size_error(int width, int height);
