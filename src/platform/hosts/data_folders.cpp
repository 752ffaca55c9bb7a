/*
 * Works out where a program's shipped data lies from the place of its executable, and where the
 * player's own folder lies from the environment. Each search is split in two: one function applies
 * the rules to the paths it is given, and a thin one fetches those from the running process.
 * Nothing here creates a folder, and a returned path need not exist.
 */
#include "platform/hosts/data_folders.h"

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "platform/devices/files.h"

namespace {

bool is_absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::filesystem::path pc_shipped_data_dir_beside(const std::filesystem::path& executable, std::string_view name) {
    const std::filesystem::path beside = executable.parent_path();
    // The build's file names one folder on its first line; a path is far shorter than this.
    constexpr std::size_t BUILD_DATA_MAX_BYTES = 64 * 1024;
    const FileRead build_data =
        pc_files_read(beside / (std::string(name) + "-data-dir"), BUILD_DATA_MAX_BYTES, FileExtent::prefix);
    const std::string text(build_data.bytes.begin(), build_data.bytes.end());
    // Without a newline find() gives npos and the whole text is the line; an empty line moves on
    // to the installed places.
    if (const std::string line = text.substr(0, text.find('\n')); !line.empty()) {
        // From /b/bin the line "../data" gives /b/data; an absolute line replaces the folder
        // altogether.
        return (beside / line).lexically_normal();
    }
    const std::array installed{beside / ".." / "share" / name, beside / ".." / "share" / "games" / name};
    std::error_code error;
    for (const std::filesystem::path& dir : installed) {
        // With an error code, a folder that is missing or cannot be examined counts as false
        // instead of throwing.
        if (std::filesystem::is_directory(dir, error)) {
            return dir.lexically_normal();
        }
    }
    return installed.front().lexically_normal();
}

std::filesystem::path pc_shipped_data_dir(std::string_view name) {
    std::error_code error;
    return pc_shipped_data_dir_beside(std::filesystem::read_symlink("/proc/self/exe", error), name);
}

std::optional<std::filesystem::path> pc_player_data_dir_of(const char* xdg_data_home, const char* home,
                                                           std::string_view name) {
    if (is_absolute(xdg_data_home)) {
        return std::filesystem::path(xdg_data_home) / name;
    }
    if (is_absolute(home)) {
        return std::filesystem::path(home) / ".local" / "share" / name;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> pc_player_data_dir(std::string_view name) {
    const char* home = std::getenv("HOME");
    // Only an unset HOME is replaced; a relative one stays and is turned down later.
    if (home == nullptr) {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return pc_player_data_dir_of(std::getenv("XDG_DATA_HOME"), home, name);
}

std::string pc_path_for_player(const std::filesystem::path& path) {
    const char* home = std::getenv("HOME");
    const std::string text = path.string();
    if (!is_absolute(home)) {
        return text;
    }
    // The closing slash keeps /home/player from matching /home/player2/x. A HOME of "/" shortens
    // nothing, since every absolute path would match.
    std::string prefix = home;
    if (!prefix.ends_with('/')) {
        prefix += '/';
    }
    return text.starts_with(prefix) && prefix != "/" ? "~/" + text.substr(prefix.size()) : text;
}
