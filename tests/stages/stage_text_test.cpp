// The stage source text and the clue descriptions of the stage tool.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "description.h"
#include "game/stage_text.h"

namespace {

// Checks the text form of the stages by writing a generated source, editing the text at known
// lines and parsing it again, and checks the parser for one-line clue descriptions. The seed fixes
// the generated stages, so a failure repeats. The edits rely on the layout the writer gives: 13
// lines from one stage header to the next, made of the header, eleven rows and a blank line, with
// no blank line after the last stage. Both parsers report through a result with an ok flag and an
// error text, so the tests look at ok before they use the parsed data.
StageSource random_source(unsigned seed) {
    std::mt19937 random(seed);
    StageSource source;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (std::uint8_t& cell : source.stages[static_cast<std::size_t>(stage)]) {
            // The values 0 to 2 are the ones that have a character; 3 would already be unwritable.
            cell = static_cast<std::uint8_t>(random() % 3);
        }
        // Stages 0, 4, 8 and so on stay untitled, so a round trip covers both header forms: "stage
        // 0:" with nothing after the colon and "stage 1: picture 1".
        source.titles[static_cast<std::size_t>(stage)] = stage % 4 == 0 ? "" : "picture " + std::to_string(stage);
    }
    return source;
}

TEST(StageText, WritesAndReadsBackEveryCellValueAndTitle) {
    const StageSource source = random_source(5);
    const std::string text = game_stage_text_write(source);
    EXPECT_TRUE(text.starts_with("stage 0:\n"));
    EXPECT_NE(text.find("\nstage 1: picture 1\n"), std::string::npos);
    const StageSourceResult parsed = game_stage_text_parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error_line << ": " << parsed.error;
    EXPECT_EQ(parsed.source.stages, source.stages);
    EXPECT_EQ(parsed.source.titles, source.titles);
}

TEST(StageText, ReadsRowsAsRowsAndCharactersAsColumns) {
    StageSource source;
    source.stages[7].fill(CELL_PLAIN);
    std::string text = game_stage_text_write(source);
    // Stage 7 starts at line 7 * 13 + 1; its second row is two lines further.
    std::size_t at = 0;
    for (int line = 0; line < 7 * 13 + 2; ++line) {
        at = text.find('\n', at) + 1;
    }
    text.replace(at, GRID_SIZE, "..#.......x");
    const StageSourceResult parsed = game_stage_text_parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Cells are stored column by column, so column 2, row 1 is index 2 * 11 + 1 = 23, although the
    // text runs row by row.
    EXPECT_EQ(parsed.source.stages[7][2 * GRID_SIZE + 1], CELL_FILLED);
    EXPECT_EQ(parsed.source.stages[7][10 * GRID_SIZE + 1], CELL_MARKED);
    EXPECT_EQ(std::count(parsed.source.stages[7].begin(), parsed.source.stages[7].end(), CELL_PLAIN), GRID_CELLS - 2);
}

TEST(StageText, AcceptsWindowsLineEnds) {
    const StageSource source = random_source(6);
    std::string text;
    for (const char c : game_stage_text_write(source)) {
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const StageSourceResult parsed = game_stage_text_parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.source.stages, source.stages);
    // A title that ends in CR loses it, so that writing it again and reading it back gives the same title.
    text.replace(text.find("\r\n"), 2, "\r\r\n");
    const StageSourceResult doubled = game_stage_text_parse(text);
    ASSERT_TRUE(doubled.ok) << doubled.error;
    EXPECT_EQ(doubled.source.titles[0], source.titles[0]);
    EXPECT_EQ(game_stage_text_parse(game_stage_text_write(doubled.source)).source.titles, doubled.source.titles);
}

TEST(StageText, NamesTheLineOfTheFirstFault) {
    const std::string good = game_stage_text_write(random_source(8));
    // Line n (1-based) of the text begins after n - 1 newlines.
    const auto line_start = [&](int line) {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i) {
            at = good.find('\n', at) + 1;
        }
        return at;
    };
    const auto replace_line = [&](int line, const std::string& with) {
        std::string text = good;
        const std::size_t start = line_start(line);
        // The newline itself stays, so the lines after the replaced one keep their numbers.
        text.replace(start, text.find('\n', start) - start, with);
        return text;
    };
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const Case cases[] = {
        {replace_line(3, "...#..?...."), 3, "cell 7 is '?'"},
        {replace_line(16, "#########"), 16, "a row holds 11 cells, this one 9"},
        {replace_line(14, "stage 2: two"), 14, "stage 2 where stage 1 was expected"},
        {replace_line(27, "stages 2: two"), 27, "expected \"stage 2: TITLE\""},
        {replace_line(13, "..........."), 13, "a blank line must follow"},
        {"", 1, "a source begins with stage 0"},
        {good.substr(0, line_start(1288)) + "# a note\n", 1289, "a comment must come before a stage"},
        {replace_line(27, "# two"), 28, "expected \"stage 2: TITLE\""},
        {good.substr(0, line_start(1296)), 1296, "stage 99 has only 7 of its 11 rows"},
        {good + "\nstage 100: extra\n", 1301, "text after the last stage"},
    };
    for (const Case& c : cases) {
        const StageSourceResult parsed = game_stage_text_parse(c.text);
        EXPECT_FALSE(parsed.ok) << c.says;
        EXPECT_EQ(parsed.error_line, c.line) << c.says << " / " << parsed.error;
        // Only a part of the message is compared, so its other wording may change freely.
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    }
}

TEST(StageText, ASourceMayStopEarlyAndCarryCommentsBeforeItsStages) {
    StageSource source = random_source(9);
    // The writer stops after count stages, although the source still holds pictures for all
    // hundred.
    source.count = 3;
    const std::string text = game_stage_text_write(source);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 * 12 + 2);  // three stages, two blank lines between
    std::string commented = "# first\n" + text;
    commented.insert(commented.find("stage 2:"), "# needs guessing\n# and a second line\n");
    // Blank lines after the last stage are accepted, unlike further text.
    const StageSourceResult parsed = game_stage_text_parse(commented + "\n\n");
    ASSERT_TRUE(parsed.ok) << parsed.error_line << ": " << parsed.error;
    EXPECT_EQ(parsed.source.count, 3);
    EXPECT_EQ(parsed.source.stages[2], source.stages[2]);
    EXPECT_EQ(parsed.source.titles[2], "picture 2");
    // The stages after the last are entirely filled and untitled, as a short stage file leaves them.
    EXPECT_EQ(parsed.source.stages[3], Stage{});
    EXPECT_EQ(parsed.source.titles[99], "");
    // A source is recognised even when it opens with a comment. A stage file's worth of zero
    // bytes, which is a hundred filled stages in binary form, must not be taken for text.
    EXPECT_TRUE(game_stage_text_is_source(commented));
    EXPECT_FALSE(game_stage_text_is_source(std::string(STAGE_FILE_BYTES, '\0')));
}

TEST(StageText, FindsBytesThatHaveNoCharacter) {
    StageFile stages{};
    EXPECT_EQ(game_stage_text_unwritable_byte(stages), -1);
    stages[3][12] = 3;
    stages[50][0] = 200;
    // The result is an offset into the whole file, 3 * 121 + 12 = 375. It names the earliest bad
    // byte, not the one in stage 50.
    EXPECT_EQ(game_stage_text_unwritable_byte(stages), 3 * GRID_CELLS + 12);
}

TEST(Description, ReadsColumnsThenRowsWithEmptyLinesEitherWay) {
    // Both "0" and nothing between two slashes stand for a line without runs, as columns 1 and 2
    // show. The first eleven fields are columns, so "2.2" is row 0.
    const DescriptionResult parsed =
        description_parse("11x11:1.2/0//11/1.1.1.1.1.1/3/3/3/3/3/3/2.2/1/1/1/1/1/1/1/1/1/1");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.clues.columns[0].count, 2);
    EXPECT_EQ(parsed.clues.columns[0].runs[1], 2);
    EXPECT_EQ(parsed.clues.columns[1].count, 0);
    EXPECT_EQ(parsed.clues.columns[2].count, 0);
    EXPECT_EQ(parsed.clues.columns[3].runs[0], 11);
    EXPECT_EQ(parsed.clues.columns[4].count, 6);
    EXPECT_EQ(parsed.clues.rows[0].count, 2);
    EXPECT_EQ(parsed.clues.rows[10].runs[0], 1);
}

TEST(Description, RefusesMalformedDescriptions) {
    const std::string ten_rows = "1/1/1/1/1/1/1/1/1/1";
    // Error texts count columns and rows from 1. ten_rows is one row short, so each case completes
    // it to eleven except the one that wants 21 lines. A 0 is refused as part of a list such as
    // "1.0", though it is valid alone.
    const std::pair<std::string, std::string> cases[] = {
        {"1/1/1/1/1/1/1/1/1/1/1/" + ten_rows + "/1", "begins with \"11x11:\""},
        {"11x11:1/1/1/1/1/1/1/1/1/1/1/" + ten_rows, "22 lines (11 columns, then 11 rows), not 21"},
        {"11x11:1/1/1/1/1/1/1/1/1/1/12/" + ten_rows + "/1", "column 11: '12'"},
        {"11x11:1/1/1/1/1/1/1/1/1/1/1/" + ten_rows + "/2..1", "row 11: ''"},
        {"11x11:1/1/1/1/1/1/1/1/1/1/1/a/" + ten_rows, "row 1: 'a'"},
        {"11x11:1/1/1/1/1/1/1/1/1/1/1/" + ten_rows + "/1.0", "row 11: '0' is"},
        // A refused run is quoted up to its 40th character.
        {"11x11:1/1/1/1/1/1/1/1/1/1/1/" + ten_rows + "/" + std::string(90, '9'),
         "row 11: '" + std::string(38, '9') + "..." + std::string(38, '9') + "' is not a run length 1..11"},
    };
    for (const auto& [text, says] : cases) {
        const DescriptionResult parsed = description_parse(text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_NE(parsed.error.find(says), std::string::npos) << parsed.error;
    }
}

}  // namespace
