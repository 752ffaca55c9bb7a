/*
 * Tests a run-length picture format from single runs up to whole files, and then the colour table
 * calls. The decoding tests for short data clear the page to UNTOUCHED first, so the place where
 * the decoder stopped can be seen; the packing tests send frames through the packer and back
 * through the decoder. LoaderTest writes a file of three pictures, and its tests load that file,
 * or a damaged or shortened copy written over it, and then look at the result code, the page, the
 * DAC and gfx_palette.
 */
#include <filesystem>
#include <fstream>
#include <numeric>

#include "gfx/picture.h"
#include "gfx_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- decoding ---------------------------------------------------------------------------------------------

constexpr std::uint8_t UNTOUCHED = 0xEE;

// `expected` has to be shorter than a page, because the test also reads the pixel right after it.
struct UnpackCase {
    const char* name;
    Bytes data;
    Bytes expected;  // the first pixels afterwards; the pixel after them is still UNTOUCHED
};

class UnpackTest : public GfxTest, public ::testing::WithParamInterface<UnpackCase> {};

TEST_P(UnpackTest, DecodesTheRuns) {
    gfx_clear(UNTOUCHED);
    gfx_unpack_picture(GetParam().data, 0);
    const auto frame = gfx_page_address(0);
    const Bytes& expected = GetParam().expected;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.begin()));
    EXPECT_EQ(frame[expected.size()], UNTOUCHED);
}

Bytes repeated(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

Bytes counting(std::size_t n) {
    Bytes bytes(n);
    // Starts at 1, so 128 pixels run from 1 to 128 and do not reach UNTOUCHED, which is 238.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// Builds a literal run: a control byte of n - 1, then n pixels. It holds for n from 1 to 128; at
// 129 the control byte would be 0x80, which starts a repeat instead.
Bytes literal(std::size_t n) {
    Bytes bytes{static_cast<std::uint8_t>(n - 1)};
    const Bytes pixels = counting(n);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// A control byte below 0x80 copies that many pixels plus one from the data; from 0x80 on, the next
// byte is repeated 257 minus the control byte times. So 0xFF gives 2, 0xFE gives 3 and 0x80 gives
// 129. Of the data that end early, 0x7F announces 128 pixels and the three present are still
// drawn, while 0x90 has no value to repeat and draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Runs, UnpackTest,
    ::testing::Values(UnpackCase{"repeat_of_two", {0xFF, 0x07}, repeated(2, 7)},
                      UnpackCase{"repeat_of_129", {0x80, 0x05}, repeated(129, 5)},
                      UnpackCase{"literal_of_one", {0x00, 0x09}, {0x09}},
                      UnpackCase{"literal_of_128", literal(128), counting(128)},
                      UnpackCase{"runs_in_order", {0xFE, 0x03, 0x01, 0x0A, 0x0B}, {3, 3, 3, 0x0A, 0x0B}},
                      // Data that end early: a literal cut short, a repeat without its value.
                      UnpackCase{"literal_cut_short", {0x7F, 1, 2, 3}, {1, 2, 3}},
                      UnpackCase{"repeat_without_value", {0x00, 0x04, 0x90}, {0x04}}, UnpackCase{"nothing", {}, {}}),
    CaseName{});

TEST_F(GfxTest, FiveHundredLiteralRunsFillThePageExactly) {
    Bytes data;
    Bytes pixels;
    // 500 * 128 = 64'000 pixels. The first value moves on by one per run, so a lost or displaced
    // run shows in the comparison.
    for (int run = 0; run < 500; ++run) {
        data.push_back(0x7F);
        for (int i = 0; i < 128; ++i) {
            const auto value = static_cast<std::uint8_t>((run + i) % 256);
            data.push_back(value);
            pixels.push_back(value);
        }
    }
    // What follows the 500th run is never decoded; it would run past the frame.
    data.insert(data.end(), {0x80, 0x01, 0x7F});
    gfx_unpack_picture(data, 0);
    EXPECT_TRUE(std::ranges::equal(pixels, pc_video_frame()));
}

TEST_F(GfxTest, RunsThatOverrunTheFrameStopAtItsEnd) {
    ASSERT_EQ(gfx_alloc_pages(1), PAGES_OK);
    gfx_current_page = 1;
    gfx_clear(UNTOUCHED);
    // 496 repeats of 129 and one of 10 leave 6 pixels; then a repeat of 129 and a literal of 128.
    Bytes data;
    // 496 * 129 = 63'984 pixels, which makes index 63'983 the last 1.
    for (int run = 0; run < 496; ++run) {
        data.insert(data.end(), {0x80, 0x01});
    }
    // 0xF7 repeats 257 - 247 = 10 times and ends at index 63'993. Of the 129 threes six still fit,
    // and the literal after them finds no room.
    data.insert(data.end(), {0xF7, 0x02, 0x80, 0x03});
    const Bytes tail = literal(128);
    data.insert(data.end(), tail.begin(), tail.end());
    gfx_unpack_picture(data, 1);
    const auto frame = gfx_page_address(1);
    EXPECT_EQ(frame[63'983], 1);
    EXPECT_EQ(frame[63'984], 2);
    EXPECT_EQ(frame[63'993], 2);
    EXPECT_EQ(frame[63'994], 3);
    EXPECT_EQ(frame[63'999], 3);
    // The pixels that did not fit on page 1 must not turn up on page 0 either.
    EXPECT_TRUE(pixels_not(0, 0).empty());
}

// --- packing ----------------------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    // A function instead of the data, so a frame of 64'000 bytes is built when its test runs and
    // not when the cases are registered.
    Bytes (*make)();
};

class PackTest : public GfxTest, public ::testing::WithParamInterface<FrameCase> {};

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
Bytes frame_of(std::uint8_t (*pixel_at)(std::size_t)) {
    Bytes frame(PAGE_SIZE);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = pixel_at(i);
    }
    return frame;
}

TEST_P(PackTest, UnpackGivesTheFrameBack) {
    const Bytes frame = GetParam().make();
    // The fixed-size span does not look at the vector's length, so make() has to return at least
    // PAGE_SIZE bytes.
    const Bytes packed = gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE>{frame.data(), PAGE_SIZE});
    // The limit is the largest 16-bit number. A page made of full literal runs stays below it: 500
    // runs of 129 bytes are 64'500.
    EXPECT_LE(packed.size(), 65'535u);
    gfx_clear(UNTOUCHED);
    gfx_unpack_picture(packed, 0);
    EXPECT_TRUE(std::ranges::equal(frame, pc_video_frame()));
    // The same frame must give the same bytes each time; InfoDescribesEveryPicture relies on this
    // when it packs a frame again to compare lengths.
    EXPECT_EQ(gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE>{frame.data(), PAGE_SIZE}), packed);
}

// The frames press on the choice between the two kinds of run: no neighbours alike (0 1 0 1),
// pairs with single pixels between them (0 0 1), threes (0 0 0 1 1 1), and rows of one colour,
// whose 320 pixels are no multiple of the longest repeat. The noise is computed from the index, so
// a failure comes back on the next run.
INSTANTIATE_TEST_SUITE_P(
    Frames, PackTest,
    ::testing::Values(
        FrameCase{"one_colour", [] { return Bytes(PAGE_SIZE, 4); }},
        FrameCase{"no_two_alike", [] { return frame_of([](std::size_t i) { return std::uint8_t(i % 2); }); }},
        FrameCase{"pairs_and_singles", [] { return frame_of([](std::size_t i) { return std::uint8_t(i % 3 == 2); }); }},
        FrameCase{"runs_of_three", [] { return frame_of([](std::size_t i) { return std::uint8_t(i / 3 % 2); }); }},
        FrameCase{"noise",
                  [] {
                      return frame_of([](std::size_t i) {
                          return std::uint8_t((i * 2'654'435'761u >> 13) % 5 == 0 ? 9 : (i * 7919) % 256);
                      });
                  }},
        FrameCase{"stripes", [] { return frame_of([](std::size_t i) { return std::uint8_t(i / 320 % 16); }); }}),
    CaseName{});

// A repeat takes two bytes whatever its length, so 497 runs make 994 bytes. A packer that ended
// its repeats early would need more.
TEST_F(GfxTest, PackingPrefersRepeatRuns) {
    const Bytes frame(PAGE_SIZE, 4);
    // 496 runs of 129 and one of 16.
    EXPECT_EQ(gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE>{frame.data(), PAGE_SIZE}).size(), 994u);
}

// --- the loader -------------------------------------------------------------------------------------------

std::filesystem::path temp_file(const std::string& name) {
    return std::filesystem::path{::testing::TempDir()} / ("zeplo_gfx_" + name);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    // Truncation matters because tests write shorter versions over the same path. The stream
    // closes on return, so the bytes are written out before the loader opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Values stay within 0..63, the six bits the DAC keeps of a component. Seeds 1 and 2 differ at
// each byte, so a test can tell which picture's palette arrived.
Palette test_palette(std::uint8_t seed) {
    Palette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>((i + seed) % 64);
    }
    return palette;
}

// Gives each test a new file and a known page and palette. Picture 0 is packed and has a palette,
// picture 1 is raw without one, and picture 2 is raw with one.
class LoaderTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // Rows of one colour, 0 to 199, which pack into repeats. TruncatedFiles counts on the
        // first repeat being 129 pixels long.
        frames_[0] = frame_of([](std::size_t i) { return std::uint8_t(i / 320); });
        frames_[1] = frame_of([](std::size_t i) { return std::uint8_t(i % 251); });
        frames_[2] = frame_of([](std::size_t i) { return std::uint8_t(i / 1000); });
        // The sources hold spans into frames_, so the frames have to be filled before this and
        // keep their storage until the file is built.
        const std::vector<PictureSource> sources{
            {span(0), test_palette(1), true}, {span(1), std::nullopt, false}, {span(2), test_palette(2), false}};
        file_bytes_ = gfx_write_picture_file(sources);
        write_file(path_, file_bytes_);
        // This palette and the clear after it set up the state that expect_untouched looks for.
        gfx_set_palette(BUILTIN_PALETTE);
        gfx_clear(UNTOUCHED);
    }
    void TearDown() override {
        std::filesystem::remove(path_);
        GfxTest::TearDown();
    }
    std::span<const std::uint8_t, PAGE_SIZE> span(int n) const {
        return std::span<const std::uint8_t, PAGE_SIZE>{frames_[n].data(), PAGE_SIZE};
    }
    std::string path() const { return path_.string(); }
    // Shows that refused loads changed neither page 0, the DAC nor gfx_palette. It has to run
    // before a load in the same test succeeds.
    void expect_untouched() const {
        EXPECT_TRUE(pixels_not(0, UNTOUCHED).empty());
        EXPECT_TRUE(std::ranges::equal(pc_dac_table(), BUILTIN_PALETTE));
        EXPECT_EQ(gfx_palette, BUILTIN_PALETTE);
    }

    std::array<Bytes, 3> frames_;
    Bytes file_bytes_;
    // The process id keeps test processes that run side by side from writing to the same file.
    std::filesystem::path path_ = temp_file(std::to_string(::getpid()) + ".gpg");
};

TEST_F(LoaderTest, LoadsEveryPictureBelowTheCount) {
    for (std::uint16_t n = 0; n < 3; ++n) {
        gfx_clear(UNTOUCHED);
        EXPECT_EQ(gfx_load_picture(path(), n), PIC_OK);
        EXPECT_TRUE(std::ranges::equal(frames_[n], pc_video_frame())) << n;
    }
}

TEST_F(LoaderTest, RefusesIndicesFromTheCountOn) {
    // 3 is the count itself and so the first index refused; 64 is one past the offset table, and
    // 65535 is the largest index the type holds.
    for (const std::uint16_t n : {3, 64, 65535}) {
        EXPECT_EQ(gfx_load_picture(path(), n), PIC_NO_SUCH_PICTURE) << n;
    }
    expect_untouched();
}

TEST_F(LoaderTest, RefusesAMissingFile) {
    EXPECT_EQ(gfx_load_picture(temp_file("missing.gpg").string(), 0), PIC_CANNOT_OPEN);
    expect_untouched();
}

TEST_F(LoaderTest, RefusesASignatureWithoutItsNul) {
    Bytes bytes = file_bytes_;
    bytes[15] = '!';
    write_file(path_, bytes);
    EXPECT_EQ(gfx_load_picture(path(), 0), PIC_BAD_SIGNATURE);
    // The NUL is put back so that byte 3 alone causes the second refusal.
    bytes[15] = 0;
    bytes[3] = 'x';
    write_file(path_, bytes);
    EXPECT_EQ(gfx_load_picture(path(), 0), PIC_BAD_SIGNATURE);
    expect_untouched();
}

TEST_F(LoaderTest, APaletteGoesToTheDacOrToTheProgramPalette) {
    ASSERT_EQ(gfx_load_picture(path(), 0), PIC_OK);
    EXPECT_TRUE(std::ranges::equal(pc_dac_table(), test_palette(1)));
    EXPECT_EQ(gfx_palette, BUILTIN_PALETTE);

    // The first load left its colours in the DAC. They are replaced here so that the second half
    // can show that the DAC stays as it is when gfx_palette_to_dac is 0.
    gfx_set_palette(BUILTIN_PALETTE);
    gfx_palette_to_dac = 0;
    ASSERT_EQ(gfx_load_picture(path(), 2), PIC_OK);
    EXPECT_TRUE(std::ranges::equal(pc_dac_table(), BUILTIN_PALETTE));
    EXPECT_EQ(gfx_palette, test_palette(2));
}

TEST_F(LoaderTest, APictureWithoutPaletteLeavesBothPalettes) {
    ASSERT_EQ(gfx_load_picture(path(), 1), PIC_OK);
    EXPECT_TRUE(std::ranges::equal(pc_dac_table(), BUILTIN_PALETTE));
    EXPECT_EQ(gfx_palette, BUILTIN_PALETTE);
}

TEST_F(LoaderTest, LoadsOntoTheCurrentPage) {
    ASSERT_EQ(gfx_alloc_pages(2), PAGES_OK);
    gfx_current_page = 2;
    ASSERT_EQ(gfx_load_picture(path(), 1), PIC_OK);
    EXPECT_TRUE(std::ranges::equal(frames_[1], gfx_page_address(2)));
    EXPECT_TRUE(pixels_not(0, UNTOUCHED).empty());
}

TEST_F(LoaderTest, CountsBeyondTheOffsetTableAreRefused) {
    Bytes bytes = file_bytes_;
    // Byte 17 carries the count. With 200 claimed, 64 and 199 lie below the count and are still
    // refused, because the table has 64 entries.
    bytes[17] = 200;
    write_file(path_, bytes);
    EXPECT_EQ(gfx_load_picture(path(), 64), PIC_NO_SUCH_PICTURE);
    EXPECT_EQ(gfx_load_picture(path(), 199), PIC_NO_SUCH_PICTURE);
    // Comes before the load of index 63, which succeeds and may change the page.
    expect_untouched();
    // Entries 3..63 hold offset 0, the file's own header, which the loader takes as an (odd) picture.
    EXPECT_EQ(gfx_load_picture(path(), 63), PIC_OK);
}

// Each file cut short loads without reading or writing past anything; what it still holds arrives.
TEST_F(LoaderTest, TruncatedFiles) {
    // Picture 2 is the last one and raw, so its pixels are the final PAGE_SIZE bytes of the file.
    const std::size_t raw_start = file_bytes_.size() - PAGE_SIZE;  // picture 2: palette, then raw pixels
    struct Cut {
        std::size_t length;
        std::uint16_t picture;
        std::uint16_t result;
        std::size_t pixels_loaded;
    };
    // Picture 0 begins right after the file header, and its own header and palette precede its
    // first run.
    const std::size_t packed_start = PICTURE_FILE_HEADER_BYTES + PICTURE_HEADER_BYTES + PALETTE_BYTES;
    // Once signature and count are there, a cut file loads with PIC_OK however little of the
    // picture is left, so the result code does not tell a caller that pixels are missing. The two
    // bytes after packed_start are one repeat, control byte and value, which gives 129 of the 320
    // pixels in row 0. In a raw picture a byte is a pixel, so 1000 bytes after raw_start give 1000
    // pixels.
    const std::vector<Cut> cuts{
        {0, 0, PIC_BAD_SIGNATURE, 0},
        {15, 0, PIC_BAD_SIGNATURE, 0},
        {17, 0, PIC_NO_SUCH_PICTURE, 0},  // the count is missing
        {100, 0, PIC_OK, 0},              // offsets missing: picture 0 lies at offset 0
        {PICTURE_FILE_HEADER_BYTES, 0, PIC_OK, 0},
        {PICTURE_FILE_HEADER_BYTES + 2, 0, PIC_OK, 0},
        {packed_start - 100, 0, PIC_OK, 0},
        {packed_start + 2, 0, PIC_OK, 129},  // the first repeat run of row 0
        {raw_start - 10, 2, PIC_OK, 0},
        {raw_start + 1000, 2, PIC_OK, 1000},
        {file_bytes_.size() - 1, 2, PIC_OK, PAGE_SIZE - 1},
    };
    for (const Cut& cut : cuts) {
        write_file(path_, Bytes(file_bytes_.begin(), file_bytes_.begin() + static_cast<std::ptrdiff_t>(cut.length)));
        gfx_clear(UNTOUCHED);
        EXPECT_EQ(gfx_load_picture(path(), cut.picture), cut.result) << cut.length;
        if (cut.length < PICTURE_FILE_HEADER_BYTES + 4) {
            continue;  // the header's own bytes were taken as a picture: nothing more to expect
        }
        const auto frame = pc_video_frame();
        const auto& source = frames_[cut.picture];
        // What arrived must equal the picture, and the rest must still hold the cleared value,
        // which rules out padding the gap with zeros.
        EXPECT_TRUE(
            std::equal(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(cut.pixels_loaded), frame.begin()))
            << cut.length;
        EXPECT_TRUE(std::all_of(frame.begin() + static_cast<std::ptrdiff_t>(cut.pixels_loaded), frame.end(),
                                [](std::uint8_t p) { return p == UNTOUCHED; }))
            << cut.length;
    }
}

TEST_F(LoaderTest, InfoDescribesEveryPicture) {
    PictureFileInfo info;
    ASSERT_EQ(gfx_read_picture_info(path(), info), PIC_OK);
    ASSERT_EQ(info.count, 3);
    ASSERT_EQ(info.pictures.size(), 3u);
    EXPECT_EQ(info.pictures[0].offset, PICTURE_FILE_HEADER_BYTES);
    EXPECT_TRUE(info.pictures[0].packed);
    EXPECT_TRUE(info.pictures[0].has_palette);
    EXPECT_EQ(info.pictures[0].packed_length, gfx_pack_picture(span(0)).size());
    EXPECT_FALSE(info.pictures[1].packed);
    EXPECT_FALSE(info.pictures[1].has_palette);
    EXPECT_TRUE(info.pictures[2].complete);

    // One byte short: picture 2 is still present but no longer complete, while picture 1 ends
    // before the cut and is unaffected.
    write_file(path_, Bytes(file_bytes_.begin(), file_bytes_.end() - 1));
    ASSERT_EQ(gfx_read_picture_info(path(), info), PIC_OK);
    EXPECT_TRUE(info.pictures[1].complete);
    EXPECT_TRUE(info.pictures[2].present);
    EXPECT_FALSE(info.pictures[2].complete);

    // A record that begins past the end of the file is missing, not a raw picture without a palette.
    write_file(path_, Bytes(file_bytes_.begin(), file_bytes_.begin() + info.pictures[2].offset + 3));
    // Three bytes of the last record are left, too few for it to count as present. Its offset came
    // from the previous read, so the file had to be cut before this call fills info again.
    ASSERT_EQ(gfx_read_picture_info(path(), info), PIC_OK);
    EXPECT_TRUE(info.pictures[1].present);
    EXPECT_FALSE(info.pictures[2].present);
    EXPECT_FALSE(info.pictures[2].complete);
    EXPECT_EQ(gfx_read_picture_info(temp_file("missing.gpg").string(), info), PIC_CANNOT_OPEN);
}

TEST(PictureWriter, RefusesMoreThanSixtyFourPictures) {
    const Bytes frame(PAGE_SIZE, 0);
    // The sources can share one frame, because the number of them alone decides the refusal.
    const std::vector<PictureSource> sources(
        65, PictureSource{std::span<const std::uint8_t, PAGE_SIZE>{frame.data(), PAGE_SIZE}, {}, true});
    EXPECT_THROW(gfx_write_picture_file(sources), std::invalid_argument);
    // 64 is the highest count accepted, one for each entry of the offset table.
    EXPECT_EQ(gfx_write_picture_file(std::span{sources}.first(64))[17], 64);
}

// --- the colour table -------------------------------------------------------------------------------------

TEST_F(GfxTest, ApplyPaletteSendsTheBuiltInColours) {
    gfx_apply_palette();
    EXPECT_TRUE(std::ranges::equal(pc_dac_table(), BUILTIN_PALETTE));
    struct Entry {
        int index;
        std::array<std::uint8_t, 3> rgb;
    };
    // Fixed values are needed besides the comparison above, which would pass whatever
    // BUILTIN_PALETTE held.
    for (const Entry& e : {Entry{0, {0, 0, 0}}, Entry{6, {0x2A, 0x15, 0x00}}, Entry{9, {0x15, 0x15, 0x3F}},
                           Entry{31, {0x08, 0x08, 0x08}}, Entry{224, {0, 0, 0}}, Entry{232, {0x31, 0x0A, 0x0A}},
                           Entry{255, {0x3F, 0x3F, 0x3F}}}) {
        EXPECT_TRUE(std::ranges::equal(gfx_get_dac_entry(static_cast<std::uint16_t>(e.index)), e.rgb)) << e.index;
    }
}

TEST_F(GfxTest, PaletteRangeSendsCountEntriesFromFirst) {
    gfx_set_palette(BUILTIN_PALETTE);
    const Palette data = test_palette(5);
    gfx_set_palette_range(data, 10, 200);
    const auto dac = pc_dac_table();
    // An entry is three bytes, so entries 10 to 209 are bytes 30 to 629. The data are read from
    // their start, not from the place that matches the first entry.
    EXPECT_TRUE(std::equal(dac.begin(), dac.begin() + 30, BUILTIN_PALETTE.begin()));
    EXPECT_TRUE(std::equal(dac.begin() + 30, dac.begin() + 630, data.begin()));
    EXPECT_TRUE(std::equal(dac.begin() + 630, dac.end(), BUILTIN_PALETTE.begin() + 630));

    gfx_set_palette_range(data, 0, 256);
    EXPECT_TRUE(std::ranges::equal(pc_dac_table(), data));
}

TEST_F(GfxTest, PaletteRangeReadsNoMoreThanItIsGiven) {
    gfx_set_palette(BUILTIN_PALETTE);
    const std::array<std::uint8_t, 6> two{1, 2, 3, 4, 5, 6};
    // Asks for 256 entries from 100 on but hands over two: bytes 300 to 305 change and byte 306
    // must not.
    gfx_set_palette_range(two, 100, 256);
    const auto dac = pc_dac_table();
    EXPECT_TRUE(std::equal(two.begin(), two.end(), dac.begin() + 300));
    EXPECT_EQ(dac[306], BUILTIN_PALETTE[306]);
}

TEST_F(GfxTest, OneDacEntryAtATime) {
    gfx_set_dac_entry(300, 0x41, 0x102, 3);  // low bytes; six bits kept
    // Index 300 becomes 300 - 256 = 44. Of 0x41 the low six bits leave 0x01, and 0x102 leaves
    // 0x02.
    const auto entry = gfx_get_dac_entry(44);
    EXPECT_EQ(entry[0], 0x01);
    EXPECT_EQ(entry[1], 0x02);
    EXPECT_EQ(entry[2], 0x03);
    gfx_set_dac_entry(45, 7, 8, 9);
    // The result is dropped on purpose. `entry` looks into the shared buffer, so a caller that
    // wants to keep a colour has to copy it before the next read.
    gfx_get_dac_entry(45);
    EXPECT_EQ(entry[0], 7);  // the next read overwrites the one buffer
}

}  // namespace
