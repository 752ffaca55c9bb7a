/*
 * Converts between the one-line text of a puzzle's clues and a ClueSet, in both directions.
 * Parsing checks the size prefix, cuts the rest at '/' into 22 fields and each field at '.' into
 * run lengths, and stops with a message at the first thing wrong. Fields 0 to 10 are the columns
 * and 11 to 21 the rows, a numbering that the parser, the writer and the error messages share.
 */
#include "description.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "platform/cli/command_line.h"

namespace {

// Gives at least one part, and empty ones too: "" gives one empty part, "3..1" gives "3", "" and
// "1". The parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

// Turns the field index from 0 into the name a user counts from 1: 10 is column 11, 11 is row 1.
std::string line_name(std::size_t field) {
    return field < GRID_SIZE ? "column " + std::to_string(field + 1) : "row " + std::to_string(field - GRID_SIZE + 1);
}

}  // namespace

DescriptionResult description_parse(std::string_view text) {
    DescriptionResult result;
    constexpr std::string_view size = "11x11:";
    if (!text.starts_with(size)) {
        int width = 0;
        int height = 0;
        char x = 0;
        char colon = 0;
        // Reads only up to the colon, so "10x11:..." is named as a 10x11 puzzle. Without a colon,
        // npos + 1 wraps to 0, the stream is empty and the general message is used.
        std::istringstream in{std::string{text.substr(0, text.find(':') + 1)}};
        const bool other_size = (in >> width >> x >> height >> colon) && x == 'x' && colon == ':';
        result.error = other_size ? description_size_error(width, height) : "a description begins with \"11x11:\"";
        return result;
    }
    const std::vector<std::string_view> fields = split(text.substr(size.size()), '/');
    if (fields.size() != 2 * GRID_SIZE) {
        result.error = "a description holds 22 lines (11 columns, then 11 rows), not " + std::to_string(fields.size());
        return result;
    }
    for (std::size_t field = 0; field < fields.size(); ++field) {
        LineClue& clue = field < GRID_SIZE ? result.clues.columns[field] : result.clues.rows[field - GRID_SIZE];
        // An empty line needs no work: the clues start zeroed, so its count stays 0.
        if (fields[field].empty() || fields[field] == "0") {
            continue;
        }
        const std::vector<std::string_view> runs = split(fields[field], '.');
        if (runs.size() > GRID_SIZE) {
            result.error = line_name(field) + " has " + std::to_string(runs.size()) + " runs; 11 cells hold at most 6";
            return result;
        }
        for (const std::string_view run : runs) {
            int length = 0;
            // The number must fill the whole run: "3a" stops early, "" does not convert, and 0 and
            // 12 are out of range; each is refused with its line's name.
            const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), length);
            if (error != std::errc{} || end != run.data() + run.size() || run.empty() || length < 1 ||
                length > GRID_SIZE) {
                result.error = line_name(field) + ": " + cli_quoted(run) + " is not a run length 1..11";
                return result;
            }
            clue.runs[clue.count++] = static_cast<std::uint8_t>(length);
        }
    }
    // Set only after the last field, so ok is false on every early return, even when some clues
    // are already filled in.
    result.ok = true;
    return result;
}

std::string description_write(const ClueSet& clues) {
    std::string text = "11x11:";
    // Joins the runs with dots: runs 3 and 1 give "3.1". A line without runs gets "0", which
    // description_parse reads back as empty.
    const auto write_line = [&](const LineClue& line) {
        for (int run = 0; run < line.count; ++run) {
            text += (run > 0 ? "." : "") + std::to_string(line.runs[static_cast<std::size_t>(run)]);
        }
        text += line.count == 0 ? "0" : "";
    };
    for (std::size_t line = 0; line < 2 * GRID_SIZE; ++line) {
        text += line > 0 ? "/" : "";
        write_line(line < GRID_SIZE ? clues.columns[line] : clues.rows[line - GRID_SIZE]);
    }
    return text;
}

std::string description_size_error(int width, int height) {
    return "a " + std::to_string(width) + "x" + std::to_string(height) + " puzzle (width x height); a stage is 11x11";
}
