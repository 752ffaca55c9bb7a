// zeplo-gpg run as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx_fixture.h"
#include "platform/devices/video.h"
#include "platform/formats/png_image.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;

// Runs the zeplo-gpg program with real command lines and judges it by exit status, printed text
// and the files it leaves behind. GpgTest gives a test an empty folder, paths inside it, a
// generated 16-colour picture and gpg() to launch the tool. The tests of good input first pack a
// file and then hand it to another subcommand, so the status of the earlier steps is asserted
// before their output is read. The mistake suite reuses the folder as the tool's working
// directory, fills it with unsuitable files and checks one bad command line per table row.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GpgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path{::testing::TempDir()} / ("zeplo_gpg_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The process id and test name keep tests that run at once apart, but a process id can
        // come round again, so leftovers are cleared first. remove_all accepts a path that does
        // not exist.
        fs::remove_all(dir_);
        // gtest puts a slash into the name of a parameterised test, which adds a level to the
        // path, so the parents must be created too.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Takes the arguments by value because the program's own path has to be put in front of them.
    // Tests that build absolute names with path() leave the folder empty; the mistake test passes
    // its folder so that bare file names resolve there.
    static ProgramRun gpg(Args args, const fs::path& folder = {}) {
        args.insert(args.begin(), ZEPLO_GPG);
        return run_program(args, folder);
    }
    // A picture of its own: diagonal bands in 16 colours whose 8-bit values are widened 6-bit ones.
    std::string banded_png() const {
        Bytes pixels(PAGE_SIZE);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The band number depends on x + y, each band being 7 diagonals wide and the pattern
            // repeating after 112. At x = 10, y = 4 the index i is 1290, and 14 / 7 % 16 gives
            // colour 2.
            pixels[i] = static_cast<std::uint8_t>((i % SCREEN_WIDTH + i / SCREEN_WIDTH) / 7 % 16);
        }
        Bytes palette;
        for (int entry = 0; entry < 16; ++entry) {
            // For entries 0 to 15 all three formulas stay within 0 to 63, the range of a 6-bit DAC
            // value. Entry 5 gives 20, 48 and 21 before widening.
            for (const int v : {entry * 4, 63 - entry * 3, entry % 4 * 21}) {
                palette.push_back(pc_dac_to_8bit(static_cast<std::uint8_t>(v)));
            }
        }
        const std::string file = path("banded.png");
        pc_png_write_indexed(file, SCREEN_WIDTH, SCREEN_HEIGHT, pixels, palette);
        return file;
    }

    fs::path dir_;
};

// Unpacking must lose nothing that packing needs: the PNGs it writes, packed again with the same
// options, have to give the same file. The passes share one folder, so each command also has to
// cope with the output of the pass before.
TEST_F(GpgTest, PackUnpackPackIsByteIdentical) {
    const std::string banded = banded_png();
    const std::vector<Args> option_sets{{}, {"--raw"}, {"--no-palette"}, {"--raw", "--no-palette"}};
    for (const auto& options : option_sets) {
        const std::string shown = options.empty() ? "(none)" : options.back();
        Args first_pack{"pack"};
        first_pack.insert(first_pack.end(), options.begin(), options.end());
        // Copied after the options went in and before the file names do, so both packs differ only
        // in their paths.
        Args second_pack = first_pack;
        first_pack.insert(first_pack.end(), {path("first.gpg"), ZEPLO_TESTCARD_PNG, banded});
        // Unpack names its pictures after the picture file, with a two-digit number counted from 0
        // in pack order.
        second_pack.insert(second_pack.end(), {path("second.gpg"), path("out/first-00.png"), path("out/first-01.png")});
        ASSERT_EQ(gpg(first_pack).status, 0) << shown;
        ASSERT_EQ(gpg({"unpack", path("first.gpg"), path("out")}).status, 0) << shown;
        ASSERT_EQ(gpg(second_pack).status, 0) << shown;
        const Bytes first = read_bytes(path("first.gpg"));
        // read_bytes returns an empty vector for a file it cannot open, and two empty vectors
        // would compare equal below. Requiring more than a header rules that out.
        EXPECT_EQ(first.size() > PICTURE_FILE_HEADER_BYTES, true);
        EXPECT_EQ(first, read_bytes(path("second.gpg"))) << shown;
    }
}

// The headless viewer's screenshot is the source PNG, pixel for pixel.
TEST_F(GpgTest, ViewShowsThePictureAsTheSourceHasIt) {
    const std::string banded = banded_png();
    ASSERT_EQ(gpg({"pack", path("two.gpg"), ZEPLO_TESTCARD_PNG, banded}).status, 0);
    // Picture numbers follow the order of the pack command, so each number is paired with the PNG
    // it came from.
    const std::vector<std::pair<std::string, std::string>> views{{"0", ZEPLO_TESTCARD_PNG}, {"1", banded}};
    for (const auto& [n, source_file] : views) {
        const std::string shot = path("shot" + n + ".png");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the viewer opens it.
        std::ofstream(path("s.txt")) << "wait 50\nshot " << shot << "\n";
        const ProgramRun run = gpg({"view", "--headless", "--script", path("s.txt"), path("two.gpg"), n});
        ASSERT_EQ(run.status, 0) << run.err;
        const PngImage seen = pc_png_read(shot);
        const PngImage source = pc_png_read(source_file);
        // The comparison looks colours up in the source's palette and reads the screenshot as
        // three bytes a pixel. These assertions stop the test before a picture of another form or
        // size is indexed wrongly.
        ASSERT_TRUE(source.indexed);
        ASSERT_EQ(seen.width, SCREEN_WIDTH);
        ASSERT_EQ(seen.height, SCREEN_HEIGHT);
        ASSERT_FALSE(seen.indexed);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < source.pixels.size(); ++i) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Mismatches are counted instead of expected one by one, so a bad picture gives
                // one failure and not up to 192,000 of them.
                differing += seen.pixels[i * 3 + c] != source.palette[source.pixels[i] * 3 + c] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0u) << n;
    }
}

TEST_F(GpgTest, ViewEndsOnEsc) {
    ASSERT_EQ(gpg({"pack", path("one.gpg"), ZEPLO_TESTCARD_PNG}).status, 0);
    // Esc ends the viewer long before the script would: the late shot is never taken.
    std::ofstream(path("s.txt")) << "wait 20\nkey Esc\nwait 1000\nshot " << path("late.png") << "\n";
    EXPECT_EQ(gpg({"view", "--headless", "--script", path("s.txt"), path("one.gpg")}).status, 0);
    EXPECT_FALSE(fs::exists(path("late.png")));
}

TEST_F(GpgTest, InfoListsThePictures) {
    ASSERT_EQ(gpg({"pack", "--no-palette", path("one.gpg"), ZEPLO_TESTCARD_PNG}).status, 0);
    const ProgramRun info = gpg({"info", path("one.gpg")});
    ASSERT_EQ(info.status, 0) << info.err;
    // With one picture and no palette, what follows the header and four further bytes is the
    // packed data, whose length info must print.
    const std::size_t packed_length = read_bytes(path("one.gpg")).size() - PICTURE_FILE_HEADER_BYTES - 4;
    EXPECT_NE(info.out.find(": 1 picture\n0: packed, " + std::to_string(packed_length) + " bytes, no palette"),
              std::string::npos)
        << info.out;

    // Only the file's header: the picture's record is missing, and info says so rather than make up its flags.
    const Bytes whole = read_bytes(path("one.gpg"));
    std::ofstream(path("header.gpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), PICTURE_FILE_HEADER_BYTES);
    const ProgramRun missing = gpg({"info", path("header.gpg")});
    // The missing record is reported within the listing on stdout, yet the status must still tell
    // a calling script that the file is incomplete.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("\n0: missing, its record at offset " + std::to_string(PICTURE_FILE_HEADER_BYTES) +
                               " lies past the end of the file\n"),
              std::string::npos)
        << missing.out;
}

struct Mistake {
    const char* name;
    Args args;
    // 1 when the command line is sound but a file or picture is not, 2 when the command line
    // itself is wrong.
    int status;
    const char* says;  // part of the one line on stderr
};

// GpgTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GpgMistakeTest : public GpgTest, public ::testing::WithParamInterface<Mistake> {
protected:
    // Files the mistakes point at.
    void make_files() const {
        pc_png_write_rgb(path("small.png"), 100, 100, Bytes(100 * 100 * 3, 7));
        Bytes noise(PAGE_SIZE * 3);
        for (std::size_t i = 0; i < noise.size(); ++i) {
            // i / 960 is the row, as a row has 320 x 3 bytes; i = 961 gives 71 ^ 1 = 70. Without
            // the XOR a pixel's first byte v would fix the others as v + 7 and v + 14 modulo 256,
            // leaving at most 256 colours and nothing for the tool to refuse.
            noise[i] = static_cast<std::uint8_t>(i * 7 % 256 ^ i / 960);
        }
        pc_png_write_rgb(path("colourful.png"), SCREEN_WIDTH, SCREEN_HEIGHT, noise);
        std::ofstream(path("text.png")) << "not a picture\n";
        std::ofstream(path("text.gpg")) << "not a picture file either\n";
        const Bytes card = read_bytes(ZEPLO_TESTCARD_PNG);
        const Bytes gpg_bytes = [&] {
            const PngImage image = pc_png_read(ZEPLO_TESTCARD_PNG);
            // The span only refers to the image's pixels, so the image must live until the file's
            // bytes have been built; the lambda's scope sees to that.
            const std::vector<PictureSource> one{
                {std::span<const std::uint8_t, PAGE_SIZE>{image.pixels.data(), PAGE_SIZE}, {}, false}};
            return gfx_write_picture_file(one);
        }();
        // Losing the last five bytes leaves the header intact, so the tool recognises the file and
        // fails on picture 0 itself.
        std::ofstream(path("cut.gpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(gpg_bytes.data()), static_cast<std::streamsize>(gpg_bytes.size() - 5));
        // Holds a single picture, number 0, which makes number 1 the first one beyond the count.
        std::ofstream(path("ok.gpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(gpg_bytes.data()), static_cast<std::streamsize>(gpg_bytes.size()));
    }
};

TEST_P(GpgMistakeTest, OneLineAndAFailingStatus) {
    make_files();
    const ProgramRun run = gpg(GetParam().args, dir_);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    // A wrong command line also points at --help, on a line of its own.
    const bool usage = GetParam().status == 2;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), usage ? 2 : 1) << run.err;
    // Compared with usage in both directions: the hint must be there for status 2 and must be
    // absent for status 1.
    EXPECT_EQ(run.err.ends_with("\nTry 'zeplo-gpg --help' for more information.\n"), usage) << run.err;
}

// The files are named from the test's folder, where the tool runs.
const Mistake MISTAKES[] = {
    {"wrong_size", {"pack", "x.gpg", "small.png"}, 1, "must be 320 x 200"},
    {"too_many_colours", {"pack", "x.gpg", "colourful.png"}, 1, "more than 256 colours"},
    {"not_a_png", {"pack", "x.gpg", "text.png"}, 1, "not a PNG"},
    {"unknown_pack_option", {"pack", "--fast", "x.gpg", "small.png"}, 2, "unknown option '--fast'"},
    {"unknown_command", {"squash"}, 2, "unknown command"},
    {"info_of_no_picture_file", {"info", "text.gpg"}, 1, "not a picture file"},
    {"info_of_a_missing_file", {"info", "none.gpg"}, 1, "zeplo-gpg: 'none.gpg': No such file or directory"},
    {"unpack_of_a_cut_file", {"unpack", "cut.gpg", "out"}, 1, "picture 0 is cut short"},
    {"view_beyond_the_count", {"view", "--headless", "ok.gpg", "1"}, 1, "has no picture 1"},
    {"view_unknown_option", {"view", "--zoom", "ok.gpg"}, 2, "unknown option '--zoom'"},
    {"view_bad_number", {"view", "--headless", "ok.gpg", "x1"}, 2, "not a number"},
};

// The last argument supplies the test names. gtest wants them unique and made of letters, digits
// and underscores, as the names in the table are.
INSTANTIATE_TEST_SUITE_P(Mistakes, GpgMistakeTest, ::testing::ValuesIn(MISTAKES), CaseName{});

}  // namespace
