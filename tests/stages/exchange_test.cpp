// zeplo-stages import and export: puzzles from other nonogram programs' formats, and stages out to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/stage_text.h"
#include "picture.h"
#include "tool_fixture.h"

namespace {

// Eleven rows of eleven cells, # filled and . empty. The clue strings and the goal below all
// describe this one picture, so a change to a cell must be carried into each of them. It is also
// the picture that the description of shipped stage 1 spells out at the end of the last test.
const Stage CROWN = picture({
    "...........",
    "#....#....#",
    "##..###..##",
    "###.###.###",
    "###########",
    "###########",
    "#.#.#.#.#.#",
    "###########",
    "###########",
    "...........",
    "...........",
});

// Row clues from top to bottom. The picture ends in two empty rows, and they are spelt differently
// on purpose: a blank line for the first and 0 for the second, so both spellings have to be read
// as no runs.
const std::string CROWN_ROWS = "rows\n0\n1,1,1\n2,3,2\n3,3,3\n11\n11\n1,1,1,1,1,1\n11\n11\n\n0\n";
// The space in "4, 2" is deliberate, as the other clues have none after the comma.
const std::string CROWN_COLUMNS = "columns\n8\n4, 2\n6\n2,2\n7\n5,2\n7\n2,2\n6\n4,2\n8\n";
// One digit per cell, row by row, 121 in all: the cell in row r and column c, both from 0, is at r
// * 11 + c.
const std::string CROWN_GOAL =
    "0000000000010000100001110011100111110111011111111111111111111111111010101010111111111111"
    "111111111110000000000000000000000";

std::string with_crlf(const std::string& text) {
    std::string result;
    for (const char c : text) {
        result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return result;
}

// Takes the goal by value, so the caller's string keeps its cells; `at` must be a valid index.
std::string flipped(std::string goal, std::size_t at) {
    goal[at] = goal[at] == '1' ? '0' : '1';
    return goal;
}

TEST_F(Tool, ImportReadsNonFilesAndRefusesUnfairPuzzles) {
    // A single puzzle imported without --first is numbered 0, so the good spellings can share this
    // block.
    const std::string crown_block = game_stage_text_write_stage(0, "Crown", CROWN) + "\n";
    struct Case {
        std::string name;
        std::string text;
        std::string out;  // the block printed, or empty
        std::string err;  // after "FILE: ", or empty
    };
    const Case cases[] = {
        {"plain", "title \"Crown\"\nwidth 11\nheight 11\n\n" + CROWN_ROWS + "\n" + CROWN_COLUMNS, crown_block, ""},
        {"out-of-order",
         CROWN_COLUMNS + "goal \"" + CROWN_GOAL + "\"\ncatalogue \"#12\"\nheight 11\nby \"someone\"\n" + CROWN_ROWS +
             "license CC0\ntitle \"Crown\"\nwidth 11\n",
         crown_block, ""},
        {"crlf", with_crlf("width 11\nheight 11\ntitle \"Crown\"\n" + CROWN_ROWS + CROWN_COLUMNS + "\n\n"), crown_block,
         ""},
        {"untitled", "width 11\nheight 11\n" + CROWN_ROWS + CROWN_COLUMNS,
         game_stage_text_write_stage(0, "untitled", CROWN) + "\n", ""},
        {"disagreeing-goal",
         "width 11\nheight 11\n" + CROWN_ROWS + CROWN_COLUMNS + "goal " + flipped(CROWN_GOAL, 3 * 11 + 5) + "\n", "",
         "the goal disagrees with the clues in row 4"},
        {"ten-wide", "width 10\nheight 11\n" + CROWN_ROWS + "columns\n8\n4,2\n6\n2,2\n7\n5,2\n7\n2,2\n6\n4,2\n", "",
         "a 10x11 puzzle (width x height); a stage is 11x11"},
        {"ambiguous",
         "width 11\nheight 11\nrows\n1\n1\n" + std::string(9, '\n') + "columns\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n", "",
         "several solutions"},
        {"unsolvable",
         "width 11\nheight 11\nrows\n11\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\ncolumns\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n", "",
         "no solution"},
        {"short-rows", "width 11\nheight 11\nrows\n1\n1\ncolumns\n1\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n", "",
         "rows: 2 lines; the puzzle has 11"},
        {"bad-run", "width 11\nheight 11\n" + CROWN_ROWS + "columns\n8\n4;2\n6\n2,2\n7\n5,2\n7\n2,2\n6\n4,2\n8\n", "",
         "line 17: '4;2' is not runs of 1..11 separated by commas"},
    };
    for (const Case& c : cases) {
        const std::string file = path(c.name + ".non");
        write(file, c.text);
        const Run imported = run({"import", file});
        // A refused puzzle gives status 1 and prints no block; a good one gives 0 and leaves the
        // error output empty.
        EXPECT_EQ(imported.status, c.err.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(imported.out, c.out) << c.name;
        EXPECT_EQ(imported.err, c.err.empty() ? "" : "zeplo-stages: " + cli_quoted(file) + ": " + c.err + "\n")
            << c.name;
    }
}

TEST_F(Tool, ImportNumbersThePrintedPuzzlesAndMarksThoseThatNeedGuessing) {
    // This picture has a single solution but cannot be reached without guessing, so import accepts
    // it and puts a remark above its block.
    const Stage guessing = picture({
        "######.#..#",
        "..##.#...#.",
        "###.##..##.",
        "#....#.##..",
        "###...#..#.",
        "########..#",
        "##.#.##.###",
        "...#...##.#",
        ".##.###.###",
        "..#...#.###",
        ".#.#..#.#..",
    });
    StageSource source;
    source.stages[0] = guessing;
    source.count = 1;
    write(path("guessing.txt"), game_stage_text_write(source));
    ASSERT_EQ(run({"export", path("guessing.txt"), "0", "--as", "png", path("guess.png")}).status, 0);

    const std::string full = "11x11:11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11";
    // A value-initialised Stage has to equal the picture with every cell filled, which is what 11
    // in all 22 lines demands.
    Stage filled{};
    // Two good puzzles stand between two bad arguments' worth of errors: the missing file uses up
    // no number, so guess.png gets 41 right after 40, and the status is 1 although both blocks are
    // printed.
    const Run imported = run({"import", "--first", "40", full, path("missing.non"), path("guess.png"), "11x11:3"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.out, game_stage_text_write_stage(40, "", filled) + "\n# needs guessing\n" +
                                game_stage_text_write_stage(41, "guess", guessing) + "\n");
    EXPECT_EQ(imported.err,
              "zeplo-stages: " + named("missing.non") + ": No such file or directory\n" +
                  "zeplo-stages: '11x11:3': a description holds 22 lines (11 columns, then 11 rows), not 1\n");

    // The numbers end at 99; what does not fit is refused, and a wrong number is a usage error.
    const Run last = run({"import", "--first", "99", full, full});
    // The first puzzle takes 99 and is still printed; only the second is refused.
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(last.out, game_stage_text_write_stage(99, "", filled) + "\n");
    EXPECT_EQ(last.err, "zeplo-stages: " + cli_quoted(full) + ": no stage number left; the last is 99\n");
    EXPECT_EQ(run({"import", "--first", "100", full}).status, 2);
}

// Every shipped stage goes out in each format and comes back as it was.
TEST_F(Tool, ExportThenImportGivesBackTheSameStages) {
    const std::string shipped = ZEPLO_SOURCE_DIR "/assets/stages/stages.txt";
    const StageSourceResult expected = game_stage_text_parse(text(shipped));
    ASSERT_TRUE(expected.ok);
    for (const std::string format : {"non", "description", "png"}) {
        const Run exported = run({"export", shipped, "all", "--as", format, path(format)});
        ASSERT_EQ(exported.status, 0) << exported.err;
        std::vector<std::string> args = {"import"};
        // The directory is listed in no particular order, while import numbers puzzles by their
        // place among the arguments. The sort below therefore decides which stage each file
        // becomes, and it starts after "import" to keep the command first.
        for (const auto& entry : std::filesystem::directory_iterator(path(format))) {
            args.push_back(entry.path().string());
        }
        ASSERT_EQ(args.size(), 1U + STAGE_COUNT) << format;
        std::sort(args.begin() + 1, args.end());
        const Run imported = run(args);
        ASSERT_EQ(imported.status, 0) << imported.err;
        const StageSourceResult back = game_stage_text_parse(imported.out);
        ASSERT_TRUE(back.ok) << format << ": " << back.error_line << ": " << back.error;
        EXPECT_EQ(back.source.stages, expected.source.stages) << format;
        // Only the non format carries a title. For the others import falls back on the file name
        // without its extension, here stage-37.
        EXPECT_EQ(back.source.titles[37], format == "non" ? expected.source.titles[37] : "stage-37") << format;
    }
    // One stage alone, from the built stage file, which holds no titles.
    for (const int stage : {0, 58, 99}) {
        for (const std::string format : {"non", "description", "png"}) {
            const std::string out = path("one." + format);
            ASSERT_EQ(
                run({"export", ZEPLO_TEST_DATA_DIR "/zeplo.stg", std::to_string(stage), "--as", format, out}).status,
                0);
            // With --first the lone puzzle gets its old number back. Its title is "one" in all
            // three formats, since the built file gives the non export no title to write. The
            // cells are compared with the shipped text, so the built file must agree with it too.
            const Run imported = run({"import", "--first", std::to_string(stage), out});
            EXPECT_EQ(imported.out, game_stage_text_write_stage(
                                        stage, "one", expected.source.stages[static_cast<std::size_t>(stage)]) +
                                        "\n")
                << format << " " << stage;
        }
    }
    // A description lists the columns before the rows, with slashes between lines, dots between
    // runs and 0 for an empty line.
    const Run described = run({"export", ZEPLO_TEST_DATA_DIR "/zeplo.stg", "1", "--as", "description", path("d.txt")});
    ASSERT_EQ(described.status, 0);
    EXPECT_EQ(text(path("d.txt")),
              "11x11:8/4.2/6/2.2/7/5.2/7/2.2/6/4.2/8/0/1.1.1/2.3.2/3.3.3/11/11/1.1.1.1.1.1/11/11/0/0\n");
    // An unknown format or a stage number past 99 is a usage error, status 2, unlike the status 1
    // of a puzzle that is refused.
    EXPECT_EQ(run({"export", shipped, "1", "--as", "gif", path("x")}).status, 2);
    EXPECT_EQ(run({"export", shipped, "100", "--as", "png", path("x")}).status, 2);
}

}  // namespace
