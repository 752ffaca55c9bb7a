// The window's title names the stage, the editor and the file of a save that has just succeeded; the screen never
// shows it.
#include <gtest/gtest.h>

#include <string>

#include "game_harness.h"
#include "platform/devices/device_feed.h"

namespace {

struct Case {
    std::string keys;  // after TO_PLAY
    bool stage_file;   // zeplo.stg exists, so that F2 can save
    std::string title;
};

}  // namespace

using CaptionTest = GameTest;

TEST_F(CaptionTest, TheTitleNamesTheStageTheEditorAndASaveForAFewSeconds) {
    const std::string saved = " — saved to " + (data() / "zeplo.stg").string();
    const Case cases[] = {
        {"wait 100\n", true, "zeplo — stage 0"},
        {"key End\nwait 100\n", true, "zeplo — stage 99"},
        {"key Right\nwait 100\nkey a\nwait 100\nkey Right\nwait 100\n", true, "zeplo — stage 2 — editor"},
        {"key a\nwait 100\nkey F2\nwait 100\n", true, "zeplo — stage 0 — editor" + saved},
        {"key a\nwait 100\nkey F2\nwait 100\nclick 30 76\nwait 600\n", true, "zeplo — stage 0" + saved},
        {"key a\nwait 100\nkey F2\nwait 3200\n", true, "zeplo — stage 0 — editor"},
        {"key a\nwait 100\nkey F2\nwait 100\n", false, "zeplo — stage 0 — editor"},  // nothing was saved
    };
    for (const Case& c : cases) {
        if (!c.stage_file) std::filesystem::remove(data() / "zeplo.stg");
        ASSERT_EQ(run(std::string(TO_PLAY) + c.keys), 0) << c.keys;
        EXPECT_EQ(pc_video_caption(), c.title) << c.keys;
    }
}
