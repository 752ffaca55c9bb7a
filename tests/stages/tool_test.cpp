// zeplo-stages from the command line, as a user runs it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/stage_text.h"
#include "tool_fixture.h"

namespace {

// Builds the text of a whole source in which the given stages replace the filled defaults and
// carry a title. The number is used directly as an index with no range check, so callers must keep
// it within 0..99; a number given twice keeps the later cells.
std::string source_with(const std::vector<std::pair<int, Stage>>& stages) {
    StageSource source;  // every other stage entirely filled
    for (const auto& [number, cells] : stages) {
        source.stages[static_cast<std::size_t>(number)] = cells;
        source.titles[static_cast<std::size_t>(number)] = "picture " + std::to_string(number);
    }
    return game_stage_text_write(source);
}

// Dumping and building must be inverse steps, so the check is on the bytes of the rebuilt file.
// The shipped stages give realistic input, the random ones mixtures that no drawn picture is
// likely to have.
TEST_F(Tool, DumpThenBuildGivesTheSameBytes) {
    expect_round_trip(ZEPLO_TEST_DATA_DIR "/zeplo.stg");
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::string bytes(STAGE_FILE_BYTES, '\0');
    for (char& byte : bytes) {
        // The remainder keeps the byte in 0..2, the values of a cell; a larger one such as 7 would
        // make the dump fail, as the test of odd bytes shows.
        byte = static_cast<char>(random() % 3);
    }
    write(path("random.stg"), bytes);
    expect_round_trip(path("random.stg"));
}

TEST_F(Tool, BuildWritesExactlyTheStagesOverALongerFile) {
    // The old file is 50 bytes too long and holds ones where the build writes zeros. Overwriting
    // without truncating would leave a tail of ones, and the comparison below would catch it.
    write(path("long.stg"), std::string(STAGE_FILE_BYTES + 50, '\1'));
    write(path("source.txt"), source_with({}));
    ASSERT_EQ(run({"build", path("source.txt"), path("long.stg")}).status, 0);
    // An entirely filled stage is a run of zero bytes, so the default source builds to zeros
    // throughout.
    EXPECT_EQ(text(path("long.stg")), std::string(STAGE_FILE_BYTES, '\0'));
}

TEST_F(Tool, DumpReportsWhatTheTextCannotHold) {
    std::string bytes(STAGE_FILE_BYTES, '\2');
    // A stage takes 121 bytes, stored column by column. Offset 1234 is 10 * 121 + 24, and 24 is 2
    // * 11 + 2, hence stage 10, column 2, row 2, counted from 0.
    bytes[1234] = '\7';
    write(path("odd.stg"), bytes);
    const Run odd = run({"dump", path("odd.stg")});
    EXPECT_EQ(odd.status, 1);
    // Ten good stages come before the bad byte, yet stdout stays empty: a failed dump must not
    // leave half a source behind.
    EXPECT_EQ(odd.out, "");
    EXPECT_NE(odd.err.find("byte 7 at offset 1234 (stage 10, column 2, row 2)"), std::string::npos) << odd.err;

    // The bytes themselves are valid cells, so the length alone causes the refusal.
    write(path("short.stg"), std::string(500, '\2'));
    const Run short_file = run({"dump", path("short.stg")});
    EXPECT_EQ(short_file.status, 1);
    EXPECT_NE(short_file.err.find("500 bytes; a stage file holds 12100"), std::string::npos) << short_file.err;
}

TEST_F(Tool, BuildNamesTheFileAndLineOfAFault) {
    std::string source = source_with({});
    source.replace(source.find("###########"), 11, "####-######");
    write(path("bad.txt"), source);
    const Run bad = run({"build", path("bad.txt"), path("never.stg")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "zeplo-stages: " + named("bad.txt") +
                           ":2: cell 5 is '-', not '#' (filled), '.' (empty) or 'x' (marked)\n");
    // The output path must not even be created when the source is refused.
    EXPECT_FALSE(std::filesystem::exists(path("never.stg")));
}

// A source has no size of its own: past 1 MiB the tool refuses the file unread and says so, even a file of a GiB.
TEST_F(Tool, AnInputOverOneMiBIsRefusedUnreadInOneLine) {
    write(path("huge.txt"), "stage 0:\n");
    // Growing the file pads it with zero bytes, which spares the test from writing a GiB itself.
    std::filesystem::resize_file(path("huge.txt"), std::uintmax_t{1} << 30);
    const Run huge = run({"build", path("huge.txt"), path("never.stg")});
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.err,
              "zeplo-stages: " + named("huge.txt") + ": over 1 MiB, longer than any stage source or puzzle file\n");
    EXPECT_FALSE(std::filesystem::exists(path("never.stg")));
    // import says so in one line too, and nothing more.
    write(path("long.non"), std::string((std::size_t{1} << 20) + 1, '#'));
    // The file is 1048577 bytes long, one more than the limit, so this pins the boundary closely
    // where the GiB file does not.
    const Run long_import = run({"import", path("long.non")});
    EXPECT_EQ(long_import.status, 1);
    EXPECT_EQ(long_import.err,
              "zeplo-stages: " + named("long.non") + ": over 1 MiB, longer than any stage source or puzzle file\n");
}

TEST_F(Tool, CheckClassifiesEveryStageAndFailsOnAnyNotUnique) {
    Stage empty{};
    empty.fill(CELL_PLAIN);
    Stage diagonal = empty;  // its clues fit the other diagonal too
    diagonal[0] = CELL_FILLED;
    // Cells are indexed as column * 11 + row, so index 12 is column 1, row 1. Columns 0 and 1 and
    // rows 0 and 1 each have the clue 1, which the cells at indices 1 and 11 satisfy equally well.
    diagonal[GRID_SIZE + 1] = CELL_FILLED;
    write(path("source.txt"), source_with({{0, empty}, {5, diagonal}}));
    const Run checked = run({"check", path("source.txt")});
    // One stage that is not unique is enough for status 1, but the full report still goes to
    // stdout, as the next checks need.
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("stage  0  no filled cell"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("stage  5  several solutions"), std::string::npos) << checked.out;
    // Stage 6 was left at the filled default: each line has the clue 11, which a single pass
    // settles. The other 98 stages count as good for the same reason.
    EXPECT_NE(checked.out.find("stage  6  unique and line-solvable   passes  1  difficulty    0"), std::string::npos);
    EXPECT_NE(checked.out.find("98 of 100 stages unique and line-solvable"), std::string::npos);

    // The same command also takes a binary stage file in place of a text source.
    const Run shipped = run({"check", ZEPLO_TEST_DATA_DIR "/zeplo.stg"});
    EXPECT_EQ(shipped.status, 0);
    EXPECT_NE(shipped.out.find("100 of 100 stages unique and line-solvable"), std::string::npos);
}

TEST_F(Tool, ShowDrawsThePictureWithItsClues) {
    Stage corner{};
    corner.fill(CELL_MARKED);
    for (int i = 0; i < GRID_SIZE; ++i) {
        corner[static_cast<std::size_t>(i)] = CELL_FILLED;                   // column 0
        corner[static_cast<std::size_t>(i * GRID_SIZE + 10)] = CELL_FILLED;  // row 10
    }
    // This lone cell at column 5, row 4 gives that row and that column two runs each. The column's
    // second run comes from row 10, so the column clues need two lines above the picture and the
    // row clue reads 1 1.
    corner[static_cast<std::size_t>(5 * GRID_SIZE + 4)] = CELL_FILLED;
    write(path("source.txt"), source_with({{9, corner}}));
    const Run shown = run({"show", path("source.txt"), "9"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "stage 9: picture 9\n"
                         "                    1                \n"
                         "    11  1  1  1  1  1  1  1  1  1  1 \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "1 1  #  x  x  x  x  #  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         "  1  #  x  x  x  x  x  x  x  x  x  x \n"
                         " 11  #  #  #  #  #  #  #  #  #  #  # \n");
    // Stage numbers end at 99. A bad argument gives status 2, whereas a fault in a file's content
    // gives 1.
    EXPECT_EQ(run({"show", path("source.txt"), "100"}).status, 2);
}

TEST_F(Tool, SolvePrintsTheClassAndTheSolutions) {
    const Run full = run({"solve", "11x11:11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11"});
    EXPECT_EQ(full.status, 0);
    std::string expected = "one solution, line logic alone finds it (passes 1, difficulty 0)\n";
    for (int row = 0; row < GRID_SIZE; ++row) {
        expected += "###########\n";
    }
    EXPECT_EQ(full.out, expected);

    // With one cell per row and column, any placement with no shared row or column fits, so there
    // are many solutions.
    const Run several = run({"solve", "11x11:1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1"});
    EXPECT_TRUE(several.out.starts_with("several solutions; two of them:\n")) << several.out;
    // Each printed solution has 11 filled cells, so two complete pictures give 22.
    EXPECT_EQ(std::count(several.out.begin(), several.out.end(), '#'), 22);

    // Empty entries are lines without a filled cell. The first column asks for three cells while
    // the rows allow none, so the clues contradict each other; that is an answer on stdout, unlike
    // the malformed description below.
    EXPECT_EQ(run({"solve", "11x11:3/////////////////////"}).out, "no solution\n");
    const Run wrong = run({"solve", "11x11:3"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "zeplo-stages: a description holds 22 lines (11 columns, then 11 rows), not 1\n"
                         "Try 'zeplo-stages --help' for more information.\n");
    EXPECT_EQ(run({"frobnicate"}).status, 2);
}

TEST_F(Tool, ImportFixPrintsTheFixedStageAndListsTheChangedCells) {
    // Columns and rows 0, 1, 9 and 10 each want one cell, so the four cells can be paired in 24
    // ways.
    const std::string pairs = "11x11:1/1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/0/0/1/1";
    EXPECT_EQ(run({"import", pairs}).err, "zeplo-stages: " + cli_quoted(pairs) + ": several solutions\n");
    const Run fixed = run({"import", "--fix", "--first", "4", pairs});
    EXPECT_EQ(fixed.status, 0);
    // The fix starts from the main diagonal, adds a cell in the second row and drops the one in
    // the tenth. The run of 2 in the second row then forces the corner, and one solution remains.
    EXPECT_EQ(fixed.out, "stage 4:\n"
                         "#..........\n"
                         "##.........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "..........#\n\n");
    // Changes go to stderr, so stdout holds nothing but the stage source. Rows and columns are
    // counted from 1 here, unlike the offsets in a dump error.
    EXPECT_EQ(fixed.err, "zeplo-stages: " + cli_quoted(pairs) + ": row 2, column 1: empty → filled\nzeplo-stages: " +
                             cli_quoted(pairs) + ": row 10, column 10: filled → empty\n");
    // A puzzle that needs no fix is printed as it is, without a line on stderr.
    const Run fit = run({"import", "--fix", "11x11:1/0/0/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0/0/0"});
    EXPECT_EQ(fit.status, 0);
    // Without --first the numbering starts at stage 0.
    EXPECT_TRUE(fit.out.starts_with("stage 0:\n#..........\n")) << fit.out;
    EXPECT_EQ(fit.err, "");
    // Contradictory clues give no picture to start from, so --fix reports them as unsolvable.
    EXPECT_EQ(run({"import", "--fix", "11x11:3/////////////////////"}).err,
              "zeplo-stages: '11x11:3/////////////////////': no solution\n");
}

// import's options stand anywhere among its inputs, each once; a negative number is a bad value, not an option.
TEST_F(Tool, OptionsStandAnywhereOnceAndANegativeNumberIsABadValue) {
    const std::string full = "11x11:11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11/11";
    const Run after = run({"import", full, "--first", "7"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_TRUE(after.out.starts_with("stage 7:\n")) << after.out;
    // The .stg paths named here are not created, so the expected messages also show that arguments
    // are judged before a file is opened.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"import", "--first", "1", "--first", "2", full},
         "--first is given twice; import numbers its stages from one N"},
        {{"import", full, "--first"}, "--first needs a stage number N"},
        {{"import", "--first", "-1", full}, "bad value '-1': a stage number is 0..99"},
        {{"show", path("x.stg"), "-1"}, "bad value '-1': a stage number is 0..99"},
        {{"export", path("x.stg"), "-3", "--as", "non", path("x.non")}, "bad value '-3': a stage number is 0..99"},
    };
    for (const auto& [args, message] : cases) {
        const Run wrong = run(args);
        EXPECT_EQ(wrong.status, 2) << message;
        EXPECT_EQ(wrong.err, "zeplo-stages: " + message + "\nTry 'zeplo-stages --help' for more information.\n");
    }
}

TEST_F(Tool, GenerateGivesTheSameSourceForASeedAndCheckPassesIt) {
    const std::vector<std::string> args = {"generate", "--count", "12", "--seed", "77", "--difficulty", "hard"};
    const Run first = run(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(run(args).out, first.out);
    EXPECT_NE(run({"generate", "--count", "12", "--seed", "78", "--difficulty", "hard"}).out, first.out);
    EXPECT_TRUE(first.out.starts_with("stage 0: hard 1 of seed 77\n")) << first.out;

    write(path("hard.txt"), first.out);
    const Run checked = run({"check", path("hard.txt")});
    // The source holds only 12 stages; the other 88 default to filled, which is unique too, so the
    // total still comes to 100.
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("100 of 100 stages unique and line-solvable"), std::string::npos) << checked.out;

    // Two stages from 98 end exactly at 99, the last slot. Difficulty and seed are left out, so
    // the titles also pin their defaults, medium and 1.
    const Run numbered = run({"generate", "--count", "2", "--first", "98", "--style", "noise"});
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    EXPECT_TRUE(numbered.out.starts_with("stage 98: medium 1 of seed 1\n")) << numbered.out;
    EXPECT_NE(numbered.out.find("\nstage 99: medium 2 of seed 1\n"), std::string::npos) << numbered.out;
}

TEST_F(Tool, GenerateRefusesABadCommandLineInOneLine) {
    // The limits are tested just outside the range, 0 and 101 for --count. A start at 95 leaves
    // stages 95..99, which is 5, so asking for 10 is refused rather than cut short.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--count", "0"}, "--count needs a number 1..100, not '0'"},
        {{"--count", "101"}, "--count needs a number 1..100, not '101'"},
        {{"--count", "ten"}, "--count needs a number 1..100, not 'ten'"},
        {{"--difficulty", "brutal"}, "--difficulty needs easy, medium or hard, not 'brutal'"},
        {{"--seed", "-4"}, "--seed needs a number 0..18446744073709551615, not '-4'"},
        {{"--seed", "12x"}, "--seed needs a number 0..18446744073709551615, not '12x'"},
        {{"--style", "plaid"}, "--style needs picture or noise, not 'plaid'"},
        {{"--first", "95", "--count", "10"}, "--first 95 leaves room for 5 stages, not 10"},
        {{"--count"}, "--count needs a value"},
        {{"--size", "3"}, "unknown option '--size'"},
    };
    // The pair is taken by value because the subcommand is inserted into the arguments, which the
    // const table would not allow.
    for (auto [args, message] : cases) {
        args.insert(args.begin(), "generate");
        const Run wrong = run(args);
        EXPECT_EQ(wrong.status, 2) << message;
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err, "zeplo-stages: " + message + "\nTry 'zeplo-stages --help' for more information.\n");
    }
}

}  // namespace
