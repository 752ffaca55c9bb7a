/*
 * Turns stage text into cell arrays and back, keeping no state between calls. Parsing cuts the
 * text into line views, then moves one index through separators, comments, headings and rows, and
 * stops at the first fault with its line number. Writing uses the same character table in the
 * other direction, so written cells parse back to the same values. That table covers only three
 * values, so cells from elsewhere need the byte check before they are written.
 */
#include "game/stage_text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <vector>

namespace {

// Parsing stores a character's position here as the cell byte and writing indexes with that byte,
// so the order must follow the CELL_ constants.
constexpr std::array<char, 3> CELL_CHARS = {'#', 'x', '.'};  // by cell value: filled, marked, plain

// "stage N: TITLE" (the title may be empty); false when the line has another form.
bool parse_heading(std::string_view line, int& number, std::string_view& title) {
    constexpr std::string_view word = "stage ";
    if (!line.starts_with(word)) {
        return false;
    }
    line.remove_prefix(word.size());
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    // The error test comes first, so an empty rest is never dereferenced. A minus sign passes:
    // "stage -1:" is turned down later, when the number is compared with the expected one.
    if (error != std::errc{} || end == line.data() || *line.data() == '+') {
        return false;
    }
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    if (!line.starts_with(':')) {
        return false;
    }
    line.remove_prefix(1);
    // Only one space belongs to the format. Further ones stay in the title, and the writer puts
    // the one back.
    if (line.starts_with(' ')) {
        line.remove_prefix(1);
    }
    // A CR that ends the title would be read as part of the line end once the title is written again: a title
    // never ends in CR.
    while (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    title = line;
    return true;
}

// A row holds no space, so "# " never begins one.
bool is_comment(std::string_view line) { return line.starts_with("# "); }

}  // namespace

StageFile game_stage_file_of(std::span<const std::uint8_t, STAGE_FILE_BYTES> bytes) {
    StageFile stages{};
    for (std::size_t stage = 0; stage < stages.size(); ++stage) {
        // Stage 2 starts at byte 242. The span's fixed extent guarantees that the last copy ends
        // within the input.
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(stage * GRID_CELLS), GRID_CELLS, stages[stage].begin());
    }
    return stages;
}

bool game_stage_text_is_source(std::string_view bytes) { return bytes.starts_with("stage ") || is_comment(bytes); }

StageSourceResult game_stage_text_parse(std::string_view text) {
    StageSourceResult result;
    // The lines are views into the caller's text; titles are copied into strings, so the result
    // does not depend on it.
    const std::vector<std::string_view> lines = game_text_lines(text);
    const auto fail = [&](std::size_t index, std::string message) {
        result.error_line = static_cast<int>(index) + 1;
        result.error = std::move(message);
        return result;
    };
    const auto only_blank_from = [&](std::size_t from) {
        return std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                           [](std::string_view line) { return line.empty(); });
    };
    std::size_t at = 0;
    int stage = 0;
    for (; stage < STAGE_COUNT; ++stage) {
        if (stage > 0) {
            // Tested before a separator is demanded, so trailing blank lines end the source. It is
            // also true at the end of the text, which keeps lines[at] below in range.
            if (only_blank_from(at)) {
                break;
            }
            if (!lines[at].empty()) {
                return fail(at, "a blank line must follow the 11 rows of a stage");
            }
            ++at;
        }
        // Comments are skipped only here, after the single separator; a second blank line fails as
        // a heading.
        while (at < lines.size() && is_comment(lines[at])) {
            ++at;
        }
        int number = -1;
        std::string_view title;
        if (at >= lines.size()) {
            return fail(at, stage == 0 ? "a source begins with stage 0" : "a comment must come before a stage");
        }
        if (!parse_heading(lines[at], number, title)) {
            return fail(at, "expected \"stage " + std::to_string(stage) + ": TITLE\"");
        }
        if (number != stage) {
            return fail(at,
                        "stage " + std::to_string(number) + " where stage " + std::to_string(stage) + " was expected");
        }
        result.source.titles[static_cast<std::size_t>(stage)] = title;
        ++at;
        Stage& cells = result.source.stages[static_cast<std::size_t>(stage)];
        for (int row = 0; row < GRID_SIZE; ++row, ++at) {
            if (at >= lines.size()) {
                return fail(at,
                            "stage " + std::to_string(stage) + " has only " + std::to_string(row) + " of its 11 rows");
            }
            const std::string_view line = lines[at];
            // Checked before the cells are read, so each column index below is in range.
            if (line.size() != GRID_SIZE) {
                return fail(at, "a row holds 11 cells, this one " + std::to_string(line.size()));
            }
            for (int column = 0; column < GRID_SIZE; ++column) {
                const char c = line[static_cast<std::size_t>(column)];
                const auto* found = std::find(CELL_CHARS.begin(), CELL_CHARS.end(), c);
                if (found == CELL_CHARS.end()) {
                    return fail(at, std::string{"cell "} + std::to_string(column + 1) + " is '" + c +
                                        "', not '#' (filled), '.' (empty) or 'x' (marked)");
                }
                // Text runs row by row, storage column by column: row 2, column 3 goes to 3 * 11 +
                // 2 = 35.
                cells[static_cast<std::size_t>(column * GRID_SIZE + row)] =
                    static_cast<std::uint8_t>(found - CELL_CHARS.begin());
            }
        }
    }
    // Matters after stage 99, where the loop ends without looking at what follows.
    while (at < lines.size() && lines[at].empty()) {
        ++at;
    }
    if (at < lines.size()) {
        return fail(at, "text after the last stage; a stage file holds " + std::to_string(STAGE_COUNT));
    }
    // Leaving the loop at stage 3 means stages 0 to 2 were read, so the count is 3. Stage 0 cannot
    // leave early, so it is at least 1.
    result.source.count = stage;
    result.ok = true;
    return result;
}

// A 7 in cell 4 of stage 1 gives 121 + 4 = 125.
long game_stage_text_unwritable_byte(const StageFile& stages) {
    for (std::size_t stage = 0; stage < stages.size(); ++stage) {
        for (std::size_t cell = 0; cell < GRID_CELLS; ++cell) {
            if (stages[stage][cell] >= CELL_CHARS.size()) {
                return static_cast<long>(stage * GRID_CELLS + cell);
            }
        }
    }
    return -1;
}

// Cells index the character table unchecked, so they must be below 3. An empty title leaves the
// heading ending in its colon.
std::string game_stage_text_write_stage(int number, std::string_view title, const Stage& cells) {
    std::string text = "stage " + std::to_string(number) + ":" + (title.empty() ? "" : " ") + std::string{title} + "\n";
    for (int row = 0; row < GRID_SIZE; ++row) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            text += CELL_CHARS[cells[static_cast<std::size_t>(column * GRID_SIZE + row)]];
        }
        text += '\n';
    }
    return text;
}

std::string game_stage_text_write(const StageSource& source) {
    assert(game_stage_text_unwritable_byte(source.stages) < 0);
    assert(source.count >= 1 && source.count <= STAGE_COUNT);
    std::string text;
    // The separator goes before each stage but the first, so no blank line trails.
    for (int stage = 0; stage < source.count; ++stage) {
        if (stage > 0) {
            text += '\n';
        }
        text += game_stage_text_write_stage(stage, source.titles[static_cast<std::size_t>(stage)],
                                            source.stages[static_cast<std::size_t>(stage)]);
    }
    return text;
}

// A final line feed adds no empty line, and a last line without one still counts: "a\r\n\nb" gives
// "a", "" and "b". One CR is removed per line.
std::vector<std::string_view> game_text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}
