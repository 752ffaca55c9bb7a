// --gif end to end: a headless game recorded as an animated GIF shows at each machine time what a dump of the
// screen at that time holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game/options.h"
#include "game/program.h"
#include "game_harness.h"
#include "gif_frames.h"
#include "platform/devices/video.h"

namespace {

// A script that knows the machine time of each line, and where it took its dumps.
struct TimedScript {
    std::string text;
    std::uint64_t ms = 0;
    std::vector<std::pair<std::string, std::uint64_t>> dumps;

    void add(std::string_view lines, std::uint64_t takes_ms = 0) {
        text += lines;
        ms += takes_ms;
    }
    void wait(std::uint64_t wait_ms) { add("wait " + std::to_string(wait_ms) + "\n", wait_ms); }
    // A dump, and a still 50 ms after it: a GIF's times count hundredths, and the frames come 20 ms apart at
    // the closest, so a dump shows what the GIF does where the screen stands still around it.
    void dump(const std::string& file) {
        add("dump " + file + "\n");
        dumps.emplace_back(file, ms);
        wait(50);
    }
};

class GifRun : public GameTest {};

TEST_F(GifRun, TheFramesAreTheScreenAtTheirMachineTimes) {
    TimedScript script;
    script.wait(600);
    script.dump(file("title.dump"));
    script.wait(400);
    script.add("key Enter\n");
    script.wait(300);
    script.dump(file("picture.dump"));
    script.add("key Enter\n");
    script.wait(500);
    script.add("move 2 196\n");
    script.wait(100);
    script.dump(file("board.dump"));
    for (int column = 0; column < 3; ++column) {
        script.add(click_cell(column, 1), 100);
        script.add(click_cell(column, 2, true), 100);
        script.wait(100);
        script.dump(file("cells" + std::to_string(column) + ".dump"));
    }
    script.add("move 150 120\ndown left\n");  // a drag along a row
    script.wait(40);
    script.add("move 200 120\n");
    script.wait(40);
    script.add("up left\n");
    script.wait(100);
    script.dump(file("drag.dump"));
    script.add("key Right\n");
    script.wait(300);
    script.dump(file("next.dump"));
    script.wait(200);

    const std::string script_file = file("script.txt");
    std::ofstream(script_file) << script.text;
    GameOptions options;
    options.host.headless = true;
    options.host.mute = true;
    options.host.script = script_file;
    options.host.data_dir = data();
    options.host.gif = file("run.gif");
    options.seed = 3;
    ASSERT_EQ(game_run(options), 0);

    const GifMovie movie = gif_read(file("run.gif"));
    ASSERT_EQ(movie.width, VIDEO_WIDTH);
    ASSERT_EQ(movie.height, VIDEO_HEIGHT);
    // The last frame stays until the run ends, a poll after the script's last wait.
    EXPECT_EQ((movie.frames.back().start_cs + movie.frames.back().delay_cs) * 10, script.ms);
    std::vector<std::uint32_t> before;
    for (const auto& [name, ms] : script.dumps) {
        const Dump d = dump(name);
        std::vector<std::uint32_t> screen(VIDEO_FRAME_BYTES);
        for (std::size_t i = 0; i < screen.size(); ++i) {
            const std::size_t entry = d.frame[i] * std::size_t{3};
            screen[i] = std::uint32_t{pc_dac_to_8bit(d.dac[entry])} << 16 |
                        std::uint32_t{pc_dac_to_8bit(d.dac[entry + 1])} << 8 | pc_dac_to_8bit(d.dac[entry + 2]);
        }
        EXPECT_TRUE(movie.at(ms / 10).screen == screen) << name << " at " << ms << " ms";
        EXPECT_TRUE(screen != before) << name << ": the same screen as the dump before shows nothing new";
        before = screen;
    }
}

}  // namespace
