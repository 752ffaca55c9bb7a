#pragma once
// The lines file of zeplo-text screen: one text a line, "X Y STYLE COLOUR TEXT" (TEXT is the rest of the line,
// UTF-8 that Johab can store); an empty line or one beginning with '#' says nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TextStyle { plain, shadow, gradient };

struct TextLine {
    int x = 8;  // -32768..32767, the top-left corner of the text on the screen
    int y = 8;
    TextStyle style = TextStyle::plain;
    std::optional<int> colour;  // 0..255; without one, 15, or 64 for the gradient (the title's)
    std::string text;           // UTF-8
};

struct TextLinesResult {
    bool ok = false;
    std::vector<TextLine> lines;  // in the file's order
    int error_line = 0;           // 1-based line of the first fault when not ok
    std::string error;            // what is wrong there
};

// A screen of texts has no size of its own; like a stage source, it stays far below this.
inline constexpr std::size_t TEXT_LINES_MAX_BYTES = std::size_t{1} << 20;

// Reads a whole lines file; a CR before a line end is kept in the text.
TextLinesResult text_lines_parse(std::string_view text);

// Draws a line whose text is `johab` (its text in Johab) on the current page, in its style and colour. Needs
// mode 13h and the text module.
void text_line_draw(const TextLine& line, const std::string& johab);

// What the lines file and the command line share: a number low..high and a style name. Both throw
// CliUsageError ("the colour must be a number 0..255, not 'x'").
int text_parse_number(std::string_view text, int low, int high, std::string_view what);
TextStyle text_parse_style(std::string_view text);
