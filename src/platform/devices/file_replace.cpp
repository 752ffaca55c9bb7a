// Saving a file whole. Where a new file can carry everything the old one had (its owner, group and mode, its
// only name, its length), the content goes to an unnamed temporary file beside it, flushed to disk and renamed
// over the old one, so the file on disk is the old one or the new one even after a power loss. Everywhere else
// the content is written into the file in place, at offset 0 in one write: a file the player protected,
// shared through hard links or owned by another user stays what it was, and bytes beyond the content are never
// read or touched.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/devices/files.h"

namespace {

// Closes a POSIX descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    int close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool refuse(const std::filesystem::path& path, const char* what) {
    std::fprintf(stderr, "cannot save %s: %s: %s\n", path.c_str(), what, std::strerror(errno));
    return false;
}

bool refuse_plainly(const std::filesystem::path& path, const char* what) {
    std::fprintf(stderr, "cannot save %s: %s\n", path.c_str(), what);
    return false;
}

// Writes the bytes at `offset`; a regular file takes them in one call, the loop only resumes after a signal.
bool write_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The temporary names a save links before its rename: ".NAME." and six letters or digits.
constexpr std::size_t TEMP_SUFFIX = 6;
constexpr std::string_view TEMP_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string temporary_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

bool is_temporary_name(std::string_view entry, std::string_view prefix) {
    return entry.size() == prefix.size() + TEMP_SUFFIX && entry.starts_with(prefix) &&
           entry.substr(prefix.size()).find_first_not_of(TEMP_LETTERS) == std::string_view::npos;
}

// A save killed between its link and its rename leaves its temporary name behind; the next save removes the
// ones this user made.
void remove_stale_temporaries(const std::filesystem::path& directory, const std::filesystem::path& path) {
    const std::string prefix = temporary_prefix(path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        struct stat status {};
        if (is_temporary_name(entry.path().filename().string(), prefix) &&
            ::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
            ::unlink(entry.path().c_str());
        }
    }
}

// The new file before it has a name: unnamed where the file system allows it, so a killed save leaves nothing.
struct Temporary {
    Descriptor fd;
    std::string name;  // set once it is linked into the directory
    bool unnamed = false;
    ~Temporary() {
        if (!name.empty()) {
            ::unlink(name.c_str());
        }
    }
};

std::string random_temporary_name(const std::filesystem::path& directory, const std::filesystem::path& path) {
    static std::minstd_rand random{std::random_device{}()};
    std::string name = temporary_prefix(path);
    for (std::size_t i = 0; i < TEMP_SUFFIX; ++i) {
        name += TEMP_LETTERS[random() % TEMP_LETTERS.size()];
    }
    return (directory / name).string();
}

bool open_temporary(const std::filesystem::path& directory, const std::filesystem::path& path, Temporary& temp) {
    temp.fd.reset(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (temp.fd.ok()) {
        temp.unnamed = true;
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    std::string name = (directory / (temporary_prefix(path) + "XXXXXX")).string();
    temp.fd.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (temp.fd.ok()) {
        temp.name = name;
    }
    return temp.fd.ok();
}

// Gives the unnamed file a name in the directory, just before the rename.
bool link_temporary(const std::filesystem::path& directory, const std::filesystem::path& path, Temporary& temp) {
    if (!temp.unnamed) {
        return true;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(temp.fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = random_temporary_name(directory, path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

enum class Outcome : std::uint8_t { saved, failed, cannot_keep };

// Replaces the file at `path` by a new one renamed over it. With `old`, the new file must get its owner, group
// and mode, set-id bits included, or the rename would change who may do what with it: cannot_keep then, and
// nothing has changed. Without, the new file gets what any file made here gets.
Outcome replace_by_rename(const std::filesystem::path& path, const struct stat* old,
                          std::span<const std::uint8_t> content) {
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    remove_stale_temporaries(directory, path);
    Temporary temp;
    if (!open_temporary(directory, path, temp)) {
        if (old != nullptr) {
            return Outcome::cannot_keep;
        }
        refuse(path, "cannot create it");
        return Outcome::failed;
    }
    // The bytes first: a write clears the set-id bits that the mode then sets.
    if (!write_at(temp.fd.get(), content, 0)) {
        refuse(path, "cannot write");
        return Outcome::failed;
    }
    if (old != nullptr) {
        struct stat made {};
        // Owner and group first: a change of owner clears the set-id bits that the mode then sets.
        if (::fchown(temp.fd.get(), old->st_uid, old->st_gid) != 0 ||
            ::fchmod(temp.fd.get(), old->st_mode & 07777) != 0 || ::fstat(temp.fd.get(), &made) != 0 ||
            made.st_uid != old->st_uid || made.st_gid != old->st_gid ||
            (made.st_mode & 07777) != (old->st_mode & 07777)) {
            return Outcome::cannot_keep;
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(temp.fd.get(), 0666 & ~mask) != 0) {
            refuse(path, "cannot set the permissions");
            return Outcome::failed;
        }
    }
    const char* failed = nullptr;
    if (::fsync(temp.fd.get()) != 0) {
        failed = "cannot flush to disk";
    } else if (!link_temporary(directory, path, temp)) {
        failed = "cannot name the new file";
    } else if (temp.fd.close() != 0) {
        failed = "cannot close";
    } else if (::rename(temp.name.c_str(), path.c_str()) != 0) {
        failed = "cannot replace the old file";
    }
    if (failed != nullptr) {
        refuse(path, failed);
        return Outcome::failed;
    }
    temp.name.clear();
    // The rename itself lasts only once the directory is on disk; the file is complete either way.
    const Descriptor dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.ok()) {
        ::fsync(dir.get());
    }
    return Outcome::saved;
}

bool write_in_place(const std::filesystem::path& path, Descriptor& file, std::span<const std::uint8_t> content,
                    bool whole_file) {
    // A write cut short by the file-size limit would leave a mix of old and new bytes: refuse it beforehand.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < content.size()) {
        errno = EFBIG;
        return refuse(path, "cannot write");
    }
    if (!write_at(file.get(), content, 0)) {
        return refuse(path, "cannot write");
    }
    if (whole_file && ::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0) {
        return refuse(path, "cannot cut the file to its new length");
    }
    if (::fsync(file.get()) != 0) {
        return refuse(path, "cannot flush to disk");
    }
    if (file.close() != 0) {
        return refuse(path, "cannot close");
    }
    return true;
}

}  // namespace

bool pc_files_replace(const std::filesystem::path& given, std::span<const std::uint8_t> content, FileReplace how) {
    const bool whole_file = how != FileReplace::keep_tail;
    struct stat named {};
    if (::stat(given.c_str(), &named) != 0) {
        if (errno == ENOENT && how == FileReplace::create) {
            return replace_by_rename(given, nullptr, content) == Outcome::saved;
        }
        return errno == ENOENT ? refuse_plainly(given, "there is no such file, and a save never makes one")
                               : refuse(given, "cannot find it");
    }
    if (!S_ISREG(named.st_mode)) {
        return refuse_plainly(given, "not a regular file");
    }
    // A symbolic link stays: the file it names is the one saved.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(given, error);
    if (error) {
        errno = error.value();
        return refuse(given, "cannot resolve the path");
    }
    // What the player may not write stays as it is, even where a rename could replace it.
    Descriptor file{::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
    struct stat status {};
    if (!file.ok() || ::fstat(file.get(), &status) != 0) {
        return refuse(path, "cannot open it for writing");
    }
    if (!S_ISREG(status.st_mode)) {
        return refuse_plainly(path, "not a regular file");
    }
    // A second name would keep the old content, and bytes beyond the content would have to be copied.
    const bool rename_keeps_all =
        status.st_nlink == 1 && (whole_file || status.st_size <= static_cast<off_t>(content.size()));
    if (rename_keeps_all) {
        switch (replace_by_rename(path, &status, content)) {
        case Outcome::saved: return true;
        case Outcome::failed: return false;
        case Outcome::cannot_keep: break;
        }
    }
    return write_in_place(path, file, content, whole_file);
}
