// The game's own save of a data file. A game run on the data it ships never writes them: they belong to the
// package (and to every user of the machine), so a save goes to a copy in the player's own folder, made from
// the shipped file on the first save and found before it from then on.
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "platform/cli/command_line.h"
#include "platform/devices/files.h"

namespace {

// Bytes of the shipped file beyond the content that the player's copy takes along; a data file is far smaller.
constexpr std::size_t COPIED_TAIL_MAX_BYTES = std::size_t{1} << 20;

// Makes the folder and any missing folder above it, each private to the player as a new data folder should be.
bool make_folders(const std::filesystem::path& folder, const std::filesystem::path& saved) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            cli_print_error("cannot save " + cli_quoted(saved.string()) + ": cannot make the folder " +
                            cli_quoted(made.string()) + ": " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> copy_to_player(const std::filesystem::path& shipped,
                                                    const std::filesystem::path& copy,
                                                    std::span<const std::uint8_t> content) {
    const FileRead read = pc_files_read(shipped, content.size() + COPIED_TAIL_MAX_BYTES, FileExtent::prefix);
    if (!read.ok()) {
        cli_print_error("cannot save " + cli_quoted(copy.string()) + ": cannot read " + cli_quoted(shipped.string()) +
                        ": " + read.fault);
        return std::nullopt;
    }
    if (read.longer) {
        cli_print_error("cannot save " + cli_quoted(copy.string()) + ": " + cli_quoted(shipped.string()) +
                        " is too long to copy");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(content.begin(), content.end());
    if (read.bytes.size() > bytes.size()) {
        bytes.insert(bytes.end(), read.bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size()), read.bytes.end());
    }
    if (!make_folders(copy.parent_path(), copy) || !pc_files_replace(copy, bytes, FileReplace::create)) {
        return std::nullopt;
    }
    return copy;
}

}  // namespace

std::optional<std::filesystem::path> pc_files_save_data_file(std::string_view name,
                                                             std::span<const std::uint8_t> content) {
    const std::optional<std::filesystem::path>& player = pc_files_player_dir();
    std::optional<std::filesystem::path> found = player ? pc_files_find_in(*player, name) : std::nullopt;
    if (!found) {
        const std::optional<std::filesystem::path> shipped = pc_files_find_in(pc_files_data_dir(), name);
        if (shipped && player) {
            return copy_to_player(*shipped, *player / shipped->filename(), content);
        }
        found = shipped;
    }
    // Without a file the save says why: it never makes one.
    const std::filesystem::path path = found ? *found : pc_files_data_dir() / name;
    if (!pc_files_replace(path, content, FileReplace::keep_tail)) {
        return std::nullopt;
    }
    return path;
}
