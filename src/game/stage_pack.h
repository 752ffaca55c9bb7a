#pragma once
// A stage pack: a file the player names with --stages, played instead of the data directory's zeplo.stg and
// written by F2 instead of it. It is either a stage file of exactly 12,100 bytes or a stage source
// (game/stage_text.h), which is built into the store at start-up and written back as a source, so that a text
// the player keeps never turns into bytes. Main line only.
#include <filesystem>
#include <optional>
#include <string>

// A pack that cannot be played: "'FILE': what is wrong" (with ":LINE" for a fault in a source), the name quoted
// and cut as cli_quoted does.
struct StagePackError {
    std::string message;
};

// Reads and checks the file and makes it the run's stage file. The file is read once, here; start-up's load
// takes the stages from what was read. Throws StagePackError and keeps the pack before.
void game_open_stage_pack(const std::filesystem::path& file);
// Back to zeplo.stg in the data directory.
void game_close_stage_pack();
bool game_stage_pack_open();

// The store := the pack's stages (a source's unlisted stages entirely filled). A pack must be open.
void game_load_stage_pack();
// Writes the store over the pack file under the rules of zeplo.stg: never creates it, replaces it as a whole,
// and a failure leaves the old file and prints one line. A stage file keeps its bytes beyond 12,100. A source
// is written as a source with its titles: the stages it listed and any stage after them that is no longer
// entirely filled; its comments are not kept. The pack's path when the file was written. A pack must be open.
std::optional<std::filesystem::path> game_save_stage_pack();
