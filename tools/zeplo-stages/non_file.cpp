/*
 * Turns .non puzzle text into clues with an optional goal board, and a board back into such text.
 * Parsing walks the lines once, storing values and gathering the lines of each section, and only
 * then checks the size, the sections and the goal, which is why the keys may come in any order. A
 * goal is accepted only when the clues computed from it equal those read. The first fault ends the
 * parse with ok still false. Boards are indexed by column first while goal text runs row by row,
 * so reading and writing both swap the two.
 */
#include "non_file.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

#include "description.h"
#include "game/stage_text.h"
#include "platform/cli/command_line.h"

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string_view unquoted(std::string_view value) {
    // Strips one outer pair of quotes and leaves inner ones. The length test keeps a lone quote
    // whole, since it is both the first and the last character.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value.remove_prefix(1);
        value.remove_suffix(1);
    }
    return value;
}

// A key line begins with a letter; clue lines hold digits, commas and spaces only.
bool is_key_line(std::string_view line) {
    return !line.empty() && ((line[0] >= 'a' && line[0] <= 'z') || (line[0] >= 'A' && line[0] <= 'Z'));
}

// The whole text must be one number: "12x" fails because reading stops before the end. value can
// change even then (here it holds 12), so it means nothing after false.
bool parse_number(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// "3,1,2" into the runs of one line; "" and "0" are an empty line.
bool parse_runs(std::string_view text, LineClue& clue) {
    text = trimmed(text);
    if (text.empty() || text == "0") {
        return true;
    }
    for (;;) {
        const std::size_t comma = text.find(',');
        int length = 0;
        // Without a further comma, substr takes all that is left. An empty piece, as in "3,,1" or
        // "3,", is no number and fails, and a twelfth run is refused before it is stored.
        if (!parse_number(trimmed(text.substr(0, comma)), length) || length < 1 || length > GRID_SIZE ||
            clue.count == GRID_SIZE) {
            return false;
        }
        clue.runs[clue.count++] = static_cast<std::uint8_t>(length);
        if (comma == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
}

struct Section {
    bool seen = false;
    std::size_t first_line = 0;  // index of the line after the section's key
    std::vector<std::string_view> lines;
};

std::string runs_text(const LineClue& clue) {
    std::string text;
    for (int run = 0; run < clue.count; ++run) {
        text += (run > 0 ? "," : "") + std::to_string(clue.runs[static_cast<std::size_t>(run)]);
    }
    return clue.count == 0 ? "0" : text;
}

}  // namespace

NonResult non_parse(std::string_view text) {
    NonResult result;
    const auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    const std::vector<std::string_view> lines = game_text_lines(text);
    int width = 0;
    int height = 0;
    Section rows;
    Section columns;
    std::string_view goal;
    Section* section = nullptr;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string_view line = trimmed(lines[at]);
        if (!is_key_line(line)) {
            if (section != nullptr) {
                // A blank line in a section is kept, as it stands for a line with no filled cell;
                // outside one it is skipped.
                section->lines.push_back(line);
            } else if (!line.empty()) {
                return fail("line " + std::to_string(at + 1) + ": clue numbers outside the rows and columns");
            }
            continue;
        }
        // Any key closes the open section, even a key that is otherwise ignored, so clue numbers
        // after it are an error unless it opens a section itself.
        section = nullptr;
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? "" : trimmed(line.substr(space));
        if (key == "width" || key == "height") {
            if (!parse_number(value, key == "width" ? width : height)) {
                return fail("line " + std::to_string(at + 1) + ": " + std::string{key} + " is not a number");
            }
        } else if (key == "rows" || key == "columns") {
            section = key == "rows" ? &rows : &columns;
            if (section->seen) {
                return fail("line " + std::to_string(at + 1) + ": a second " + std::string{key} + " section");
            }
            section->seen = true;
            section->first_line = at + 1;
        } else if (key == "title") {
            result.puzzle.title = unquoted(value);
        } else if (key == "goal") {
            goal = unquoted(value);
        }
    }
    // 0 means that the key was absent or gave 0.
    if (width == 0 || height == 0) {
        return fail(width == 0 ? "no width" : "no height");
    }
    // Checked before the sections, so a 20 x 20 puzzle gets the size message and not one about its
    // number of lines.
    if (width != GRID_SIZE || height != GRID_SIZE) {
        return fail(description_size_error(width, height));
    }
    for (const auto& [name, part, clues] : {std::tuple{"rows", &rows, &result.puzzle.clues.rows},
                                            std::tuple{"columns", &columns, &result.puzzle.clues.columns}}) {
        if (!part->seen) {
            return fail(std::string{"no "} + name + " section");
        }
        // The section runs to the next key; what follows its 11 lines may only be blank.
        if (part->lines.size() < GRID_SIZE) {
            return fail(std::string{name} + ": " + std::to_string(part->lines.size()) + " lines; the puzzle has 11");
        }
        // begin() + GRID_SIZE is a valid iterator only because shorter sections have already
        // returned.
        if (std::any_of(part->lines.begin() + GRID_SIZE, part->lines.end(),
                        [](std::string_view line) { return !line.empty(); })) {
            return fail(std::string{name} + ": more than 11 lines; the puzzle has 11");
        }
        for (std::size_t line = 0; line < GRID_SIZE; ++line) {
            if (!parse_runs(part->lines[line], (*clues)[line])) {
                return fail("line " + std::to_string(part->first_line + line + 1) + ": " +
                            cli_quoted(part->lines[line]) + " is not runs of 1..11 separated by commas");
            }
        }
    }
    if (!goal.empty()) {
        if (goal.size() != GRID_CELLS || goal.find_first_not_of("01") != std::string_view::npos) {
            return fail("the goal is not 121 digits 0 or 1");
        }
        Stage cells{};
        for (int row = 0; row < GRID_SIZE; ++row) {
            for (int column = 0; column < GRID_SIZE; ++column) {
                // Digit 1 of the text is row 0, column 1 and goes to cell 1 * 11 + 0 = 11.
                cells[static_cast<std::size_t>(column * GRID_SIZE + row)] =
                    goal[static_cast<std::size_t>(row * GRID_SIZE + column)] == '1' ? CELL_FILLED : CELL_PLAIN;
            }
        }
        const ClueSet shown = game_clue_set_of(cells);
        for (std::size_t line = 0; line < GRID_SIZE; ++line) {
            if (shown.rows[line] != result.puzzle.clues.rows[line]) {
                return fail("the goal disagrees with the clues in row " + std::to_string(line + 1));
            }
            if (shown.columns[line] != result.puzzle.clues.columns[line]) {
                return fail("the goal disagrees with the clues in column " + std::to_string(line + 1));
            }
        }
        result.puzzle.goal = cells;
    }
    result.ok = true;
    return result;
}

std::string non_write(const Stage& cells, std::string_view title) {
    const ClueSet clues = game_clue_set_of(cells);
    std::string text = title.empty() ? "" : "title \"" + std::string{title} + "\"\n";
    text += "width 11\nheight 11\n\nrows\n";
    for (const LineClue& row : clues.rows) {
        text += runs_text(row) + "\n";
    }
    // This blank line reads back as the twelfth line of the rows section, which the parser accepts
    // because it is empty.
    text += "\ncolumns\n";
    for (const LineClue& column : clues.columns) {
        text += runs_text(column) + "\n";
    }
    text += "\ngoal \"";
    for (int row = 0; row < GRID_SIZE; ++row) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            // Whatever is not CELL_FILLED becomes 0, so a marked empty cell reads back as plain.
            text += cells[static_cast<std::size_t>(column * GRID_SIZE + row)] == CELL_FILLED ? '1' : '0';
        }
    }
    return text + "\"\n";
}
