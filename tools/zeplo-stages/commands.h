#pragma once
// The commands of zeplo-stages beyond build, dump, check, show and solve, and what they share with them.
// Each takes the arguments after its name and returns the exit status; a wrong command line throws
// CliUsageError.
#include <optional>
#include <string>
#include <vector>

#include "game/stage_text.h"
#include "platform/cli/command_line.h"

inline constexpr int EXIT_FAULT = CLI_EXIT_FAILURE;  // a file or stage is not as it should be

// One line on stderr about a file: "zeplo-stages: 'PATH': what".
void stages_report(const std::string& path, const std::string& what);
// The whole file, at most 1 MiB of it, or nothing after one line "zeplo-stages: 'PATH': why" on stderr (a FIFO
// or a directory is refused at once).
std::optional<std::string> stages_read_text(const std::string& path);
// A stage source or a stage file of exactly 100 stages, or nothing after one line on stderr.
std::optional<StageSource> stages_read_any(const std::string& path);
// A stage number 0..99; throws CliUsageError "bad value 'TEXT': ..." for anything else.
int stages_parse_number(const std::string& text);

// import [--first N] [--fix] IN...: prints a stage source block for each puzzle; the options may stand anywhere.
int stages_import(const std::vector<std::string>& args);
// generate [--count N] [--seed S] [--difficulty D] [--style S] [--first N]: prints a stage source of new puzzles.
int stages_generate(const std::vector<std::string>& args);
// export IN N|all --as non|description|png OUT
int stages_export(const std::vector<std::string>& args);
