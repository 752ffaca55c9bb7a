// zeplo-stages import: puzzles from .non files, clue descriptions and pictures of their solution, printed as
// blocks of a stage source. Every puzzle must have exactly one solution; the solver finds the picture.
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "commands.h"
#include "description.h"
#include "game/solver.h"
#include "non_file.h"
#include "stage_png.h"

namespace {

struct Puzzle {
    ClueSet clues{};
    std::string title;
};

// The puzzle, or why it cannot be read: empty when stages_read_text has said why already.
using Loaded = std::variant<Puzzle, std::string>;

constexpr std::string_view PNG_SIGNATURE = "\x89PNG";

// An argument that is no file and begins "WxH:" is a description; a file is a picture when it is a PNG, a
// description when its text is one, else a .non file.
Loaded load(const std::string& input) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(input, error)) {
        const bool description = !input.empty() && input[0] >= '0' && input[0] <= '9' && input.find(':') != input.npos;
        if (!description) {
            return stages_open_fault(input);
        }
        DescriptionResult parsed = description_parse(input);
        return parsed.ok ? Loaded{Puzzle{parsed.clues, ""}} : Loaded{parsed.error};
    }
    const std::string title = std::filesystem::path(input).stem().string();
    std::optional<std::string> text = stages_read_text(input);
    if (!text) {
        return std::string{};
    }
    if (text->starts_with(PNG_SIGNATURE)) {
        const StagePngResult picture = stage_png_read(input);
        return picture.ok ? Loaded{Puzzle{game_clue_set_of(picture.cells), title}} : Loaded{picture.error};
    }
    if (text->size() > 0 && (*text)[0] >= '0' && (*text)[0] <= '9') {
        std::string line = text->substr(0, text->find_first_of("\r\n"));
        DescriptionResult parsed = description_parse(line);
        return parsed.ok ? Loaded{Puzzle{parsed.clues, title}} : Loaded{parsed.error};
    }
    NonResult parsed = non_parse(*text);
    if (!parsed.ok) {
        return parsed.error;
    }
    return Puzzle{parsed.puzzle.clues, parsed.puzzle.title.empty() ? title : parsed.puzzle.title};
}

}  // namespace

int stages_import(const std::vector<std::string>& args) {
    std::size_t first_input = 0;
    int next = 0;
    if (args.empty()) {
        throw CliUsageError{"import takes at least one input"};
    }
    if (args[0] == "--first") {
        if (args.size() < 3) {
            throw CliUsageError{"import --first N needs a number and at least one input"};
        }
        next = stages_parse_number(args[1]);
        first_input = 2;
    }
    for (std::size_t arg = first_input; arg < args.size(); ++arg) {
        if (args[arg].starts_with("--")) {
            throw cli_unknown_option(args[arg]);
        }
    }
    int status = 0;
    const auto refuse = [&](const std::string& input, const std::string& reason) {
        std::fflush(stdout);
        if (!reason.empty()) {
            std::fprintf(stderr, "zeplo-stages: %s: %s\n", input.c_str(), reason.c_str());
        }
        status = EXIT_FAULT;
    };
    for (std::size_t arg = first_input; arg < args.size(); ++arg) {
        const std::string& input = args[arg];
        const Loaded loaded = load(input);
        if (const std::string* reason = std::get_if<std::string>(&loaded)) {
            refuse(input, *reason);
            continue;
        }
        const Puzzle& puzzle = std::get<Puzzle>(loaded);
        const SolveResult solved = game_solve(puzzle.clues);
        if (solved.found != SolveClass::unique) {
            refuse(input, solved.found == SolveClass::none ? "no solution" : "several solutions");
            continue;
        }
        if (next >= STAGE_COUNT) {
            refuse(input, "no stage number left; the last is 99");
            continue;
        }
        // A stage that line logic alone cannot finish is fair but hard; its maker decides whether to keep it.
        const std::string block = std::string{solved.line_solvable ? "" : "# needs guessing\n"} +
                                  game_stage_text_write_stage(next++, puzzle.title, solved.solutions[0]) + "\n";
        std::fwrite(block.data(), 1, block.size(), stdout);
    }
    return status;
}
