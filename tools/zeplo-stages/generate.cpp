// zeplo-stages generate: a stage source of new puzzles, each unique and solved by line logic alone in a number
// of rounds that the difficulty asks for; the same seed gives the same source everywhere.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "commands.h"
#include "generator.h"

namespace {

// The usage text in main.cpp states these defaults in words, so a value changed here needs the
// same change there.
struct GenerateOptions {
    int count = 10;
    std::uint64_t seed = 1;
    Difficulty difficulty = Difficulty::medium;
    PictureStyle style = PictureStyle::picture;
    int first = 0;
};

// Succeeds only when the whole text is one number of the type. Trailing characters, as in "12x",
// leave `end` short of the end, and a number too large for the type comes back as an error. An
// unsigned type takes no minus sign, so "-1" is no seed. `value` may already be overwritten when
// this returns false.
template <typename Number>
bool parse_whole(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

GenerateOptions parse(const std::vector<std::string>& args) {
    GenerateOptions options;
    for (std::size_t at = 0; at < args.size(); at += 2) {
        const std::string& option = args[at];
        // The name is judged before its value is looked for, so an unknown option standing last is
        // called unknown, not short of a value.
        if (option != "--count" && option != "--seed" && option != "--difficulty" && option != "--style" &&
            option != "--first") {
            throw option.starts_with("-") ? cli_unknown_option(option)
                                          : CliUsageError{"generate takes options only, not " + cli_quoted(option)};
        }
        if (at + 1 == args.size()) {
            throw CliUsageError{option + " needs a value"};
        }
        const std::string& value = args[at + 1];
        if (option == "--count") {
            if (!parse_whole(value, options.count) || options.count < 1 || options.count > STAGE_COUNT) {
                throw CliUsageError{"--count needs a number 1..100, not " + cli_quoted(value)};
            }
        } else if (option == "--seed") {
            if (!parse_whole(value, options.seed)) {
                throw CliUsageError{"--seed needs a number 0..18446744073709551615, not " + cli_quoted(value)};
            }
        } else if (option == "--difficulty") {
            // The words are matched through generator_difficulty_name, which also names the
            // titles, so the two agree. A new difficulty must join this list to be accepted.
            constexpr std::array<Difficulty, 3> ALL = {Difficulty::easy, Difficulty::medium, Difficulty::hard};
            const auto* found = std::find_if(ALL.begin(), ALL.end(),
                                             [&](Difficulty d) { return generator_difficulty_name(d) == value; });
            if (found == ALL.end()) {
                throw CliUsageError{"--difficulty needs easy, medium or hard, not " + cli_quoted(value)};
            }
            options.difficulty = *found;
        } else if (option == "--style") {
            if (value != "picture" && value != "noise") {
                throw CliUsageError{"--style needs picture or noise, not " + cli_quoted(value)};
            }
            options.style = value == "picture" ? PictureStyle::picture : PictureStyle::noise;
        } else {
            options.first = stages_parse_number(value);
        }
    }
    // Checked after the loop because the options come in either order. The default count takes
    // part: --first 91 alone asks for 91 + 10 = 101 places and is refused with room for 9.
    if (options.first + options.count > STAGE_COUNT) {
        throw CliUsageError{"--first " + std::to_string(options.first) + " leaves room for " +
                            std::to_string(STAGE_COUNT - options.first) + " stages, not " +
                            std::to_string(options.count)};
    }
    return options;
}

}  // namespace

// One Random runs through the whole batch, so a larger --count with the same seed begins with the
// same puzzles, while --first changes only their numbers.
int stages_generate(const std::vector<std::string>& args) {
    const GenerateOptions options = parse(args);
    Random random(options.seed);
    const std::string name{generator_difficulty_name(options.difficulty)};
    for (int i = 0; i < options.count; ++i) {
        const Stage cells = generator_make(random, options.difficulty, options.style);
        const std::string title = name + " " + std::to_string(i + 1) + " of seed " + std::to_string(options.seed);
        const std::string block = game_stage_text_write_stage(options.first + i, title, cells) + "\n";
        std::fwrite(block.data(), 1, block.size(), stdout);
    }
    return 0;
}
