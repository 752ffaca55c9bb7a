#pragma once
// The colour-table type and the program's built-in palette.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t PALETTE_BYTES = 768;  // 256 entries of red, green, blue, 6-bit values 0..63

// 256 colour-table entries from entry 0, three 6-bit intensities each.
using Palette = std::array<std::uint8_t, PALETTE_BYTES>;

namespace builtin_palette_detail {

constexpr std::uint8_t hex_digit(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); }

// Entries as six hex digits (red, green, blue) separated by one space.
constexpr Palette parse(std::string_view text) {
    Palette palette{};
    if (text.size() != PALETTE_BYTES / 3 * 7) {
        throw "a palette table needs 256 entries";  // a compile-time error, never thrown at run time
    }
    for (std::size_t i = 0; i < PALETTE_BYTES; ++i) {
        const std::size_t at = i / 3 * 7 + i % 3 * 2;
        palette[i] = static_cast<std::uint8_t>(hex_digit(text[at]) * 16 + hex_digit(text[at + 1]));
    }
    return palette;
}

}  // namespace builtin_palette_detail

// The program palette as the game starts with it, sixteen entries a line.
inline constexpr Palette BUILTIN_PALETTE =
    builtin_palette_detail::parse(
        "000000 00002A 002A00 002A2A 2A0000 2A002A 2A1500 2A2A2A 151515 15153F 153F15 153F3F 3F1515 3F153F 3F3F15 "
        "3F3F3F "  // 0-15: the sixteen text colours
        "3B3B3B 373737 343434 303030 2D2D2D 2A2A2A 262626 232323 1F1F1F 1C1C1C 191919 151515 121212 0E0E0E 0B0B0B "
        "080808 "  // 16-31: grey, light to dark
        "3F0000 3B0000 380000 350000 320000 2F0000 2C0000 290000 260000 220000 1F0000 1C0000 190000 160000 130000 "
        "100000 "  // 32-47: red, full to dark
        "3F3636 3F2E2E 3F2727 3F1F1F 3F1717 3F1010 3F0808 3F0000 3F2A17 3F2610 3F2208 3F1E00 391B00 331800 2D1500 "
        "271300 "  // 48-63: light tints down to full red; orange to brown
        "3F3F36 3F3F2E 3F3F27 3F3F1F 3F3E17 3F3D10 3F3D08 3F3D00 393600 333100 2D2B00 272700 212100 1C1B00 161500 "
        "101000 "  // 64-79: pale yellow tints, yellow darkening to olive
        "343F17 313F10 2D3F08 283F00 243900 203300 1D2D00 182700 363F36 2F3F2E 273F27 203F1F 183F17 103F10 083F08 "
        "003F00 "  // 80-95: yellow-greens; green tints down to full green
        "003F00 003B00 003800 003500 013200 012F00 012C00 012900 012600 012200 011F00 011C00 011900 011600 011300 "
        "011000 "  // 96-111: green, full to dark
        "363F3F 2E3F3F 273F3F 1F3F3E 173F3F 103F3F 083F3F 003F3F 003939 003333 002D2D 002727 002121 001C1C 001616 "
        "001010 "  // 112-127: cyan tints; cyan, full to dark
        "172F3F 102C3F 082A3F 00273F 002339 001F33 001B2D 001727 36363F 2E2F3F 27273F 1F203F 17183F 10103F 08093F "
        "00013F "  // 128-143: sky blues; blue tints
        "00003F 00003B 000038 000035 000032 00002F 00002C 000029 000026 000022 00001F 00001C 000019 000016 000013 "
        "000010 "  // 144-159: blue, full to dark
        "3C363F 392E3F 36273F 341F3F 32173F 2F103F 2D083F 2A003F 260039 200033 1D002D 180027 140021 11001C 0D0016 "
        "0A0010 "  // 160-175: violet tints and ramp
        "3F363F 3F2E3F 3F273F 3F1F3F 3F173F 3F103F 3F083F 3F003F 380039 320033 2D002D 270027 210021 1B001C 160016 "
        "100010 "  // 176-191: magenta tints and ramp
        "3F3A37 3F3834 3F3631 3F352F 3F332C 3F3129 3F2F27 3F2E24 3F2C20 3F291C 3F2718 3C2517 3A2316 372215 342014 "
        "321F13 "  // 192-207: flesh to brown
        "2F1E12 2D1C11 2A1A10 28190F 27180E 24170D 22160C 20140B 1D130A 1B1209 171008 150F07 120E06 100C06 0E0B05 "
        "0A0803 "  // 208-223: ... to dark brown
        "000000 3C3410 3C300C 342808 302004 281800 241004 200C00 310A0A 31130A 311D0A 31270A 31310A 27310A 1D310A "
        "13310A "  // 224-239: black, golds and browns; the circle of hues from red
        "0A310C 0A3117 0A3122 0A312D 0A2A31 0A1F31 0A1431 0B0A31 160A31 210A31 2C0A31 310A2B 310A20 310A15 310A0A "
        "3F3F3F "  // 240-255: ... through blue and magenta back to red; white
    );
