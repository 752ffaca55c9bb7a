// The contact sheet in docs/text is what zeplo-text draws today, every label on its page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/formats/png_image.h"
#include "program_run.h"

TEST(TextSheet, TheCommittedSheetIsTheOneTheToolDraws) {
    const std::string out = ::testing::TempDir() + "text-sheet.png";
    const ProgramRun drew = run_program({ZEPLO_TEXT, "sheet", out});
    // A failed run has to stop the test here, before a picture that may not exist is read.
    ASSERT_EQ(drew.status, 0) << drew.err;
    const PngImage drawn = pc_png_read(out);
    const PngImage committed = pc_png_read(std::filesystem::path(ZEPLO_SOURCE_DIR) / "docs" / "text" / "sheet.png");
    EXPECT_EQ(drawn.width, committed.width);
    EXPECT_EQ(drawn.height, committed.height);
    // The buffers are compared as one bool, so a mismatch prints the command that redraws the
    // sheet instead of the pixels.
    EXPECT_TRUE(drawn.pixels == committed.pixels) << "make it again: cd docs/text && zeplo-text sheet sheet.png";
    std::filesystem::remove(out);
}
