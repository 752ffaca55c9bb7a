/*
 * Checks how a host script's text becomes a list of timed commands, and how bad scripts are
 * refused. script_parse adds up the waits, stamps each command with its machine time and source
 * line, and sets end_us to the total; a recording gives absolute times with "at" instead. Errors
 * come as HostScriptError, whose message starts with file and line when a line is at fault.
 * script_load guards the file itself before its text counts, and pc_host_start must pass on a
 * script's error without having run any of it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host_fixture.h"
#include "platform/cli/command_line.h"
#include "platform/host.h"
#include "platform/hosts/script.h"

namespace {

using ::testing::StartsWith;

// The text also mixes in what the parser must put up with: comments, a blank line, leading spaces,
// a CR before the line end and a last line without one.
TEST(ScriptParse, CommandsRunAtTheSumOfTheWaitsBeforeThem) {
    const Script script = script_parse("demo.txt", "# a comment line\n"
                                                   "\n"
                                                   "wait 250   # trailing comment\n"
                                                   "move 319 199\n"
                                                   "  down right\n"
                                                   "wait 10\r\n"
                                                   "up right\n"
                                                   "click 5 6\n"
                                                   "key Enter\n"
                                                   "key a\n"
                                                   "shot out.png\n"
                                                   "dump out.bin\n"
                                                   "wait 1000");
    // Waits, comments and blank lines leave no command, and the click leaves three. The count is
    // asserted because the loop below indexes by it.
    ASSERT_EQ(script.commands.size(), 10U);
    struct Expected {
        ScriptAction action;
        std::uint64_t at_us;
        int line;
    };
    const Expected expected[] = {
        {ScriptAction::move, 250'000, 4},  {ScriptAction::down, 250'000, 5}, {ScriptAction::up, 260'000, 7},
        {ScriptAction::move, 260'000, 8},  {ScriptAction::down, 260'000, 8}, {ScriptAction::up, 310'000, 8},
        {ScriptAction::key, 310'000, 9},   {ScriptAction::key, 310'000, 10}, {ScriptAction::shot, 310'000, 11},
        {ScriptAction::dump, 310'000, 12},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.commands[i].action, expected[i].action);
        EXPECT_EQ(script.commands[i].at_us, expected[i].at_us);
        EXPECT_EQ(script.commands[i].line, expected[i].line);
    }
    // The closing wait has no command after it but still counts: 310 ms + 1'000 ms.
    EXPECT_EQ(script.end_us, 1'310'000U);
    EXPECT_EQ(script.commands[0].x, 319);
    EXPECT_EQ(script.commands[0].y, 199);
    // Buttons are stored as the driver's mask bits: left 1, right 2, middle 4.
    EXPECT_EQ(script.commands[1].button, 2);
    EXPECT_EQ(script.commands[4].button, 1);  // a click presses the left button unless told otherwise
    EXPECT_EQ(script.commands[6].key.code, 0x1C0D);
    // A one-letter name keeps its case: a ends in 0x61, where a capital A would end in 0x41.
    EXPECT_EQ(script.commands[7].key.code, 0x1E61);
    EXPECT_EQ(script.commands[8].file, "out.png");
}

TEST(ScriptParse, ClickTakesAButton) {
    const Script script = script_parse("s", "click 1 2 middle");
    ASSERT_EQ(script.commands.size(), 3U);
    // Index 0 is the click's move. The named button goes to the press and to the release, or the
    // button would stay down.
    EXPECT_EQ(script.commands[1].button, 4);
    EXPECT_EQ(script.commands[2].button, 4);
    // With no wait in the script, its whole length is the click's 50 ms hold.
    EXPECT_EQ(script.end_us, 50'000U);
}

TEST(ScriptParse, MalformedLinesNameFileAndLine) {
    struct Case {
        std::string line;
        std::string message;
    };
    const std::string long_name(90, 'k');
    // 4294967295 passes as a number and fails on the total, while 99999999999 already fails as a
    // number. Four hours are 14'400'000 ms, so "at 14400000.001" is over by a single microsecond.
    // The last line has 8 + 4089 = 4097 bytes, one too many.
    const Case cases[] = {
        {"jump 1", "unknown command 'jump'"},
        {"wait", "wait needs MS"},
        {"wait -5", "'-5' is not a number of milliseconds"},
        {"wait 10ms", "'10ms' is not a number of milliseconds"},
        {"wait 99999999999", "'99999999999' is not a number of milliseconds"},
        {"wait 1 2", "too many arguments: wait MS"},
        {"wait 4294967295", "the waits add up to more than 4 hours, the longest a script may run"},
        {"move 10", "move needs X Y"},
        {"move 320 0", "X must be a screen pixel 0..319, not '320'"},
        {"move 0 200", "Y must be a screen pixel 0..199, not '200'"},
        {"move x 0", "X must be a screen pixel 0..319, not 'x'"},
        {"click 1 2 left 4", "too many arguments: click X Y [B]"},
        {"click 1 2 centre", "unknown button 'centre' (left, right or middle)"},
        {"down", "down needs B"},
        {"up both", "unknown button 'both' (left, right or middle)"},
        {"key", "key needs NAME"},
        {"key Return", "unknown key 'Return'"},
        {"key ab", "unknown key 'ab'"},
        {"shot", "shot needs FILE"},
        {"dump a b", "too many arguments: dump FILE"},
        {"Wait 5", "unknown command 'Wait'"},
        // What a recording adds.
        {"at 2", "at 2 goes back in time: the script is at 5 ms already"},
        {"at 7.1234", "'7.1234' is not a machine time in milliseconds (1234 or 1234.567)"},
        {"at 7.", "'7.' is not a machine time in milliseconds (1234 or 1234.567)"},
        {"at 14400000.001", "the waits add up to more than 4 hours, the longest a script may run"},
        {"mouse 8 0 0", "B must be a driver button mask 0..7, not '8'"},
        {"mouse 1 640 0", "X (driver units) must be a screen pixel 0..639, not '640'"},
        {"mouse 1 2", "mouse needs B X Y"},
        {"press 1C0D0", "'1C0D0' is not a key code in hexadecimal"},
        {"release xy", "'xy' is not a key make code in hexadecimal"},
        {"frame 12G", "'12G' is not a frame checksum (16 hex digits)"},
        {"quit now", "quit takes no arguments"},
        {"recording 0.1.0 start 5", "recording must be the first command"},
        // A bad word is quoted up to its 40th character, and a line may not be longer than 4 KiB.
        {"key " + long_name, "unknown key '" + long_name.substr(0, 38) + "..." + long_name.substr(0, 38) + "'"},
        {"wait 5 #" + std::string(4089, ' '), "longer than a line may be (4096 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            // The good wait behind the bad line must not hide the error.
            script_parse("play.txt", "wait 5\n# fine so far\n" + c.line + "\nwait 5\n");
            ADD_FAILURE() << "accepted";
        } catch (const HostScriptError& error) {
            EXPECT_EQ(error.message, std::string("play.txt:3: ") + c.message);
        }
    }
}

// Four hours of waits, a click's hold included, and no more: a script ends in a time someone can wait for.
TEST(ScriptParse, TheWaitsAddUpToFourHoursAtMost) {
    // 14'399'000 + 950 ms of waits and the click's 50 ms come to exactly four hours, which is
    // still allowed.
    EXPECT_EQ(script_parse("s", "wait 14399000\nwait 950\nclick 1 2\n").end_us, SCRIPT_MAX_US);
    try {
        script_parse("s", "wait 14400000\nclick 1 2\n");
        ADD_FAILURE() << "accepted";
    } catch (const HostScriptError& error) {
        EXPECT_EQ(error.message, "s:2: the waits add up to more than 4 hours, the longest a script may run");
    }
}

TEST(ScriptParse, ARecordingFixesTheStartAndRunsAtAbsoluteTimes) {
    // The header carries the running program's version, since a recording of another one is
    // refused. "at" sets the time rather than adding to it, and "mouse" takes driver units, so x
    // may go up to 639.
    const Script script = script_parse("game.rec", "# zeplo recording\n"
                                                   "recording " +
                                                       std::string(cli_version()) +
                                                       " start 43200 mute\n"
                                                       "at 0\n"
                                                       "mouse 3 639 199\n"
                                                       "at 1400.656\n"
                                                       "press 1C0D\n"
                                                       "release 1C\n"
                                                       "at 2000.5\n"
                                                       "frame 00FF00FF00FF00FF\n"
                                                       "quit\n");
    ASSERT_TRUE(script.recording);
    // 43'200 seconds after midnight is noon.
    EXPECT_EQ(script.recording->start_seconds, 43'200U);
    EXPECT_TRUE(script.recording->mute);
    EXPECT_EQ(script.recording_line, 2);
    // The "at" lines only set the time, so five commands remain.
    ASSERT_EQ(script.commands.size(), 5U);
    EXPECT_EQ(script.commands[0].action, ScriptAction::mouse);
    EXPECT_EQ(script.commands[0].button, 3);
    EXPECT_EQ(script.commands[0].x, 639);
    EXPECT_EQ(script.commands[1].action, ScriptAction::press);
    // The three decimals are microseconds: 1400.656 ms is 1'400'656 us.
    EXPECT_EQ(script.commands[1].at_us, 1'400'656U);
    EXPECT_EQ(script.commands[1].key.code, 0x1C0D);
    // A release names just the make code, the high byte of the press's 0x1C0D.
    EXPECT_EQ(script.commands[2].key.make, 0x1C);
    EXPECT_EQ(script.commands[3].checksum, 0x00FF00FF00FF00FFU);
    EXPECT_EQ(script.commands[3].at_us, 2'000'500U);
    EXPECT_EQ(script.commands[4].action, ScriptAction::quit);
}

TEST(ScriptParse, ARecordingOfAnotherVersionIsRefusedAtItsFirstLine) {
    try {
        script_parse("old.rec", "recording 0.0.1 start 0\nat 5\n");
        ADD_FAILURE() << "accepted";
    } catch (const HostScriptError& error) {
        EXPECT_EQ(error.message, "old.rec:1: recorded by zeplo '0.0.1'; this is zeplo " + std::string(cli_version()) +
                                     ", which would not replay it the same");
    }
}

TEST(ScriptParse, ALineOfFourKiBIsTaken) {
    // "wait 5 #" is 8 bytes, so 4088 spaces fill the line to exactly 4096.
    EXPECT_EQ(script_parse("play.txt", "wait 5 #" + std::string(4088, ' ') + "\n").end_us, 5000u);
}

// A file that is no script is refused before anything of it is kept, one longer than 64 MiB unread.
TEST(ScriptLoad, AFileThatIsNoScriptIsRefusedWithItsReason) {
    const auto directory = std::filesystem::temp_directory_path();
    const auto longer = directory / ("zeplo-long-" + std::to_string(::getpid()) + ".script");
    // The stream is a temporary that closes at the end of this statement, so the resize works on a
    // finished file. It stretches the file to one byte over the limit without the test writing 64
    // MiB.
    std::ofstream(longer).put('\n');
    std::filesystem::resize_file(longer, SCRIPT_MAX_BYTES + 1);
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    // The temporary directory differs between machines, so cli_quoted forms the expected name
    // there. /dev/zero never ends, so a loader that tried to read all of it would not come back.
    const Case cases[] = {
        {"/nonexistent/zeplo/script.txt", "'/nonexistent/zeplo/script.txt': No such file or directory"},
        {directory, cli_quoted(directory.string()) + ": a directory, not a regular file"},
        {"/dev/zero", "'/dev/zero': a character device, not a regular file"},
        {longer, cli_quoted(longer.string()) + ": longer than a script may be (64 MiB)"},
    };
    for (const Case& c : cases) {
        try {
            script_load(c.file);
            ADD_FAILURE() << c.file << " accepted";
        } catch (const HostScriptError& error) {
            EXPECT_EQ(error.message, c.message);
        }
    }
    // This test has no HostTest fixture to tidy up after it, so it removes its own file.
    std::filesystem::remove(longer);
}

// The fixture removes the files named by test_file and stops the host, also if a start succeeds
// against expectation.
class ScriptStart : public HostTest {};

TEST_F(ScriptStart, AMalformedLineStopsTheStartBeforeAnythingRuns) {
    const auto shot = test_file(".png");
    // A file left under this name by an earlier run would make the last check fail.
    std::filesystem::remove(shot);
    // The shot comes first and is due at time 0, so a host that ran commands while still parsing
    // would write it before reaching the bad third line, where move has one argument too many.
    const auto script = write_script("shot " + shot.string() + "\nwait 10\nmove 1 2 3\n");
    HostOptions options;
    options.headless = true;
    options.script = script;
    try {
        pc_host_start(options);
        ADD_FAILURE() << "started";
    } catch (const HostScriptError& error) {
        // The path is quoted here because the host loads the script from a file; script_parse puts
        // the name it is given in front as it stands. Only the place is checked, as the wording
        // has its own test above.
        EXPECT_THAT(error.message, StartsWith(cli_quoted(script.string()) + ":3: "));
    }
    EXPECT_FALSE(pc_host_running());
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
