/*
 * Finds files by name without regard to case and reads them, either into memory up to a limit or
 * through a stdio stream. Both pc_files_read and DataFile::open go through open_regular, which
 * hands over a descriptor that the caller must close or pass to a stream. Lookup uses two
 * directories held in file-level variables without a lock, so set them before the lookups that
 * should see them. Failures come back as values: a FileRead with its fault set, an empty optional,
 * or a closed DataFile whose reason stays in g_open_fault until the next open.
 */
#include "platform/devices/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path g_data_dir = ".";
std::optional<std::filesystem::path> g_player_dir;
std::string g_open_fault;

void fail(FileRead& read, int error) {
    read.error = error;
    read.fault = std::strerror(error);
}

// A file that is not a regular one, refused with what it is.
void refuse_kind(FileRead& read, mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "a special file";
    read.error = S_ISDIR(mode) ? EISDIR : EINVAL;
    read.fault = std::string(kind) + ", not a regular file";
}

// The one open of every input: O_NONBLOCK, so that neither a FIFO without a writer nor a device can hold it,
// then fstat, which keeps a regular file only (its status in `status`). The descriptor, or -1 with the fault in
// `read`. A regular file reads as it would without O_NONBLOCK, which is cleared all the same for the stream a
// data file makes of it.
int open_regular(const std::filesystem::path& path, int access, FileRead& read, struct stat& status) {
    // O_NOCTTY keeps a terminal named by mistake from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because the stat below may overwrite errno.
        const int error = errno;
        // A socket cannot be opened at all (ENXIO); its kind says more than the errno.
        if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            refuse_kind(read, status.st_mode);
        } else {
            fail(read, error);
        }
        return -1;
    }
    if (::fstat(fd, &status) != 0) {
        fail(read, errno);
        ::close(fd);
        return -1;
    }
    // The kind is taken from the open descriptor, not the path, so a file swapped in after the
    // open cannot pass for the one checked.
    if (!S_ISREG(status.st_mode)) {
        refuse_kind(read, status.st_mode);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

bool pc_files_same_name(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal would otherwise run past the
    // end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which bytes above 127 have where char
               // is signed.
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
    // A directory that cannot be opened gives an empty loop. When several names differ only in
    // case, the first one the file system lists wins.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file(error) && pc_files_same_name(entry.path().filename().string(), name)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> pc_files_find(std::string_view name) {
    const std::filesystem::path given{name};
    // No case folding on this branch: "sub/a.dat" is looked up exactly as written.
    if (given.has_parent_path()) {
        std::error_code error;
        if (std::filesystem::exists(given, error)) {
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

FileRead pc_files_read(const std::filesystem::path& path, std::size_t limit, FileExtent extent) {
    FileRead read;
    struct stat status {};
    const int fd = open_regular(path, O_RDONLY, read, status);
    if (fd < 0) {
        return read;
    }
    // The size saves the growing and tells a longer file at once; files of /proc say 0 and are read in pieces.
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    read.longer = size > limit;
    // No fault is set here, so ok() stays true; a caller that wants the whole file must check
    // `longer` as well.
    if (read.longer && extent == FileExtent::whole) {
        ::close(fd);
        return read;
    }
    read.bytes.reserve(std::min<std::uintmax_t>(size, limit));
    constexpr std::size_t PIECE = 64 * 1024;
    // One byte past the limit tells a longer file; it is never kept.
    std::uint8_t beyond = 0;
    while (true) {
        const std::size_t at = read.bytes.size();
        // With a limit of 100000 and a file of 150000 bytes read as a prefix, the rounds take
        // 65536 and 34464 bytes, then one probe byte that confirms `longer`. A file of exactly
        // 100000 bytes gets 0 from the probe and is not longer.
        const bool at_limit = at == limit;
        if (!at_limit) {
            read.bytes.resize(at + std::min(PIECE, limit - at));
        }
        const ssize_t got =
            at_limit ? ::read(fd, &beyond, 1) : ::read(fd, read.bytes.data() + at, read.bytes.size() - at);
        if (got < 0 && errno == EINTR) {
            // Drops the space grown for this round; the vector's size is the count of bytes read
            // so far, and the next round starts from it.
            read.bytes.resize(at);
            continue;
        }
        if (got < 0) {
            fail(read, errno);
            break;
        }
        if (at_limit) {
            read.longer = read.longer || got > 0;
            break;
        }
        // A short read is trimmed to what arrived, so the next piece follows without a gap.
        read.bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
    }
    ::close(fd);
    // Catches what the size check could not: a file whose reported size was too small, or an error
    // after some pieces had arrived.
    if (!read.ok() || (read.longer && extent == FileExtent::whole)) {
        read.bytes.clear();
    }
    return read;
}

const std::string& pc_files_open_fault() { return g_open_fault; }

DataFile DataFile::open(std::string_view name, FileAccess access) {
    DataFile file;
    // Stands for both an empty name and one not found; the later outcomes replace it.
    g_open_fault = std::strerror(ENOENT);
    const auto path = name.empty() ? std::nullopt : pc_files_find(name);
    if (!path) {
        return file;
    }
    FileRead refused;
    struct stat status {};
    const int fd = open_regular(*path, access == FileAccess::read ? O_RDONLY : O_RDWR, refused, status);
    if (fd < 0) {
        g_open_fault = refused.fault;
        return file;
    }
    // The mode must agree with the flags of the open above. From here on the stream owns the
    // descriptor, and fclose closes both.
    file.file_ = ::fdopen(fd, access == FileAccess::read ? "rb" : "r+b");
    if (file.file_ == nullptr) {
        g_open_fault = std::strerror(errno);
        ::close(fd);
        return file;
    }
    g_open_fault.clear();
    return file;
}

// The source is left null, so its destructor does not close the stream a second time.
DataFile::DataFile(DataFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    // Without this test, moving an object onto itself would close its own file.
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

// The count is what stdio accepted; buffered bytes may reach the file only at a seek or close. On
// a read_write file, callers seek between a read and a write, as C stdio requires.
std::size_t DataFile::write(std::span<const std::uint8_t> from) {
    return file_ != nullptr ? std::fwrite(from.data(), 1, from.size(), file_) : 0;
}

bool DataFile::seek(std::uint32_t offset) {
    // A seek beyond the end succeeds on a regular file; a read there returns 0.
    return file_ != nullptr && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::uint32_t DataFile::length() const {
    if (file_ == nullptr) {
        return 0;
    }
    // Measured by going to the end and back, which leaves the position as it was and counts
    // buffered writes too.
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end > 0 ? static_cast<std::uint32_t>(end) : 0;
}

void DataFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        // Makes a repeated close, or the destructor after an explicit one, do nothing.
        file_ = nullptr;
    }
}
