#include "game/stage_pack.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include "game/stage_text.h"
#include "game/stages.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"

namespace {

struct StagePack {
    std::filesystem::path file;  // absolute, so the files device never looks for it in the data directory
    bool source = false;
    StageSource stages;  // what the file held; titles and count only matter for a source
};

std::optional<StagePack> g_pack;

// The file as the player named it goes into messages, quoted. A stage file of 12,100 bytes or a source of at
// most 1 MiB: nothing longer is read.
std::vector<std::uint8_t> read_whole(const std::filesystem::path& path, const std::string& named) {
    FileRead read = pc_files_read(path, STAGE_SOURCE_MAX_BYTES, FileExtent::whole);
    if (!read.ok()) {
        throw StagePackError{named + ": " + read.fault};
    }
    if (read.longer) {
        throw StagePackError{named + ": over 1 MiB; a stage file holds 12100 bytes, a stage source less"};
    }
    return std::move(read.bytes);
}

}  // namespace

void game_open_stage_pack(const std::filesystem::path& file) {
    StagePack pack;
    pack.file = std::filesystem::absolute(file);
    const std::string named = cli_quoted(file.string());
    const std::vector<std::uint8_t> bytes = read_whole(pack.file, named);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (game_stage_text_is_source(text)) {
        const StageSourceResult parsed = game_stage_text_parse(text);
        if (!parsed.ok) {
            throw StagePackError{named + ":" + std::to_string(parsed.error_line) + ": " + parsed.error};
        }
        pack.source = true;
        pack.stages = parsed.source;
    } else if (bytes.size() == STAGE_FILE_BYTES) {
        pack.stages.stages = game_stage_file_of(std::span<const std::uint8_t, STAGE_FILE_BYTES>(bytes));
    } else {
        throw StagePackError{named + ": " + std::to_string(bytes.size()) +
                             " bytes; a stage file holds 12100, and a stage source begins with \"stage \""};
    }
    g_pack = std::move(pack);
    game_route_stage_file({game_load_stage_pack, game_save_stage_pack});
}

void game_close_stage_pack() {
    g_pack.reset();
    game_route_stage_file({});
}

bool game_stage_pack_open() { return g_pack.has_value(); }

void game_load_stage_pack() {
    assert(g_pack);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        game_set_stage(stage, g_pack->stages.stages[static_cast<std::size_t>(stage)]);
    }
}

std::optional<std::filesystem::path> game_save_stage_pack() {
    assert(g_pack);
    if (!g_pack->source) {
        return game_save_stages_to(g_pack->file, false) ? std::optional{g_pack->file} : std::nullopt;
    }
    StageSource source = g_pack->stages;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        const Stage& cells = game_stage(stage);
        source.stages[static_cast<std::size_t>(stage)] = cells;
        // A stage drawn beyond the listed ones must not be lost; the filled ones between come along.
        if (std::any_of(cells.begin(), cells.end(), [](std::uint8_t cell) { return cell != CELL_FILLED; })) {
            source.count = std::max(source.count, stage + 1);
        }
    }
    const std::string text = game_stage_text_write(source);
    const bool saved = pc_files_replace(g_pack->file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                        FileReplace::existing);
    if (!saved) {
        return std::nullopt;
    }
    g_pack->stages.count = source.count;
    return g_pack->file;
}
