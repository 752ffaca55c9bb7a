// Build step: turns the readable glyph sources (assets/fonts/*.txt, each glyph a label line ": ..." and 16 rows
// of '#' and '.') into the header of constexpr font tables. Checks the order of the labels, the row count and
// width, and that the spare final slot stays blank; a mistake stops the build with "FILE:LINE: what".
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Carries a finished message, file name included, from the checks up to main, which prints it and
// returns 1.
struct FontError {
    std::string message;
};

struct Glyph {
    std::string label;
    std::vector<std::uint8_t> bytes;  // rows of width / 8 bytes
};

// Jamo names in Johab order; a label names its glyph, so a glyph in the wrong place shows.
constexpr std::array<std::string_view, 19> INITIALS = {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ",
                                                       "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
constexpr std::array<std::string_view, 21> VOWELS = {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ", "ㅙ",
                                                     "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
constexpr std::array<std::string_view, 28> FINALS = {"ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ",      "ㄹ", "ㄺ", "ㄻ",
                                                     "ㄼ", "ㄽ", "ㄾ", "ㄿ", "ㅀ", "ㅁ", "(blank)", "ㅂ", "ㅄ", "ㅅ",
                                                     "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ",      "ㅎ"};
// Index of "(blank)" in FINALS: the final field value 18 less 2, the offset by which FONT_FINAL is
// indexed.
constexpr std::size_t BLANK_FINAL = 16;

// Reads line by line with `rows` as the state: below 16 a glyph is open and the line must be a
// row, at 16 the line must be a label, a comment or blank. `width` is in pixels and has to be a
// multiple of 8, as rows are packed into whole bytes.
std::vector<Glyph> read_glyphs(const std::string& file, int width) {
    std::ifstream in(file);
    if (!in) {
        throw FontError{file + ": cannot read"};
    }
    std::vector<Glyph> glyphs;
    std::string line;
    int line_no = 0;
    // Starting at 16 means no glyph is open, so a row ahead of the first label is refused and
    // glyphs.back() below has a glyph to refer to.
    int rows = 16;
    // Captures by reference, so each message carries the line number reached when the fault is
    // found.
    const auto where = [&] { return file + ":" + std::to_string(line_no) + ": "; };
    while (std::getline(in, line)) {
        ++line_no;
        // Inside a glyph neither comments nor blank lines are skipped: both fail the width or
        // character test.
        if (rows < 16) {
            if (static_cast<int>(line.size()) != width || line.find_first_not_of("#.") != std::string::npos) {
                throw FontError{where() + "a glyph row is " + std::to_string(width) + " of '#' and '.'"};
            }
            for (int byte = 0; byte < width / 8; ++byte) {
                std::uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    // Pixels shift in from the right, so the leftmost ends in bit 7: "#......#"
                    // becomes 81h.
                    bits = static_cast<std::uint8_t>(bits << 1 | (line[byte * 8 + bit] == '#' ? 1 : 0));
                }
                glyphs.back().bytes.push_back(bits);
            }
            ++rows;
        } else if (line.empty() || line[0] == ';') {
            continue;
        } else if (line.starts_with(": ")) {
            glyphs.push_back({line.substr(2), {}});
            rows = 0;
        } else {
            throw FontError{where() + "expected a label line \": ...\", a comment \"; ...\" or a blank line"};
        }
    }
    // A file that ends inside its last glyph leaves the loop with rows below 16; the tests in the
    // loop cannot see that.
    if (rows < 16) {
        throw FontError{where() + "the last glyph has fewer than 16 rows"};
    }
    return glyphs;
}

// Compares the counts first, which keeps glyphs[i] in range in the loop. The index in a mismatch
// message counts from 0.
void expect_labels(const std::string& file, const std::vector<Glyph>& glyphs, const std::vector<std::string>& labels) {
    if (glyphs.size() != labels.size()) {
        throw FontError{file + ": " + std::to_string(glyphs.size()) + " glyphs, expected " +
                        std::to_string(labels.size())};
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (glyphs[i].label != labels[i]) {
            throw FontError{file + ": glyph " + std::to_string(i) + " is \"" + glyphs[i].label + "\", expected \"" +
                            labels[i] + "\""};
        }
    }
}

// Lists the names once per set with the set number in front, sets outermost: 2 sets of the 21
// vowels give 42 labels, with "1 ㅏ" at index 21. write_table cuts the glyphs into sets in this
// same order.
std::vector<std::string> set_labels(int sets, auto names) {
    std::vector<std::string> labels;
    for (int set = 0; set < sets; ++set) {
        for (const std::string_view name : names) {
            labels.push_back(std::to_string(set) + " " + std::string(name));
        }
    }
    return labels;
}

// Prints each byte as two separate hex digits, so 5 comes out as 0x05 without any fill setting.
// The double braces open the std::array and the plain array inside it.
void write_glyph(std::ostream& out, const Glyph& glyph, const std::string& indent) {
    out << indent << "{{";
    for (std::size_t i = 0; i < glyph.bytes.size(); ++i) {
        out << (i ? ", " : "") << "0x" << std::hex << static_cast<int>(glyph.bytes[i] >> 4)
            << static_cast<int>(glyph.bytes[i] & 15) << std::dec;
    }
    // A backslash at the end of a line comment would continue it onto the next line.
    const std::string label = glyph.label.ends_with('\\') ? glyph.label + " (backslash)" : glyph.label;
    out << "}},  // " << label << "\n";
}

// Cuts the flat glyph list into `sets` equal runs: with 114 initials in 6 sets, per_set is 19 and
// set 3 starts at glyph 57. The division must leave no remainder, or the last glyphs would be
// dropped; the label checks in main fix the counts beforehand.
void write_table(std::ostream& out, std::string_view type, std::string_view name, const std::vector<Glyph>& glyphs,
                 std::size_t sets) {
    out << "inline constexpr " << type << " " << name << " = {{\n";
    const std::size_t per_set = glyphs.size() / sets;
    for (std::size_t set = 0; set < sets; ++set) {
        // A table with one set is a plain array of glyphs, so it gets no inner pair of braces.
        if (sets > 1) {
            out << "    {{\n";
        }
        for (std::size_t i = 0; i < per_set; ++i) {
            write_glyph(out, glyphs[set * per_set + i], sets > 1 ? "        " : "    ");
        }
        if (sets > 1) {
            out << "    }},\n";
        }
    }
    out << "}};\n\n";
}

}  // namespace

// Reads and checks all four sources before it opens OUT.h, so a mistake in a source leaves an
// existing header as it was. Returns 2 for a wrong argument count and 1 for a FontError.
int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: font_compile OUT.h ascii.txt initial.txt medial.txt final.txt\n";
        return 2;
    }
    try {
        const std::vector<Glyph> ascii = read_glyphs(argv[2], 8);
        const std::vector<Glyph> initial = read_glyphs(argv[3], 16);
        const std::vector<Glyph> medial = read_glyphs(argv[4], 16);
        const std::vector<Glyph> final = read_glyphs(argv[5], 16);
        std::vector<std::string> ascii_labels;
        // Makes "21 !" up to "7E ~", 94 labels; 7Fh has no printable character and gets its label
        // by hand, which completes the 95 entries of FONT_ASCII.
        for (int c = 0x21; c < 0x7F; ++c) {
            std::ostringstream label;
            label << std::hex << std::uppercase << c << " " << static_cast<char>(c);
            ascii_labels.push_back(label.str());
        }
        ascii_labels.push_back("7F house");
        expect_labels(argv[2], ascii, ascii_labels);
        expect_labels(argv[3], initial, set_labels(6, INITIALS));
        expect_labels(argv[4], medial, set_labels(2, VOWELS));
        expect_labels(argv[5], final, std::vector<std::string>(FINALS.begin(), FINALS.end()));
        // The label check has already made sure that there are 28 finals, so this index exists.
        for (const std::uint8_t bits : final[BLANK_FINAL].bytes) {
            if (bits != 0) {
                throw FontError{std::string(argv[5]) + ": the slot of final 18, which is no consonant, stays blank"};
            }
        }
        std::ostringstream out;
        out << "// Made by the build from assets/fonts/*.txt: edit those, not this.\n#pragma once\n"
               "#include <array>\n\n#include \"text/glyph.h\"\n\n";
        write_table(out, "std::array<std::array<Glyph16, 19>, 6>", "FONT_INITIAL", initial, 6);
        write_table(out, "std::array<std::array<Glyph16, 21>, 2>", "FONT_MEDIAL", medial, 2);
        write_table(out, "std::array<Glyph16, 28>", "FONT_FINAL", final, 1);
        write_table(out, "std::array<Glyph8, 95>", "FONT_ASCII", ascii, 1);
        std::ofstream file(argv[1]);
        file << out.str();
        // The flush brings out write errors still hidden by buffering, and the test also catches a
        // file that could not be opened.
        if (!file.flush()) {
            throw FontError{std::string(argv[1]) + ": cannot write"};
        }
    } catch (const FontError& error) {
        std::cerr << error.message << "\n";
        return 1;
    }
    return 0;
}
