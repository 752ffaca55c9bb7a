// The UTF-8 to Johab converter against the C library's own JOHAB converter, over every syllable and jamo.
#include <iconv.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "text/johab.h"

namespace {

// Checks johab_from_utf8 by giving the same UTF-8 text to it and to iconv and comparing the bytes.
// The sweeps build their text with utf8_of, which emits the three-byte form only and so fits
// U+0800 to U+FFFF, where the tested jamo and syllables lie. Input without a Johab form must give
// an empty optional. The _johab literals are checked partly by static_assert, so a mismatch there
// stops the build.
std::string utf8_of(char32_t cp) {
    std::string s;
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The C library's conversion of one UTF-8 text to JOHAB.
std::string iconv_johab(const std::string& utf8) {
    // Opened on the first call and kept for the rest of the run, so the sweep over 11,172
    // syllables does not reopen it each time.
    static const std::unique_ptr<void, IconvCloser> cd{iconv_open("JOHAB", "UTF-8")};
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    if (iconv(static_cast<iconv_t>(cd.get()), &inp, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << "iconv refused the text";
    }
    // iconv lowers out_left by what it wrote. One syllable is 3 bytes in, so the buffer is 10; 8
    // are left over and 2 remain.
    out.resize(out.size() - out_left);
    return out;
}

TEST(Johab, EverySyllableMatchesTheCLibrary) {
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        const std::string utf8 = utf8_of(cp);
        const std::optional<std::string> ours = johab_from_utf8(utf8);
        ASSERT_TRUE(ours.has_value()) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(*ours, iconv_johab(utf8)) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(Johab, EveryCompatibilityJamoMatchesTheCLibrary) {
    for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
        const std::string utf8 = utf8_of(cp);
        // An empty optional equals no string, so a refused jamo fails here too.
        EXPECT_EQ(johab_from_utf8(utf8), iconv_johab(utf8)) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(Johab, AsciiMixesWithSyllables) {
    const std::string utf8 = "<ESC>:끝, 화살표\n~";
    EXPECT_EQ(johab_from_utf8(utf8), iconv_johab(utf8));
}

TEST(Johab, TextWithoutJohabFormIsRefused) {
    for (const char* bad : {"\xE2\x82\xAC", "caf\xC3\xA9", "\xEA\xB0", "\xEA\xB0\x41", "\x80", "\xF0\x9F\x98\x80"}) {
        EXPECT_FALSE(johab_from_utf8(bad).has_value()) << bad;
    }
}

// The compile-time form yields the same bytes as the run-time form, with the exact length.
constexpr auto HELP_LINE = u8"마우스 왼쪽버튼 : 쩜!  (빠알간...)"_johab;
// 11 syllables of two bytes and 12 ASCII characters: 22 + 12 = 34.
static_assert(HELP_LINE.size() == 34);
static_assert(HELP_LINE.bytes[34] == '\0');
constexpr auto GA = u8"가"_johab;
static_assert(static_cast<unsigned char>(GA.bytes[0]) == 0x88 && static_cast<unsigned char>(GA.bytes[1]) == 0x61);

TEST(Johab, LiteralEqualsRunTimeConversion) {
    EXPECT_EQ(std::string(HELP_LINE.view()), johab_from_utf8("마우스 왼쪽버튼 : 쩜!  (빠알간...)"));
    EXPECT_EQ(std::string(HELP_LINE.c_str()), std::string(HELP_LINE.view()));
}

}  // namespace
