// zeplo-stages: builds the stage file from its text source, writes it back as text, checks that every stage
// has exactly one solution that line logic finds, shows a stage with its clues, solves clue descriptions, and
// brings puzzles in from other programs' formats and takes stages out to them.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "description.h"
#include "game/solver.h"
#include "game/stage_text.h"
#include "game/stages.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"

namespace {

// Plain text that nothing ties to the code: the defaults of generate repeat GenerateOptions, the
// rounds repeat BANDS in generator.cpp, and the second of searching goes with FIX_EXACT_BUDGET.
// Change them together.
constexpr std::string_view USAGE =
    "Usage: zeplo-stages build SRC.txt OUT.stg\n"
    "       zeplo-stages dump IN.stg\n"
    "       zeplo-stages check IN.stg|SRC.txt\n"
    "       zeplo-stages show IN.stg|SRC.txt N\n"
    "       zeplo-stages solve 11x11:C1/.../C11/R1/.../R11\n"
    "       zeplo-stages generate [--count N] [--seed S] [--difficulty easy|medium|hard]\n"
    "                             [--style picture|noise] [--first N]\n"
    "       zeplo-stages import [--first N] [--fix] IN.non|IN.png|DESCRIPTION...\n"
    "       zeplo-stages export IN.stg|SRC.txt N|all --as non|description|png OUT\n"
    "\n"
    "build     the stage file OUT.stg from the text source SRC.txt\n"
    "dump      the text source of a stage file, on stdout\n"
    "check     class and difficulty of every stage; exit status 1 unless every stage has one solution\n"
    "show      stage N (0..99) with its row and column clues\n"
    "solve     the solutions of a clue description: 11 column clues, then 11 row clues, runs split by '.'\n"
    "generate  a source of --count N new puzzles (default 10, at most 100), numbered from --first N (default\n"
    "          0), each unique and solved by line logic alone; the same --seed S (default 1) gives the same\n"
    "          source everywhere. --difficulty (default medium) sets the rounds of line logic: easy 1-4,\n"
    "          medium 5-7, hard 8 or more. --style picture (the default) grows mirrored shapes, noise fills\n"
    "          cells at random\n"
    "import    a stage source block for each puzzle, numbered from N (default 0). --fix changes the fewest\n"
    "          cells of a picture with several solutions, or one that needs guessing, so that line logic alone\n"
    "          solves it, and lists them on stderr. The fewest is exact when a search of about a second finds\n"
    "          it; else the fix settles for a good answer and a line says it may not be the fewest\n"
    "export    stage N, or all of them into the directory OUT, as a puzzle file, a description or a PNG\n"
    "\n"
    "  -h, --help   this text\n"
    "  --version    the version\n";

}  // namespace

void stages_report(const std::string& path, const std::string& what) {
    cli_print_error(cli_quoted(path) + ": " + what);
}

// Reports its own failures, so a caller that gets nullopt only has to stop. The bytes come back as
// they are, zero bytes included, which lets the same function serve text sources, stage files and
// PNGs.
std::optional<std::string> stages_read_text(const std::string& path) {
    const FileRead read = pc_files_read(path, STAGE_SOURCE_MAX_BYTES, FileExtent::whole);
    if (!read.ok()) {
        stages_report(path, read.fault);
        return std::nullopt;
    }
    // A file over the limit is refused whole, since its first part alone could pass for a complete
    // source.
    if (read.longer) {
        stages_report(path, "over 1 MiB, longer than any stage source or puzzle file");
        return std::nullopt;
    }
    return std::string(read.bytes.begin(), read.bytes.end());
}

namespace {

// The bytes of a stage file: exactly the 100 stages.
std::optional<StageSource> read_stage_file(const std::string& path, std::string_view bytes) {
    // The size must be settled before the span below is made: a span of fixed extent built from
    // any other length is undefined behaviour. Cell values are not judged here; dump checks them
    // itself.
    if (bytes.size() != STAGE_FILE_BYTES) {
        stages_report(path,
                      std::to_string(bytes.size()) + " bytes; a stage file holds " + std::to_string(STAGE_FILE_BYTES));
        return std::nullopt;
    }
    // Only the stages are filled in, as the file's bytes are all cells. The titles stay as
    // StageSource starts them.
    StageSource source;
    source.stages = game_stage_file_of(std::span<const std::uint8_t, STAGE_FILE_BYTES>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return source;
}

// Prints its error directly instead of through stages_report, because the line number has to stand
// between the path and the message.
std::optional<StageSource> read_source(const std::string& path, const std::string& text) {
    const StageSourceResult parsed = game_stage_text_parse(text);
    if (!parsed.ok) {
        cli_print_error(cli_quoted(path) + ":" + std::to_string(parsed.error_line) + ": " + parsed.error);
        return std::nullopt;
    }
    return parsed.source;
}

}  // namespace

// A text source when the file begins like one, else a stage file.
std::optional<StageSource> stages_read_any(const std::string& path) {
    const std::optional<std::string> text = stages_read_text(path);
    if (!text) {
        return std::nullopt;
    }
    // Anything that does not begin like a source is taken for a stage file, so a text file with a
    // damaged beginning is normally refused for its byte count, not for a line.
    return game_stage_text_is_source(*text) ? read_source(path, *text) : read_stage_file(path, *text);
}

// Throws on bad input, so a caller always gets a usable index. Reading must run into the end of
// the text: "12" does, while "12x" and "12 " leave a character behind and are refused. Leading
// spaces and a plus sign pass, and a number too large for int fails the extraction.
int stages_parse_number(const std::string& text) {
    int stage = -1;
    std::istringstream in(text);
    if (!(in >> stage) || !in.eof() || stage < 0 || stage >= STAGE_COUNT) {
        throw CliUsageError{"bad value " + cli_quoted(text) + ": a stage number is 0..99"};
    }
    return stage;
}

namespace {

int build(const std::string& source_path, const std::string& out_path) {
    const std::optional<std::string> text = stages_read_text(source_path);
    // Either step has already reported its failure when `source` is empty. The source is parsed in
    // full before the output path is used, so a faulty one does not reach the save.
    const std::optional<StageSource> source = text ? read_source(source_path, *text) : std::nullopt;
    if (!source) {
        return EXIT_FAULT;
    }
    // The stages go through the game's own store, which is then saved. The set-up comes first, as
    // it could otherwise undo the stages set in the loop.
    game_stages_init();
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        game_set_stage(stage, source->stages[static_cast<std::size_t>(stage)]);
    }
    return game_save_stages_to(out_path, true) ? 0 : EXIT_FAULT;
}

int dump(const std::string& path) {
    const std::optional<std::string> bytes = stages_read_text(path);
    const std::optional<StageSource> source = bytes ? read_stage_file(path, *bytes) : std::nullopt;
    if (!source) {
        return EXIT_FAULT;
    }
    // The text form has no way to write a cell other than 0, 1 or 2, so this check must come
    // before the write. A negative result means that every byte can be written.
    const long bad = game_stage_text_unwritable_byte(source->stages);
    if (bad >= 0) {
        // Splits the offset into stage, column and row; cells lie column by column. With 11 x 11 =
        // 121 cells, offset 300 is stage 2, cell 58, which is column 5, row 3.
        const long cell = bad % GRID_CELLS;
        stages_report(
            path, "byte " +
                      std::to_string(
                          source->stages[static_cast<std::size_t>(bad / GRID_CELLS)][static_cast<std::size_t>(cell)]) +
                      " at offset " + std::to_string(bad) + " (stage " + std::to_string(bad / GRID_CELLS) +
                      ", column " + std::to_string(cell / GRID_SIZE) + ", row " + std::to_string(cell % GRID_SIZE) +
                      ") is not 0, 1 or 2");
        return EXIT_FAULT;
    }
    const std::string text = game_stage_text_write(*source);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// The unique case leaves the switch so that the last line can split it by whether line logic is
// enough. The longest text has 25 characters and fits the 26 that check gives it; a longer one
// would push its columns out of line.
const char* class_name(const SolveResult& result) {
    switch (result.found) {
    case SolveClass::none: return "no solution";
    case SolveClass::several: return "several solutions";
    case SolveClass::unique: break;
    }
    return result.line_solvable ? "unique and line-solvable" : "unique but needs guessing";
}

// The exit status and the printed count use different tests: the status asks for uniqueness only,
// the count for line logic too. A file of 100 unique stages, one of which needs guessing, prints
// 99 of 100 and still returns 0.
int check(const std::string& path) {
    const std::optional<StageSource> source = stages_read_any(path);
    if (!source) {
        return EXIT_FAULT;
    }
    int good = 0;
    bool all_unique = true;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const Stage& cells = source->stages[static_cast<std::size_t>(stage)];
        // A board without filled cells has clues that only the empty board meets, so uniqueness
        // alone would let it pass. It is told apart here and counts against the file.
        const bool blank = std::count(cells.begin(), cells.end(), CELL_FILLED) == 0;
        const SolveResult result = game_solve(game_clue_set_of(cells));
        const char* name = blank ? "no filled cell" : class_name(result);
        all_unique = all_unique && !blank && result.found == SolveClass::unique;
        good += !blank && result.found == SolveClass::unique && result.line_solvable ? 1 : 0;
        const std::string& title = source->titles[static_cast<std::size_t>(stage)];
        std::printf("stage %2d  %-26s passes %2d  difficulty %4d%s%s\n", stage, name, result.passes, result.difficulty,
                    title.empty() ? "" : "  ", title.c_str());
    }
    std::printf("%d of %d stages unique and line-solvable\n", good, STAGE_COUNT);
    return all_unique ? 0 : EXIT_FAULT;
}

// Skips unused slots and keeps the order of the rest: 3, 1, 0, ... gives "3 1". A line without
// runs gives "0", so the text is never empty.
std::string runs_text(const std::array<std::uint8_t, CLUE_SLOTS>& slots) {
    std::string text;
    for (const std::uint8_t run : slots) {
        if (run != 0) {
            text += (text.empty() ? "" : " ") + std::to_string(run);
        }
    }
    return text.empty() ? "0" : text;
}

int show(const std::string& path, const std::string& number) {
    // Parsed before the file is read, so a bad number is a usage error whatever the file holds.
    const int stage = stages_parse_number(number);
    const std::optional<StageSource> source = stages_read_any(path);
    if (!source) {
        return EXIT_FAULT;
    }
    ClueTable columns{};
    ClueTable rows{};
    const Stage& cells = source->stages[static_cast<std::size_t>(stage)];
    game_clues_of(cells, columns, rows);
    // The width of the widest row clue. Column lines indent by it plus one space and row lines pad
    // to it, which keeps clues and cells aligned.
    std::size_t margin = 0;
    for (const auto& row : rows) {
        margin = std::max(margin, runs_text(row).size());
    }
    const std::string& title = source->titles[static_cast<std::size_t>(stage)];
    std::printf("stage %d%s%s\n", stage, title.empty() ? "" : ": ", title.c_str());
    // Column clues stand above their columns, the last run next to the picture.
    for (int slot = CLUE_SLOTS - 1; slot >= 0; --slot) {
        std::string line(margin + 1, ' ');
        bool any = false;
        for (const auto& column : columns) {
            const auto runs =
                static_cast<int>(std::count_if(column.begin(), column.end(), [](auto v) { return v != 0; }));
            // Counts back from the last run, so clues of different lengths all end on the bottom
            // line. For runs 3 and 1, slot 0 gives index 1 (the 1), slot 1 gives index 0 (the 3),
            // and slot 2 gives -1, a gap. The max lets a column without runs show its 0 at slot 0.
            const int index = std::max(runs, 1) - 1 - slot;
            if (index >= 0) {
                const std::string run = std::to_string(column[static_cast<std::size_t>(index)]);
                // Three characters a column, as wide as a cell below, with the last digit above
                // the cell's mark. A run may have two digits at most, or the padding length would
                // wrap around.
                line += std::string(2 - run.size(), ' ') + run + " ";
                any = true;
            } else {
                line += "   ";
            }
        }
        // Upper lines that no column reaches are left out instead of printed blank.
        if (any) {
            std::printf("%s\n", line.c_str());
        }
    }
    for (int row = 0; row < GRID_SIZE; ++row) {
        const std::string clue = runs_text(rows[static_cast<std::size_t>(row)]);
        std::string line = std::string(margin - clue.size(), ' ') + clue + " ";
        for (int column = 0; column < GRID_SIZE; ++column) {
            const std::uint8_t value = cells[static_cast<std::size_t>(column * GRID_SIZE + row)];
            line += value == CELL_FILLED ? " # " : value == CELL_MARKED ? " x " : " . ";
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

void print_picture(const Stage& cells) {
    for (int row = 0; row < GRID_SIZE; ++row) {
        for (int column = 0; column < GRID_SIZE; ++column) {
            std::putchar(cells[static_cast<std::size_t>(column * GRID_SIZE + row)] == CELL_FILLED ? '#' : '.');
        }
        std::putchar('\n');
    }
}

// A description that cannot be parsed is a usage error, but "no solution" is an answer like the
// others and returns 0. The second picture is read only in the several case.
int solve(const std::string& text) {
    const DescriptionResult parsed = description_parse(text);
    if (!parsed.ok) {
        throw CliUsageError{parsed.error};
    }
    const SolveResult result = game_solve(parsed.clues);
    switch (result.found) {
    case SolveClass::none: std::printf("no solution\n"); return 0;
    case SolveClass::unique:
        std::printf("one solution, %s (passes %d, difficulty %d)\n",
                    result.line_solvable ? "line logic alone finds it" : "line logic alone does not find it",
                    result.passes, result.difficulty);
        print_picture(result.solutions[0]);
        return 0;
    case SolveClass::several:
        std::printf("several solutions; two of them:\n");
        print_picture(result.solutions[0]);
        std::printf("\n");
        print_picture(result.solutions[1]);
        return 0;
    }
    return 0;
}

// The command's operands, exactly `count` of them, else a usage error that says what the command takes.
const std::vector<std::string>& operands(const std::vector<std::string>& given, std::size_t count,
                                         std::string_view takes) {
    // The result refers to the caller's vector, so that vector must outlive its use; in run,
    // `given` lasts until the command returns.
    if (given.size() != count) {
        throw CliUsageError{std::string(takes)};
    }
    return given;
}

int run(CliArgs args) {
    if (args.empty()) {
        throw CliUsageError{"missing command"};
    }
    const std::string_view command = args[0];
    const std::vector<std::string> given(args.begin() + 1, args.end());
    // These three read options of their own, so they must be dispatched before the check below,
    // which turns every option down.
    if (command == "import") {
        return stages_import(given);
    }
    if (command == "generate") {
        return stages_generate(given);
    }
    if (command == "export") {
        return stages_export(given);
    }
    // The other commands take no options; a negative number is a value, which its command judges.
    for (const std::string_view arg : args) {
        // The loop includes the command word itself, so an unknown option in its place is reported
        // as an option, not as a command. Likewise, an unknown command followed by an option is
        // refused for the option first.
        if (cli_is_option(arg)) {
            throw cli_unknown_option(arg);
        }
    }
    if (command == "build") {
        const auto& files = operands(given, 2, "build takes SRC.txt and OUT.stg");
        return build(files[0], files[1]);
    }
    if (command == "dump") {
        return dump(operands(given, 1, "dump takes IN.stg")[0]);
    }
    if (command == "check") {
        return check(operands(given, 1, "check takes one file")[0]);
    }
    if (command == "show") {
        const auto& show_args = operands(given, 2, "show takes a file and a stage number N");
        return show(show_args[0], show_args[1]);
    }
    if (command == "solve") {
        return solve(operands(given, 1, "solve takes one description")[0]);
    }
    throw cli_unknown_command(command);
}

}  // namespace

int main(int argc, char** argv) { return cli_main({"zeplo-stages", std::string(USAGE)}, argc, argv, run); }
