// The picture file: the loader reads any bytes without fault, and a frame it loaded, written again by the
// picture writer (packed and raw), loads back to the same pixels.
#include <algorithm>
#include <array>
#include <vector>

#include "fuzz_support.h"
#include "gfx/picture.h"
#include "gfx/screen.h"
#include "platform/devices/video.h"

namespace {

// Copies page 0 out, so the expected pixels survive when check_written_again overwrites the page.
std::array<std::uint8_t, PAGE_SIZE> frame() {
    std::array<std::uint8_t, PAGE_SIZE> pixels{};
    const ScreenPage page = gfx_page_address(0);
    std::copy(page.begin(), page.end(), pixels.begin());
    return pixels;
}

// Writes the pixels packed, then raw, and loads each file back into page 0, which therefore no
// longer holds the caller's picture afterwards.
void check_written_again(const std::array<std::uint8_t, PAGE_SIZE>& pixels) {
    for (const bool packed : {true, false}) {
        const PictureSource source{pixels, std::nullopt, packed};
        const std::vector<std::uint8_t> file = gfx_write_picture_file(std::span(&source, 1));
        // A name of its own keeps input.gpg intact: the caller still loads its later pictures from
        // that file.
        const std::string again = fuzz_input_file(file, "again.gpg").string();
        // Without this fill, pixels the loader failed to write could still hold the right values
        // from the load before, and the comparison would pass.
        std::fill_n(gfx_page_address(0).begin(), PAGE_SIZE, std::uint8_t{0xAA});
        fuzz_check(gfx_load_picture(again, 0) == PIC_OK, "a written picture file loads");
        fuzz_check(frame() == pixels, "a written picture loads back to the same pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        gfx_init();
        pc_video_set_mode(VideoMode::mode13);
        return true;
    }();
    (void)ready;
    const std::string file = fuzz_input_file({data, size}, "input.gpg").string();
    PictureFileInfo info;
    const std::uint16_t read = gfx_read_picture_info(file, info);
    fuzz_check(read == PIC_OK || read == PIC_BAD_SIGNATURE, "the directory reads or the signature is refused");
    if (read != PIC_OK) {
        fuzz_check(gfx_load_picture(file, 0) == PIC_BAD_SIGNATURE, "the loader refuses what the directory refused");
        return 0;
    }
    // The game shows pictures 0, 1 and 2.
    for (std::uint16_t n = 0; n < 3; ++n) {
        // Starts each picture from a blank page, so nothing of the one before shows through.
        std::fill_n(gfx_page_address(0).begin(), PAGE_SIZE, std::uint8_t{0});
        const std::uint16_t loaded = gfx_load_picture(file, n);
        // With two pictures in the directory, 0 and 1 must load and 2 must give
        // PIC_NO_SUCH_PICTURE.
        fuzz_check(loaded == (n < info.pictures.size() ? PIC_OK : PIC_NO_SUCH_PICTURE),
                   "a picture the directory lists loads, one it does not is refused");
        // A successful load has just been checked to mean n is in the directory, so the index is
        // in range.
        if (loaded == PIC_OK && info.pictures[n].complete) {
            check_written_again(frame());
        }
    }
    return 0;
}
