// zeplo-stages import: puzzles from .non files, clue descriptions and pictures of their solution, printed as
// blocks of a stage source. Every puzzle must have exactly one solution; the solver finds the picture.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "commands.h"
#include "description.h"
#include "fixer.h"
#include "game/solver.h"
#include "non_file.h"
#include "stage_png.h"

namespace {

struct Puzzle {
    ClueSet clues{};
    std::string title;
    std::optional<Stage> picture;  // the solution as its file draws it, when it does
};

// The puzzle, or why it cannot be read: empty when stages_read_text has said why already.
using Loaded = std::variant<Puzzle, std::string>;

constexpr std::string_view PNG_SIGNATURE = "\x89PNG";

// An argument that names nothing and begins "WxH:" is a description; a file is a picture when it is a PNG, a
// description when its text is one, else a .non file. Each file is read once.
Loaded load(const std::string& input) {
    std::error_code error;
    const bool description = !input.empty() && input[0] >= '0' && input[0] <= '9' && input.find(':') != input.npos;
    if (description && !std::filesystem::exists(std::filesystem::symlink_status(input, error))) {
        DescriptionResult parsed = description_parse(input);
        return parsed.ok ? Loaded{Puzzle{parsed.clues, "", std::nullopt}} : Loaded{parsed.error};
    }
    const std::string title = std::filesystem::path(input).stem().string();
    std::optional<std::string> text = stages_read_text(input);
    if (!text) {
        return std::string{};
    }
    if (text->starts_with(PNG_SIGNATURE)) {
        const StagePngResult picture =
            stage_png_decode({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
        return picture.ok ? Loaded{Puzzle{game_clue_set_of(picture.cells), title, picture.cells}}
                          : Loaded{picture.error};
    }
    if (text->size() > 0 && (*text)[0] >= '0' && (*text)[0] <= '9') {
        std::string line = text->substr(0, text->find_first_of("\r\n"));
        DescriptionResult parsed = description_parse(line);
        return parsed.ok ? Loaded{Puzzle{parsed.clues, title, std::nullopt}} : Loaded{parsed.error};
    }
    NonResult parsed = non_parse(*text);
    if (!parsed.ok) {
        return parsed.error;
    }
    return Puzzle{parsed.puzzle.clues, parsed.puzzle.title.empty() ? title : parsed.puzzle.title, parsed.puzzle.goal};
}

// The picture --fix starts from: the file's own drawing, else a solution of the clues.
std::optional<Stage> picture_to_fix(const Puzzle& puzzle, const SolveResult& solved) {
    if (puzzle.picture) {
        return puzzle.picture;
    }
    return solved.found == SolveClass::none ? std::nullopt : std::optional<Stage>{solved.solutions[0]};
}

void list_changes(const std::string& input, const FixResult& fix, const Stage& before) {
    std::fflush(stdout);
    for (const std::size_t cell : fix.changed) {
        stages_report(input, "row " + std::to_string(cell % GRID_SIZE + 1) + ", column " +
                                 std::to_string(cell / GRID_SIZE + 1) + ": " +
                                 (before[cell] == CELL_FILLED ? "filled → empty" : "empty → filled"));
    }
    if (!fix.fewest) {
        stages_report(input, std::to_string(fix.changed.size()) + " changes, perhaps not the fewest");
    }
}

}  // namespace

int stages_import(const std::vector<std::string>& args) {
    // The options may stand anywhere among the inputs; each is given once.
    std::vector<std::string> inputs;
    std::optional<int> first;
    bool fix = false;
    for (std::size_t arg = 0; arg < args.size(); ++arg) {
        if (args[arg] == "--first") {
            if (first) {
                throw CliUsageError{"--first is given twice; import numbers its stages from one N"};
            }
            if (arg + 1 == args.size()) {
                throw CliUsageError{"--first needs a stage number N"};
            }
            first = stages_parse_number(args[++arg]);
        } else if (args[arg] == "--fix") {
            fix = true;
        } else if (cli_is_option(args[arg])) {
            throw cli_unknown_option(args[arg]);
        } else {
            inputs.push_back(args[arg]);
        }
    }
    if (inputs.empty()) {
        throw CliUsageError{"import takes at least one input"};
    }
    int next = first.value_or(0);
    int status = 0;
    const auto refuse = [&](const std::string& input, const std::string& reason) {
        std::fflush(stdout);
        if (!reason.empty()) {
            stages_report(input, reason);
        }
        status = EXIT_FAULT;
    };
    for (const std::string& input : inputs) {
        const Loaded loaded = load(input);
        if (const std::string* reason = std::get_if<std::string>(&loaded)) {
            refuse(input, *reason);
            continue;
        }
        const Puzzle& puzzle = std::get<Puzzle>(loaded);
        const SolveResult solved = game_solve(puzzle.clues);
        const bool fit = solved.found == SolveClass::unique && solved.line_solvable;
        std::optional<Stage> cells =
            solved.found == SolveClass::unique ? std::optional{solved.solutions[0]} : std::nullopt;
        std::optional<FixResult> fixed;
        if (fix && !fit) {
            const std::optional<Stage> before = picture_to_fix(puzzle, solved);
            if (!before) {
                refuse(input, "no solution");
                continue;
            }
            fixed = fixer_fix(*before);
            if (!fixed->fixed) {
                refuse(input, "cannot be made unique and line-solvable within the limit");
                continue;
            }
            cells = fixed->cells;
        }
        if (!cells) {
            refuse(input, solved.found == SolveClass::none ? "no solution" : "several solutions");
            continue;
        }
        if (next >= STAGE_COUNT) {
            refuse(input, "no stage number left; the last is 99");
            continue;
        }
        // A stage that line logic alone cannot finish is fair but hard; its maker decides whether to keep it.
        const bool guessing = !fit && !fixed;
        const std::string block = std::string{guessing ? "# needs guessing\n" : ""} +
                                  game_stage_text_write_stage(next++, puzzle.title, *cells) + "\n";
        std::fwrite(block.data(), 1, block.size(), stdout);
        if (fixed) {
            list_changes(input, *fixed, *picture_to_fix(puzzle, solved));
        }
    }
    return status;
}
