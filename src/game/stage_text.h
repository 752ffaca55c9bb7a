#pragma once
// The text source of a stage file: for each stage a line "stage N: TITLE", then 11 rows of 11 cells ('#' filled,
// '.' plain empty, 'x' marked empty), top row first; a blank line between stages, which are numbered from 0 on.
// A source may stop before stage 99: the stages after its last are entirely filled, as those a short stage
// file does not reach. Lines beginning with "# " just before a stage's heading are comments.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/stages.h"

struct StageSource {
    StageFile stages{};
    std::array<std::string, STAGE_COUNT> titles{};
    int count = STAGE_COUNT;  // stages the source lists, 1..100; the others are entirely filled
};

struct StageSourceResult {
    bool ok = false;
    StageSource source{};
    int error_line = 0;  // 1-based line of the first fault when not ok
    std::string error;   // what is wrong there
};

// The stages a stage file's 12,100 bytes hold, stage 0 first.
StageFile game_stage_file_of(std::span<const std::uint8_t, STAGE_FILE_BYTES> bytes);

// The lines of a text, each without its line end (a CR before the LF included); the puzzle files that become
// sources are read the same way.
std::vector<std::string_view> game_text_lines(std::string_view text);

// A source has no size of its own; 100 stages with long titles and comments stay far below this.
inline constexpr std::size_t STAGE_SOURCE_MAX_BYTES = std::size_t{1} << 20;

// Reads a whole source; CR before a line end is ignored.
StageSourceResult game_stage_text_parse(std::string_view text);
// True when the file's bytes begin as a source does; a stage file's cell bytes never do.
bool game_stage_text_is_source(std::string_view bytes);

// The cell byte a stage file holds that the text cannot show (not 0, 1 or 2): its offset in the file,
// or -1 when every byte has a character.
long game_stage_text_unwritable_byte(const StageFile& stages);
// The source text of the first source.count stages; every cell must be 0, 1 or 2 (see above). Titles may be
// empty.
std::string game_stage_text_write(const StageSource& source);
// One stage's heading and rows, each line ending in '\n', for a source of stages from elsewhere.
std::string game_stage_text_write_stage(int number, std::string_view title, const Stage& cells);
