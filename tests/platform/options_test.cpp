/*
 * Checks how pc_parse_host_option reads the front of an argument list. It returns how many
 * arguments it used, 0 when the first is no host option, and writes the value into the HostOptions
 * it was given; a missing or bad value throws HostOptionError with a one-line message. The help
 * text is held against a list of the same option names.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/host.h"

namespace {

// Lets a test write its arguments as a braced list.
int parse(std::vector<std::string_view> args, HostOptions& options) { return pc_parse_host_option(args, options); }

TEST(HostOptions, EachOptionSetsItsField) {
    HostOptions o;
    EXPECT_EQ(parse({"--headless", "x"}, o), 1);
    EXPECT_EQ(parse({"--fullscreen"}, o), 1);
    EXPECT_EQ(parse({"--no-aspect"}, o), 1);
    EXPECT_EQ(parse({"--mute"}, o), 1);
    // A value in the next argument makes the count 2, and --mute behind it is left for the next
    // call. The form with an equals sign, as in --wav=out.wav, counts 1.
    EXPECT_EQ(parse({"--script", "run.txt", "--mute"}, o), 2);
    EXPECT_EQ(parse({"--data", "/d"}, o), 2);
    EXPECT_EQ(parse({"--scale", "16"}, o), 2);
    EXPECT_EQ(parse({"--opl", "mame"}, o), 2);
    EXPECT_EQ(parse({"--wav=out.wav"}, o), 1);
    EXPECT_EQ(parse({"--opl-log", "chip.log"}, o), 2);
    EXPECT_EQ(parse({"--gif", "run.gif"}, o), 2);
    EXPECT_EQ(parse({"--gif-scale=3"}, o), 1);
    EXPECT_EQ(parse({"--gif-aspect"}, o), 1);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.aspect);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_EQ(o.data_dir, "/d");
    EXPECT_EQ(o.scale, 16);
    EXPECT_EQ(o.opl, OplCore::mame);
    EXPECT_EQ(o.wav, "out.wav");
    EXPECT_EQ(o.opl_log, "chip.log");
    EXPECT_EQ(o.gif, "run.gif");
    EXPECT_EQ(o.gif_scale, 3);
    EXPECT_TRUE(o.gif_aspect);
}

TEST(HostOptions, OtherArgumentsAreLeftToTheProgram) {
    HostOptions o;
    // A name must match as a whole, so --scaled is not --scale, and a switch such as --headless
    // takes no value.
    for (const std::string_view arg : {"view", "--help", "-h", "--scaled", "--headless=1", "--oplx", ""}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(parse({arg, "2"}, o), 0);
    }
    EXPECT_EQ(parse({}, o), 0);
}

TEST(HostOptions, BadValuesAreOneLineErrors) {
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    };
    // A missing value gives the bare message, while an empty one, as in --scale=, is quoted as ''.
    // The long value keeps its first 38 and last 38 characters around three dots.
    const std::vector<Case> cases = {
        {{"--script"}, "--script needs a file name"},
        {{"--data"}, "--data needs a directory"},
        {{"--scale"}, "--scale needs a number 1..16"},
        {{"--scale", "0"}, "--scale needs a number 1..16, not '0'"},
        {{"--scale", "17"}, "--scale needs a number 1..16, not '17'"},
        {{"--scale", "2x"}, "--scale needs a number 1..16, not '2x'"},
        {{"--scale="}, "--scale needs a number 1..16, not ''"},
        {{"--opl", "adlib"}, "--opl needs nuked or mame, not 'adlib'"},
        {{"--wav"}, "--wav needs a file name"},
        {{"--gif"}, "--gif needs a file name"},
        {{"--gif-scale", "0"}, "--gif-scale needs a number 1..16, not '0'"},
        {{"--gif-scale=1.5"}, "--gif-scale needs a number 1..16, not '1.5'"},
        // A long bad value is quoted by its ends.
        {{"--opl", "01234567890123456789012345678901234567-and-more-and-more-and-the-end-0123456789012345678901"},
         "--opl needs nuked or mame, not "
         "'01234567890123456789012345678901234567...ore-and-the-end-0123456789012345678901'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HostOptions o;
        try {
            parse(c.args, o);
            // Reached only if the parser returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const HostOptionError& error) {
            EXPECT_EQ(error.message, c.message);
        }
    }
}

TEST(HostOptions, HelpNamesEveryOption) {
    const std::string_view help = pc_host_options_help();
    // The space after --opl and --gif keeps --opl-log or --gif-scale from passing for them.
    for (const char* name : {"--headless", "--script", "--data", "--scale", "--fullscreen", "--no-aspect", "--mute",
                             "--opl ", "--wav", "--opl-log", "--gif ", "--gif-scale", "--gif-aspect"}) {
        EXPECT_NE(help.find(name), std::string_view::npos) << name;
    }
}

}  // namespace
