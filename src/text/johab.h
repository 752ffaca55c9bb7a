#pragma once
// Johab (KS C 5601-1992 combination code) from UTF-8. Every Korean text of the game is written in the source as
// a UTF-8 literal with the suffix _johab, which becomes the zero-terminated Johab byte string at compile time:
//
//     inline constexpr auto QUIT_QUESTION = u8"정말 종료하시겠습니까?"_johab;
//     text_draw_shadowed(72, 80, QUIT_QUESTION, 15, 1);
//
// Tools convert text typed at run time with johab_from_utf8, which walks the same table (johab_step).
// Covered: ASCII (00h..7Fh, kept as it is), the 11,172 precomposed syllables U+AC00..U+D7A3 and the 51
// compatibility jamo U+3131..U+3163 (a lone consonant or vowel with the fill codes in the other fields).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A Hangul syllable code: bit 15 set, initial in bits 14-10, medial in bits 9-5, final in bits 4-0. In a string
// it is stored high byte first.
using JohabCode = std::uint16_t;

namespace johab_detail {

// Johab field values, indexed like the Unicode syllable arithmetic: vowel 0 (ㅏ) .. 20 (ㅣ), final 0 (none),
// 1 (ㄱ) .. 27 (ㅎ). Initials are simply index + 2. Johab skips medial values 8, 9, 16, 17, 24, 25 and final 18.
inline constexpr std::array<std::uint8_t, 21> MEDIAL_FIELD = {
    3,  4,  5,  6,  7,       // ㅏ ㅐ ㅑ ㅒ ㅓ
    10, 11, 12, 13, 14, 15,  // ㅔ ㅕ ㅖ ㅗ ㅘ ㅙ
    18, 19, 20, 21, 22, 23,  // ㅚ ㅛ ㅜ ㅝ ㅞ ㅟ
    26, 27, 28, 29,          // ㅠ ㅡ ㅢ ㅣ
};
inline constexpr std::array<std::uint8_t, 28> FINAL_FIELD = {
    1,                                                               // none
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,  // ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄹ ㄺ ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ ㅁ
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,                      // ㅂ ㅄ ㅅ ㅆ ㅇ ㅈ ㅊ ㅋ ㅌ ㅍ ㅎ
};
// The 30 compatibility consonants U+3131..U+314E: as an initial when the letter can begin a syllable (field
// 2..20), else as a final (the clusters ㄳ ㄵ ㄶ ㄺ..ㅀ ㅄ).
struct CompatConsonant {
    std::uint8_t initial;  // 1 = fill
    std::uint8_t final;    // 1 = fill
};
inline constexpr std::array<CompatConsonant, 30> COMPAT_CONSONANT = {{
    {2, 1},  {3, 1},  {1, 4},  {4, 1},  {1, 6},  {1, 7},            // ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ
    {5, 1},  {6, 1},  {7, 1},                                       // ㄷ ㄸ ㄹ
    {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15}, {1, 16},  // ㄺ ㄻ ㄼ ㄽ ㄾ ㄿ ㅀ
    {8, 1},  {9, 1},  {10, 1}, {1, 20}, {11, 1}, {12, 1}, {13, 1},  // ㅁ ㅂ ㅃ ㅄ ㅅ ㅆ ㅇ
    {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1},  // ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ
}};
inline constexpr std::uint8_t INITIAL_FILL = 1;
inline constexpr std::uint8_t MEDIAL_FILL = 2;

constexpr JohabCode johab_code(unsigned initial, unsigned medial, unsigned final) {
    return static_cast<JohabCode>(0x8000u | initial << 10 | medial << 5 | final);
}

}  // namespace johab_detail

// One character of a conversion.
struct JohabStep {
    std::uint16_t code;   // below 80h: an ASCII byte; else a JohabCode (two bytes in a string)
    std::uint8_t length;  // UTF-8 bytes consumed; 0 when the text there is not valid UTF-8 with a Johab form
};

// Converts the character at the start of `utf8` (which must not be empty).
constexpr JohabStep johab_step(std::string_view utf8) {
    using namespace johab_detail;
    const auto b0 = static_cast<unsigned char>(utf8[0]);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    // Everything covered outside ASCII is a three-byte sequence (U+0800..U+FFFF).
    if ((b0 & 0xF0) != 0xE0 || utf8.size() < 3) {
        return {0, 0};
    }
    const auto b1 = static_cast<unsigned char>(utf8[1]);
    const auto b2 = static_cast<unsigned char>(utf8[2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) {
        return {0, 0};
    }
    const char32_t cp = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
        const unsigned s = cp - 0xAC00;
        return {johab_code(s / 588 + 2, MEDIAL_FIELD[s / 28 % 21], FINAL_FIELD[s % 28]), 3};
    }
    if (cp >= 0x3131 && cp <= 0x314E) {
        const CompatConsonant c = COMPAT_CONSONANT[cp - 0x3131];
        return {johab_code(c.initial, MEDIAL_FILL, c.final), 3};
    }
    if (cp >= 0x314F && cp <= 0x3163) {
        return {johab_code(INITIAL_FILL, MEDIAL_FIELD[cp - 0x314F], 1), 3};
    }
    return {0, 0};
}

// Bytes of the Johab form of `utf8` without the terminator, or nothing when some character has no Johab form.
constexpr std::optional<std::size_t> johab_length(std::string_view utf8) {
    std::size_t length = 0;
    while (!utf8.empty()) {
        const JohabStep step = johab_step(utf8);
        if (step.length == 0) {
            return std::nullopt;
        }
        length += step.code < 0x80 ? 1 : 2;
        utf8.remove_prefix(step.length);
    }
    return length;
}

// Writes the Johab form of `utf8` to `out` (johab_length bytes; the text must convert).
template <typename Out>
constexpr void johab_convert(std::string_view utf8, Out out) {
    while (!utf8.empty()) {
        const JohabStep step = johab_step(utf8);
        if (step.code < 0x80) {
            *out++ = static_cast<char>(step.code);
        } else {
            *out++ = static_cast<char>(step.code >> 8);
            *out++ = static_cast<char>(step.code & 0xFF);
        }
        utf8.remove_prefix(step.length);
    }
}

// The Johab form of text typed at run time, or nothing when it holds a character without one.
std::optional<std::string> johab_from_utf8(std::string_view utf8);

// A UTF-8 string literal as a template argument (with or without the u8 prefix).
template <std::size_t N>
struct Utf8Literal {
    std::array<char, N> bytes{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            bytes[i] = text[i];
        }
    }
    consteval Utf8Literal(const char8_t (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            bytes[i] = static_cast<char>(text[i]);
        }
    }
    constexpr std::string_view view() const { return {bytes.data(), N - 1}; }
};

// A zero-terminated Johab byte string of N - 1 bytes, made at compile time; it converts to const char* for the
// text routines.
template <std::size_t N>
struct JohabString {
    std::array<char, N> bytes{};
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr operator const char*() const { return bytes.data(); }
    constexpr std::size_t size() const { return N - 1; }
    constexpr std::string_view view() const { return {bytes.data(), N - 1}; }
};

// u8"..."_johab: the Johab byte string of the literal. A character without a Johab form stops the compilation.
template <Utf8Literal Text>
consteval auto operator""_johab() {
    constexpr std::optional<std::size_t> length = johab_length(Text.view());
    static_assert(length.has_value(), "the text holds a character that Johab cannot store");
    JohabString<*length + 1> result;
    johab_convert(Text.view(), result.bytes.begin());
    return result;
}
