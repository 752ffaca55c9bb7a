#pragma once
// The .non puzzle text that many nonogram programs and collections share: "width W" and "height H", a "rows"
// and a "columns" section with one line of comma-separated runs for each line of the board (a line that is
// empty or "0" has no filled cell), an optional title "..." and an optional goal "0101..." (the solution, row
// by row from the top, 1 for filled). Other keys (catalogue, by, copyright, license, ...) are read and ignored;
// keys come in any order.
#include <optional>
#include <string>
#include <string_view>

#include "game/solver.h"

struct NonPuzzle {
    ClueSet clues{};
    std::string title;          // empty when the file has none
    std::optional<Stage> goal;  // CELL_FILLED and CELL_PLAIN; its clues are the puzzle's
};

struct NonResult {
    bool ok = false;
    NonPuzzle puzzle{};
    std::string error;  // what is wrong, when not ok: a size other than 11 x 11, a bad line, a goal that disagrees
};

// Reads a whole file; CR before a line end is ignored.
NonResult non_parse(std::string_view text);
// An 11 x 11 puzzle with its goal; the title is left out when empty.
std::string non_write(const Stage& cells, std::string_view title);
