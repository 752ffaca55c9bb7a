#pragma once
// The picture file and the colour table. The loader puts picture n of a picture file onto the current page and
// its palette into the colour table (or the program palette); the palette routines own every access to the
// DAC. The writer and the run-length packer here are the one place where picture files are made.
// Main line only.
//
// Picture file, little-endian: a 274-byte header (16-byte signature "Game13h Picture" and NUL, a reserved
// byte, an 8-bit count, 64 32-bit file offsets), then at each offset a record: 16-bit packed length, packed
// flag, palette flag, the 768-byte palette when flagged, then 64,000 raw pixels or the packed bytes.
// Packed pixels are runs: control byte 00h..7Fh, then c + 1 literal pixels; 80h..FFh, then one pixel written
// 257 - c times.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/builtin_palette.h"
#include "gfx/screen.h"

extern Palette gfx_palette;               // the program palette; BUILTIN_PALETTE at start
extern std::uint16_t gfx_palette_to_dac;  // 1 (start): the loader sends a picture's palette to the DAC;
                                          // 0: it copies it into gfx_palette instead

inline constexpr std::string_view PICTURE_SIGNATURE = "Game13h Picture";  // then NUL: 16 bytes
inline constexpr std::size_t PICTURE_FILE_HEADER_BYTES = 274;
inline constexpr std::size_t PICTURE_HEADER_BYTES = 4;
inline constexpr std::uint16_t MAX_PICTURES = 64;  // entries of the offset table

// Results of gfx_load_picture (and gfx_read_picture_info).
inline constexpr std::uint16_t PIC_OK = 0;
inline constexpr std::uint16_t PIC_CANNOT_OPEN = 1;      // the file cannot be opened for reading
inline constexpr std::uint16_t PIC_BAD_SIGNATURE = 2;    // the header does not begin with the signature
inline constexpr std::uint16_t PIC_NO_SUCH_PICTURE = 3;  // the index is not below the count (nor below 64)

// Loads picture n of the file (a data file name, or a path) onto the current page: its palette first, when it
// has one, then its pixels. Refusals leave page, DAC and gfx_palette untouched. Pixel data that end early
// leave the rest of the page as it was; the result is still PIC_OK, as the game never looks.
std::uint16_t gfx_load_picture(std::string_view file, std::uint16_t n);
// Decodes run-length data into the page's frame from its first byte; stops at 64,000 pixels or at the end of
// the data, whichever comes first.
void gfx_unpack_picture(std::span<const std::uint8_t> data, std::uint16_t page);

// Sends gfx_palette to the DAC: entries 0..127 once a retrace is seen, then 128..255 at the next one seen.
void gfx_apply_palette();
// The same with the caller's palette.
void gfx_set_palette(const Palette& palette);
// Sends `count` entries from entry `first` on (3 x count bytes of `entries`, no more than it holds), in bursts
// of at most 384 bytes, each when a retrace is seen.
void gfx_set_palette_range(std::span<const std::uint8_t> entries, std::uint16_t first, std::uint16_t count);
// Sets one entry at once, without waiting for the retrace. Low bytes count; values are 6-bit.
void gfx_set_dac_entry(std::uint16_t index, std::uint16_t red, std::uint16_t green, std::uint16_t blue);
// Reads one entry into a 3-byte module buffer (red, green, blue) and returns it; the next call overwrites it.
std::span<const std::uint8_t, 3> gfx_get_dac_entry(std::uint16_t index);

// What a picture file holds, for tools.
struct PictureInfo {
    std::uint32_t offset = 0;  // of the picture's record, from the start of the file
    bool packed = false;
    std::uint16_t packed_length = 0;  // bytes of packed data (when packed)
    bool has_palette = false;
    bool present = false;   // the file holds the record's header; else the flags above are not the file's
    bool complete = false;  // the file holds every byte of the record
};
struct PictureFileInfo {
    std::uint8_t count = 0;             // the header's count, which may exceed 64
    std::vector<PictureInfo> pictures;  // the first min(count, 64) pictures
};
// Reads the directory of a picture file through the loader's own checks. PIC_OK, PIC_CANNOT_OPEN or
// PIC_BAD_SIGNATURE.
std::uint16_t gfx_read_picture_info(std::string_view file, PictureFileInfo& info);

// One picture for the writer.
struct PictureSource {
    std::span<const std::uint8_t, PAGE_SIZE> pixels;
    std::optional<Palette> palette;  // stored with the picture when present
    bool packed = true;              // run-length packed, or 64,000 raw bytes
};
// The run-length form of a frame: runs of 2..129 equal pixels as repeat runs, the rest as literal runs of up
// to 128; the result always fits the record's 16-bit length. The same frame always gives the same bytes.
std::vector<std::uint8_t> gfx_pack_picture(std::span<const std::uint8_t, PAGE_SIZE> pixels);
// A whole picture file: the header (reserved byte 0), then the records in order. Throws std::invalid_argument
// for more than 64 pictures.
std::vector<std::uint8_t> gfx_write_picture_file(std::span<const PictureSource> pictures);
