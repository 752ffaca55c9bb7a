// zeplo-stages export: stages written as .non files, clue descriptions or pictures, for other nonogram
// programs; import reads each of them back into the same stage.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "commands.h"
#include "description.h"
#include "non_file.h"
#include "platform/formats/output_file.h"
#include "platform/formats/png_image.h"
#include "stage_png.h"

namespace {

enum class Format : std::uint8_t { non, description, png };

struct FormatName {
    std::string_view name;
    Format format;
    std::string_view extension;  // of the files a whole export writes
};

constexpr std::array<FormatName, 3> FORMATS = {{
    {"non", Format::non, ".non"},
    {"description", Format::description, ".txt"},
    {"png", Format::png, ".png"},
}};

// Writes the characters as they are and reports a failure itself, so callers only pass the result
// on.
bool write_text(const std::filesystem::path& path, const std::string& text) {
    std::string message;
    if (!pc_output_write_file(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, message)) {
        cli_print_error(message);
        return false;
    }
    return true;
}

// Writes one stage to path and returns false once the reason has been printed. The stage number
// must be 0..99, as it indexes the source unchecked.
bool write_stage(const StageSource& source, int stage, Format format, const std::filesystem::path& path) {
    const Stage& cells = source.stages[static_cast<std::size_t>(stage)];
    switch (format) {
    // Only this format is given the title; the other two are made from the cells alone.
    case Format::non: return write_text(path, non_write(cells, source.titles[static_cast<std::size_t>(stage)]));
    case Format::description: return write_text(path, description_write(game_clue_set_of(cells)) + "\n");
    case Format::png:
        // stage_png_write reports trouble by throwing; catching it here gives all three formats
        // the same true or false result.
        try {
            stage_png_write(path, cells);
            return true;
        } catch (const PngError& error) {
            cli_print_error(error.message);
            return false;
        }
    }
    // Each format returns inside the switch; this line gives a result for a value outside the
    // enum.
    return false;
}

}  // namespace

int stages_export(const std::vector<std::string>& args) {
    // The arguments have fixed places. When they do not fit, an unknown option is named first, as
    // the likelier cause: with "--at" in place of "--as" the message is about "--at", not the
    // general one.
    if (args.size() != 5 || args[2] != "--as") {
        for (const std::string& arg : args) {
            if (cli_is_option(arg) && arg != "--as") {
                throw cli_unknown_option(arg);
            }
        }
        throw CliUsageError{"export takes IN, N or all, --as FORMAT and OUT"};
    }
    const auto* format = std::find_if(FORMATS.begin(), FORMATS.end(), [&](auto& f) { return f.name == args[3]; });
    if (format == FORMATS.end()) {
        throw CliUsageError{"--as needs non, description or png, not " + cli_quoted(args[3])};
    }
    const bool all = args[1] == "all";
    // A bad stage number throws here, as a bad format does above, so the command line is settled
    // before a file is opened.
    const int number = all ? 0 : stages_parse_number(args[1]);
    const std::optional<StageSource> source = stages_read_any(args[0]);
    if (!source) {
        return EXIT_FAULT;
    }
    const std::filesystem::path out = args[4];
    // For a single stage OUT is the file itself, and its name is used as given without adding an
    // extension; for all stages it is a directory.
    if (!all) {
        return write_stage(*source, number, format->format, out) ? 0 : EXIT_FAULT;
    }
    std::error_code error;
    // A directory that already exists is no error, so exporting into it again works; the
    // error_code form reports a failure without throwing.
    std::filesystem::create_directories(out, error);
    if (error) {
        stages_report(out.string(), "cannot make the directory: " + error.message());
        return EXIT_FAULT;
    }
    // Two-digit names, so that a shell's sorted "*" gives the stages back in their order.
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const std::string name = (stage < 10 ? "stage-0" : "stage-") + std::to_string(stage);
        // Stage 7 as png goes to stage-07.png in OUT. The first failure ends the export, and the
        // files written before it stay.
        if (!write_stage(*source, stage, format->format, out / (name + std::string{format->extension}))) {
            return EXIT_FAULT;
        }
    }
    return 0;
}
