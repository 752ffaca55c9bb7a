#include "platform/devices/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path g_data_dir = ".";
std::optional<std::filesystem::path> g_player_dir;

}  // namespace

bool pc_files_same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void pc_files_set_data_dir(const std::filesystem::path& dir) { g_data_dir = dir; }

const std::filesystem::path& pc_files_data_dir() { return g_data_dir; }

void pc_files_set_player_dir(const std::optional<std::filesystem::path>& dir) { g_player_dir = dir; }

const std::optional<std::filesystem::path>& pc_files_player_dir() { return g_player_dir; }

std::optional<std::filesystem::path> pc_files_find_in(const std::filesystem::path& dir, std::string_view name) {
    std::error_code error;
    const std::filesystem::path exact = dir / name;
    if (std::filesystem::is_regular_file(exact, error)) {
        return exact;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file(error) && pc_files_same_name(entry.path().filename().string(), name)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> pc_files_find(std::string_view name) {
    const std::filesystem::path given{name};
    if (given.has_parent_path()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(given, error)) {
            return given;
        }
        return std::nullopt;
    }
    if (g_player_dir) {
        if (auto found = pc_files_find_in(*g_player_dir, name)) {
            return found;
        }
    }
    return pc_files_find_in(g_data_dir, name);
}

std::optional<FilePrefix> pc_files_read_prefix(const std::filesystem::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int reason = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = reason;
        return std::nullopt;
    }
    FilePrefix prefix;
    // The size, where the file has one, saves the growing; /dev/zero or a pipe just grows in pieces.
    if (S_ISREG(status.st_mode)) {
        prefix.bytes.reserve(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(status.st_size), limit));
    }
    constexpr std::size_t PIECE = 64 * 1024;
    int reason = 0;
    // One byte past the limit tells a longer file; it is never kept.
    std::uint8_t beyond = 0;
    while (true) {
        const std::size_t at = prefix.bytes.size();
        const bool at_limit = at == limit;
        if (!at_limit) {
            prefix.bytes.resize(at + std::min(PIECE, limit - at));
        }
        const ssize_t got =
            at_limit ? ::read(fd, &beyond, 1) : ::read(fd, prefix.bytes.data() + at, prefix.bytes.size() - at);
        if (got < 0 && errno == EINTR) {
            prefix.bytes.resize(at);
            continue;
        }
        if (got < 0) {
            reason = errno;
        }
        if (at_limit) {
            prefix.longer = got > 0;
            break;
        }
        prefix.bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0) {
            break;
        }
    }
    ::close(fd);
    if (reason != 0) {
        errno = reason;
        return std::nullopt;
    }
    return prefix;
}

DataFile DataFile::open(std::string_view name, FileAccess access) {
    DataFile file;
    if (name.empty()) {
        return file;
    }
    if (const auto path = pc_files_find(name)) {
        file.file_ = std::fopen(path->c_str(), access == FileAccess::read ? "rb" : "r+b");
    }
    return file;
}

DataFile::DataFile(DataFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

DataFile::~DataFile() { close(); }

std::size_t DataFile::read(std::span<std::uint8_t> into) {
    return file_ != nullptr ? std::fread(into.data(), 1, into.size(), file_) : 0;
}

std::size_t DataFile::write(std::span<const std::uint8_t> from) {
    return file_ != nullptr ? std::fwrite(from.data(), 1, from.size(), file_) : 0;
}

bool DataFile::seek(std::uint32_t offset) {
    return file_ != nullptr && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::uint32_t DataFile::length() const {
    if (file_ == nullptr) {
        return 0;
    }
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end > 0 ? static_cast<std::uint32_t>(end) : 0;
}

void DataFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
