// The help screens end to end: shown over the screen, closed by the left button, the screen restored.
#include <gtest/gtest.h>

#include <string>

#include "game/layout.h"
#include "game_harness.h"

namespace {

// Some pixel of the heading's rows in the heading's gradient colours 84..99.
bool shows_heading(const Dump& d) {
    for (int y = 10; y < 26; ++y) {
        for (int x = 20; x < 100; ++x) {
            if (d.at(x, y) >= 84 && d.at(x, y) <= 99) return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(GameTest, PlayHelpOpensOnAClickAndTheNextClickPutsTheScreenBack) {
    std::string script(TO_PLAY);
    script += "move 30 20\nwait 50\ndump before.dump\n";
    script += "click 30 20\nwait 800\ndump help.dump\n";
    script += "click 30 20\nwait 500\ndump after.dump\n";
    ASSERT_EQ(run(script), 0);
    const Dump before = dump("before.dump");
    const Dump help = dump("help.dump");
    EXPECT_TRUE(shows_heading(help));
    EXPECT_EQ(help.at(200, 5), 0);  // the screen is black behind the text
    const Dump after = dump("after.dump");
    EXPECT_EQ(after.frame, before.frame);
}

TEST_F(GameTest, ALeftButtonHeldPastTheHeadingClosesTheHelpAtOnce) {
    std::string script(TO_PLAY);
    script += "move 30 20\nwait 50\ndump before.dump\n";
    script += "down left\nwait 400\nup left\nwait 600\ndump after.dump\n";
    ASSERT_EQ(run(script), 0);
    EXPECT_EQ(dump("after.dump").frame, dump("before.dump").frame);
}

TEST_F(GameTest, EditorHelpOpensFromTheEditorAndReturnsToIt) {
    std::string script(TO_PLAY);
    script += "key a\nwait 100\nmove 30 20\nwait 50\ndump editor.dump\n";
    // A key pressed while the help shows waits in the buffer for the editor's next poll.
    script += "click 30 20\nwait 800\ndump help.dump\nkey 1\nwait 60\nclick 30 20\nwait 500\n";
    script += "move 2 196\nwait 50\ndump filled.dump\n";
    ASSERT_EQ(run(script), 0);
    const Dump help = dump("help.dump");
    EXPECT_TRUE(shows_heading(help));
    EXPECT_NE(help.frame, dump("editor.dump").frame);
    // Back in the editor, which then took key 1 and filled the stage.
    const Dump filled = dump("filled.dump");
    EXPECT_EQ(cell_look(filled, 5, 5), 0);
    EXPECT_EQ(filled.at(317, 199), STAGE_BAR_COLOUR);
}
