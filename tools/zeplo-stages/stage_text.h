#pragma once
// The text source of a stage file: for each of the 100 stages a line "stage N: TITLE", then 11 rows of 11
// cells ('#' filled, '.' plain empty, 'x' marked empty), top row first; a blank line between stages.
#include <array>
#include <string>
#include <string_view>

#include "game/stages.h"

struct StageSource {
    StageFile stages{};
    std::array<std::string, STAGE_COUNT> titles{};
};

struct StageSourceResult {
    bool ok = false;
    StageSource source{};
    int error_line = 0;  // 1-based line of the first fault when not ok
    std::string error;   // what is wrong there
};

// Reads a whole source; CR before a line end is ignored.
StageSourceResult stage_text_parse(std::string_view text);

// The cell byte a stage file holds that the text cannot show (not 0, 1 or 2): its offset in the file,
// or -1 when every byte has a character.
long stage_text_unwritable_byte(const StageFile& stages);
// The source text of the stages; every cell must be 0, 1 or 2 (see above). Titles may be empty.
std::string stage_text_write(const StageSource& source);
