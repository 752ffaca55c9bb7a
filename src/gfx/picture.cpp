// The picture file: the loader, the run-length decoder, and the writer and packer that make such files.
#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "gfx/picture.h"
#include "platform/devices/files.h"

namespace {

// Moves whole screen pictures between a file and a page. Loading opens the file, checks its
// header, seeks to one record, takes its optional palette, then sends the pixels raw or through
// the decoder to the page that was current at the start. The info reader walks the same headers
// but decodes no pixels. The writer builds the whole file in memory, and its packer emits the
// control bytes that the decoder expects, so the two must change together.
constexpr std::size_t COUNT_OFFSET = 17;
constexpr std::size_t OFFSETS_OFFSET = 18;
constexpr std::uint8_t REPEAT_FLAG = 0x80;
// Controls 0 to 127 copy control + 1 pixels, so 127 gives the longest literal, 128.
constexpr int MAX_LITERAL = 128;
// Controls 128 to 255 repeat one pixel 257 - control times: 128 gives 129 and 255 gives 2. A
// single pixel has no repeat code and must go out as a literal.
constexpr int MAX_REPEAT = 129;

struct FileHeader {
    std::uint8_t count = 0;
    std::array<std::uint32_t, MAX_PICTURES> offsets{};
};

struct RecordHeader {
    std::uint16_t packed_length = 0;
    bool packed = false;
    bool has_palette = false;
};

// Little-endian and without a bounds check: at + 1 must lie inside the bytes.
std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t dword_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return word_at(bytes, at) | std::uint32_t{word_at(bytes, at + 2)} << 16;
}

// The gate of every reader of picture files: the signature must match, NUL included. Past the signature, a
// file shorter than the header reads as if the missing bytes were 0.
std::uint16_t read_file_header(DataFile& file, FileHeader& header) {
    std::array<std::uint8_t, PICTURE_FILE_HEADER_BYTES> bytes{};
    // The read must deliver more than the signature alone. The buffer starts as zeros, so a file
    // that ends right after the signature would otherwise pass the NUL test.
    if (file.read(bytes) <= PICTURE_SIGNATURE.size() ||
        !std::equal(PICTURE_SIGNATURE.begin(), PICTURE_SIGNATURE.end(), bytes.begin()) ||
        bytes[PICTURE_SIGNATURE.size()] != 0) {
        return PIC_BAD_SIGNATURE;
    }
    header.count = bytes[COUNT_OFFSET];
    for (std::size_t i = 0; i < MAX_PICTURES; ++i) {
        header.offsets[i] = dword_at(bytes, OFFSETS_OFFSET + i * 4);
    }
    return PIC_OK;
}

// The index must lie below the count, and below the 64 entries that the offset table holds.
bool has_picture(const FileHeader& header, std::uint16_t n) { return n < header.count && n < MAX_PICTURES; }

// A short read leaves zeros, which describe a raw picture without a palette.
RecordHeader read_record_header(DataFile& file) {
    std::array<std::uint8_t, PICTURE_HEADER_BYTES> bytes{};
    file.read(bytes);
    return RecordHeader{word_at(bytes, 0), bytes[2] != 0, bytes[3] != 0};
}

void load_pixels(DataFile& file, const RecordHeader& record, std::uint16_t page) {
    if (!record.packed) {
        // Raw pixels go straight into the frame; a short read leaves the rest of it as it was.
        file.read(gfx_page_address(page));
        return;
    }
    std::vector<std::uint8_t> packed;
    try {
        packed.resize(record.packed_length);
    } catch (const std::bad_alloc&) {
        // Without memory the frame keeps its old pixels, and the load still returns PIC_OK.
        return;
    }
    // Shrinks to the bytes that arrived. Leftover zeros would decode as literals of control 0,
    // each drawing a pixel of colour 0.
    packed.resize(file.read(packed));
    gfx_unpack_picture(packed, page);
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Overwrites four bytes that must already exist; it does not grow the vector.
void put_dword_at(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Equal pixels from `at` on, counted up to `limit`.
int run_length(std::span<const std::uint8_t> pixels, std::size_t at, int limit) {
    // The pixel at `at` counts itself, so `at` must be in range and the result is at least 1.
    int n = 1;
    while (n < limit && at + static_cast<std::size_t>(n) < pixels.size() && pixels[at + n] == pixels[at]) {
        ++n;
    }
    return n;
}

// Opens a picture file and reads its header: PIC_CANNOT_OPEN, PIC_BAD_SIGNATURE or PIC_OK.
std::uint16_t open_picture_file(std::string_view file_name, DataFile& file, FileHeader& header) {
    file = DataFile::open(file_name, FileAccess::read);
    if (!file.is_open()) {
        return PIC_CANNOT_OPEN;
    }
    return read_file_header(file, header) == PIC_OK ? PIC_OK : PIC_BAD_SIGNATURE;
}

}  // namespace

std::uint16_t gfx_load_picture(std::string_view file_name, std::uint16_t n) {
    DataFile file;
    FileHeader header;
    if (const std::uint16_t result = open_picture_file(file_name, file, header); result != PIC_OK) {
        return result;
    }
    if (!has_picture(header, n)) {
        return PIC_NO_SUCH_PICTURE;
    }
    // Read once, so a later change of the current page does not redirect this load.
    const std::uint16_t page = gfx_current_page;
    // A failed seek also returns PIC_OK, with palette and frame untouched.
    if (!file.seek(header.offsets[n])) {
        return PIC_OK;
    }
    const RecordHeader record = read_record_header(file);
    // The palette changes before the pixels are read, even if they then turn out short.
    if (record.has_palette) {
        // Entries that a short read does not reach become 0.
        Palette palette{};
        file.read(palette);
        if (gfx_palette_to_dac != 0) {
            gfx_set_palette(palette);
        } else {
            // Only stored here; the DAC changes when gfx_apply_palette is called.
            gfx_palette = palette;
        }
    }
    load_pixels(file, record, page);
    return PIC_OK;
}

// Pixels that the data does not reach keep their old values.
void gfx_unpack_picture(std::span<const std::uint8_t> data, std::uint16_t page) {
    const ScreenPage frame = gfx_page_address(page);
    std::size_t out = 0;
    std::size_t in = 0;
    // Stops at the end of the frame or of the data; a run that would go past either is cut there.
    while (out < frame.size() && in < data.size()) {
        const std::uint8_t control = data[in++];
        if ((control & REPEAT_FLAG) != 0) {
            // A repeat control as the last byte has no pixel value to go with it.
            if (in == data.size()) {
                break;
            }
            // With 10 pixels left in the frame, control 128 asks for 129 and draws 10.
            const std::size_t n = std::min<std::size_t>(257 - control, frame.size() - out);
            std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(out), n, data[in++]);
            out += n;
        } else {
            const std::size_t n = std::min({std::size_t{control} + 1, frame.size() - out, data.size() - in});
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(in), n,
                        frame.begin() + static_cast<std::ptrdiff_t>(out));
            out += n;
            in += std::size_t{control} + 1;
        }
    }
}

std::uint16_t gfx_read_picture_info(std::string_view file_name, PictureFileInfo& info) {
    DataFile file;
    FileHeader header;
    if (const std::uint16_t result = open_picture_file(file_name, file, header); result != PIC_OK) {
        return result;
    }
    // The count is copied as stored and may exceed 64, while the list stops at 64 entries. On an
    // error return, info is not changed.
    info = PictureFileInfo{header.count, {}};
    const std::uint64_t length = file.length();
    for (std::uint16_t n = 0; has_picture(header, n); ++n) {
        PictureInfo picture;
        picture.offset = header.offsets[n];
        // Summed in 64 bits, since an offset near the 32-bit limit would wrap round and seem to
        // lie inside the file.
        picture.present = std::uint64_t{picture.offset} + PICTURE_HEADER_BYTES <= length;
        if (picture.present && file.seek(picture.offset)) {
            const RecordHeader record = read_record_header(file);
            picture.packed = record.packed;
            picture.packed_length = record.packed_length;
            picture.has_palette = record.has_palette;
        }
        // A raw picture with a palette ends 4 + 768 + 64,000 = 64,772 bytes after its offset. For
        // a packed one the stored length counts, whatever it decodes to.
        const std::uint64_t end = std::uint64_t{picture.offset} + PICTURE_HEADER_BYTES +
                                  (picture.has_palette ? PALETTE_BYTES : 0) +
                                  (picture.packed ? picture.packed_length : std::uint64_t{PAGE_SIZE});
        picture.complete = end <= length;
        info.pictures.push_back(picture);
    }
    return PIC_OK;
}

std::vector<std::uint8_t> gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE> pixels) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < pixels.size()) {
        const int run = run_length(pixels, at, MAX_REPEAT);
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(pixels[at]);
            at += static_cast<std::size_t>(run);
            continue;
        }
        // A literal run takes pairs along; it ends where three or more equal pixels begin.
        const std::size_t start = at;
        // Breaking off for a pair would save nothing: its repeat code takes two bytes, and the
        // next literal needs another control. The first test always passes because run was 1, so
        // the length is at least 1.
        while (at < pixels.size() && at - start < MAX_LITERAL && run_length(pixels, at, 3) < 3) {
            ++at;
        }
        // Lengths 1 to 128 become 0 to 127, which keeps the repeat flag clear.
        out.push_back(static_cast<std::uint8_t>(at - start - 1));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(start),
                   pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

std::vector<std::uint8_t> gfx_write_picture_file(std::span<const PictureSource> pictures) {
    if (pictures.size() > MAX_PICTURES) {
        throw std::invalid_argument("a picture file holds at most 64 pictures");
    }
    std::vector<std::uint8_t> out(PICTURE_FILE_HEADER_BYTES, 0);
    std::copy(PICTURE_SIGNATURE.begin(), PICTURE_SIGNATURE.end(), out.begin());
    out[COUNT_OFFSET] = static_cast<std::uint8_t>(pictures.size());
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        const PictureSource& picture = pictures[n];
        // Must come before anything of this record is appended, while the size is still the
        // record's start.
        put_dword_at(out, OFFSETS_OFFSET + n * 4, static_cast<std::uint32_t>(out.size()));
        const std::vector<std::uint8_t> packed =
            picture.packed ? gfx_pack_picture(picture.pixels) : std::vector<std::uint8_t>{};
        // Raw pictures store 0. Packing 64,000 pixels adds at most one byte per 128, giving
        // 64,500, which fits the word.
        put_word(out, static_cast<std::uint16_t>(packed.size()));
        out.push_back(picture.packed ? 1 : 0);
        out.push_back(picture.palette ? 1 : 0);
        if (picture.palette) {
            out.insert(out.end(), picture.palette->begin(), picture.palette->end());
        }
        if (picture.packed) {
            out.insert(out.end(), packed.begin(), packed.end());
        } else {
            out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
        }
    }
    return out;
}
