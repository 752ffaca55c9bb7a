/*
 * Checks the PNG shot and the raw dump of the screen, both called directly and run from a host
 * script. The Capture fixture puts two known colours and three marked pixels on a mode 13h screen,
 * and its tests read the written files back and compare them with those values or with the live
 * frame and colour table. The ScriptCapture tests build their own script, start the host with it
 * and then advance the clock so that its commands run. A failed write comes back as a line of text
 * from a direct call, and goes to stderr from a script.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "host_fixture.h"
#include "platform/cli/command_line.h"
#include "platform/devices/clock.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/formats/png_image.h"
#include "platform/host.h"

namespace {

using ::testing::EndsWith;

class Capture : public HostTest {
protected:
    void SetUp() override {
        start_headless("wait 60000\n");
        pc_video_set_mode(VideoMode::mode13);
        // Entry 1: the three widening cases; entry 2: white.
        pc_dac_set_write_index(1);
        // The write index is set once and moves on by itself after three values, so the second
        // triple lands in entry 2.
        for (const std::uint8_t value : {0x01, 0x20, 0x3F, 0x3F, 0x3F, 0x3F}) {
            pc_dac_write(value);
        }
        const auto frame = pc_video_frame();
        frame[0] = 1;
        frame[VIDEO_WIDTH - 1] = 2;
        frame[VIDEO_FRAME_BYTES - 1] = 1;
    }

    // Red, green and blue of pixel (x, y) of an RGB capture.
    static std::vector<int> rgb_at(const PngImage& image, int x, int y) {
        // Three bytes a pixel, row by row: (319, 199) is pixel 63,999 and starts at byte 191,997.
        const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
        return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
    }
};

TEST_F(Capture, ShotIsTheFrameThroughTheColourTableWidenedToEightBits) {
    const auto file = test_file(".png");
    pc_capture_png(file);
    const PngImage image = pc_png_read(file);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_FALSE(image.indexed);
    // The expected values repeat the top bits at the bottom, (v << 2) | (v >> 4): 0x01 gives 0x04,
    // 0x20 gives 0x82 and 0x3F gives the full 0xFF. A plain shift would leave white at 0xFC.
    EXPECT_EQ(rgb_at(image, 0, 0), (std::vector<int>{0x04, 0x82, 0xFF}));
    EXPECT_EQ(rgb_at(image, 319, 0), (std::vector<int>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(rgb_at(image, 1, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb_at(image, 319, 199), (std::vector<int>{0x04, 0x82, 0xFF}));
}

TEST_F(Capture, ShotIsBlackWhileTheScreenShowsNoFrame) {
    const auto file = test_file(".png");
    pc_video_set_refresh(false);
    pc_capture_png(file);
    // This pixel is white in the fixture, so black here comes from the blanked screen and not from
    // colour 0.
    EXPECT_EQ(rgb_at(pc_png_read(file), 319, 0), (std::vector<int>{0, 0, 0}));
    pc_video_set_refresh(true);
    pc_video_set_mode(VideoMode::text3);
    pc_capture_png(file);
    EXPECT_EQ(rgb_at(pc_png_read(file), 319, 0), (std::vector<int>{0, 0, 0}));
}

TEST_F(Capture, DumpIsTheFrameThenTheSixBitColourTable) {
    const auto file = test_file(".dump");
    pc_capture_dump(file);
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 64'000U + 768U);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 64'000, pc_video_frame().begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 64'000, bytes.end(), pc_dac_table().begin()));
    // Entry 1 starts three bytes into the table. Its red is still 0x01 and its blue 0x3F, not
    // widened as in the PNG.
    EXPECT_EQ(bytes[64'000 + 3], 0x01);
    EXPECT_EQ(bytes[64'000 + 5], 0x3F);
}

TEST_F(Capture, AFileThatCannotBeWrittenGivesItsLine) {
    // A directory that is not there, and a full disk that refuses the bytes.
    EXPECT_EQ(pc_capture_png("/nonexistent/zeplo/shot.png"),
              "cannot write '/nonexistent/zeplo/shot.png': No such file or directory");
    // /dev/full opens without error and fails only when bytes are written out, so this covers a
    // later failure than the missing directory does.
    EXPECT_EQ(pc_capture_png("/dev/full"), "cannot write '/dev/full': No space left on device");
    EXPECT_EQ(pc_capture_dump("/nonexistent/zeplo/frame.dump"),
              "cannot write '/nonexistent/zeplo/frame.dump': No such file or directory");
    EXPECT_EQ(pc_capture_dump("/dev/full"), "cannot write '/dev/full': No space left on device");
    // A long name is cut as a value is, its file's name kept.
    const std::string deep = "/nonexistent/" + std::string(200, 'd') + "/shot.png";
    EXPECT_EQ(pc_capture_png(deep), "cannot write " + cli_quoted(deep) + ": No such file or directory");
    EXPECT_TRUE(cli_quoted(deep).ends_with("/shot.png'"));
}

class ScriptCapture : public HostTest {};

TEST_F(ScriptCapture, AFailedShotNamesTheScriptLineAndTheRunGoesOn) {
    const auto dump = test_file(".dump");
    start_headless("wait 5\nshot /dev/full\nwait 5\ndump " + dump.string() + "\nwait 5\n");
    EXPECT_FALSE(pc_output_failed());
    ::testing::internal::CaptureStderr();
    pc_clock_wait_us(12'000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The shot is the script's second line, hence the 2. Only the end is compared, which leaves
    // the script's name in front of it open.
    EXPECT_THAT(said, EndsWith(":2: cannot write '/dev/full': No space left on device\n"));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    EXPECT_TRUE(pc_output_failed());
    // The dump is due at 10 ms and the clock stands at 12 ms, so a full-size file shows that the
    // failed shot did not stop the script.
    EXPECT_EQ(std::filesystem::file_size(dump), 64'768U);
}

TEST_F(ScriptCapture, ShotAndDumpRunAtTheirTime) {
    const auto shot = test_file(".png");
    const auto dump = test_file(".dump");
    // Files left by an earlier run would make the check at 19 ms fail.
    std::filesystem::remove(shot);
    std::filesystem::remove(dump);
    start_headless("wait 20\nshot " + shot.string() + "\ndump " + dump.string() + "\nwait 5\n");
    pc_video_set_mode(VideoMode::mode13);
    pc_clock_wait_us(19'000);
    EXPECT_FALSE(std::filesystem::exists(shot));
    // 19 ms and 1 ms reach the script's 20 ms exactly: the commands must run at that moment, not
    // at a later one.
    pc_clock_wait_us(1'000);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(std::filesystem::file_size(dump), 64'768U);
}

}  // namespace
