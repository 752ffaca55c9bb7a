/*
 * Reads a lines file into TextLine records and draws one record. The parser hands the fields of
 * each row to the number and style readers, catches the CliUsageError they throw and returns its
 * message with the line number. It checks that each text converts to Johab but keeps the UTF-8, so
 * the text must be converted again for text_line_draw.
 */
#include "lines.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/cli/command_line.h"
#include "text/johab.h"
#include "text/text.h"

int text_parse_number(std::string_view text, int low, int high, std::string_view what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty text, a leading blank or '+', trailing characters and a number too big for int all
    // fail here, like one outside low..high.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        throw CliUsageError{std::string(what) + " must be a number " + std::to_string(low) + ".." +
                            std::to_string(high) + ", not " + cli_quoted(text)};
    }
    return value;
}

TextStyle text_parse_style(std::string_view text) {
    if (text == "plain") return TextStyle::plain;
    if (text == "shadow") return TextStyle::shadow;
    if (text == "gradient") return TextStyle::gradient;
    throw CliUsageError{"the style is plain, shadow or gradient, not " + cli_quoted(text)};
}

TextLinesResult text_lines_parse(std::string_view text) {
    TextLinesResult result;
    int number = 1;
    // number goes up in the loop header, so rows skipped by continue still count.
    for (std::size_t at = 0; at < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view row = text.substr(at, end - at);
        at = end + 1;
        if (row.empty() || row[0] == '#') {
            continue;
        }
        const auto fail = [&](std::string what) {
            result.error_line = number;
            result.error = std::move(what);
            return result;
        };
        std::vector<std::string_view> fields;
        std::string_view rest = row;
        // Each field ends at exactly one space, so a doubled space makes an empty field, which its
        // reader refuses. Further spaces belong to the text, and the space after the colour is
        // required even when the text is empty.
        for (int i = 0; i < 4; ++i) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) {
                return fail("expected X Y STYLE COLOUR TEXT");
            }
            fields.push_back(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        try {
            // Braces evaluate left to right, so the leftmost bad field is the one reported.
            result.lines.push_back({text_parse_number(fields[0], -32768, 32767, "X"),
                                    text_parse_number(fields[1], -32768, 32767, "Y"), text_parse_style(fields[2]),
                                    text_parse_number(fields[3], 0, 255, "the colour"), std::string(rest)});
        } catch (const CliUsageError& error) {
            return fail(error.message);
        }
        if (!johab_from_utf8(result.lines.back().text)) {
            return fail("the text holds a character that Johab cannot store");
        }
    }
    result.ok = true;
    return result;
}

void text_line_draw(const TextLine& line, const std::string& johab) {
    // The casts lose nothing for parsed lines, whose X and Y were limited to -32768..32767.
    const auto x = static_cast<std::int16_t>(line.x);
    const auto y = static_cast<std::int16_t>(line.y);
    switch (line.style) {
    case TextStyle::plain: text_draw(x, y, johab.c_str(), static_cast<std::int16_t>(line.colour.value_or(15))); break;
    case TextStyle::shadow:
        text_draw_shadowed(x, y, johab.c_str(), static_cast<std::int16_t>(line.colour.value_or(15)), 1);
        break;
    case TextStyle::gradient:
        text_draw_gradient(x, y, johab.c_str(), static_cast<std::int16_t>(line.colour.value_or(64)));
        break;
    }
}
