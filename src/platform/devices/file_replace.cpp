// Saving a file whole: a temporary file beside the target, flushed to disk and renamed over it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/devices/files.h"

namespace {

// Closes a POSIX descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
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

// The old file's bytes beyond the new content: the program never reads them, but they are the player's and stay.
bool read_tail(int fd, std::vector<std::uint8_t>& tail) {
    if (::lseek(fd, static_cast<off_t>(tail.size()), SEEK_SET) < 0) {
        return false;
    }
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        tail.insert(tail.end(), chunk.begin(), chunk.begin() + got);
    }
}

bool refuse(const std::filesystem::path& path, const char* what) {
    std::fprintf(stderr, "cannot save %s: %s: %s\n", path.c_str(), what, std::strerror(errno));
    return false;
}

// Writes the store to a temporary file beside the target, flushes it to disk and renames it over the
// target, so the file on disk is always either the old one or the new one as a whole.
}  // namespace

bool pc_files_replace(const std::filesystem::path& given, std::span<const std::uint8_t> content, FileReplace how) {
    const bool create = how == FileReplace::create;
    const bool keep_tail = how == FileReplace::keep_tail;
    std::error_code error;
    const bool exists = std::filesystem::exists(given, error);
    if (!exists && !create) {
        return false;
    }
    // Follow a link to the file it names, so the link stays and its target is replaced.
    const std::filesystem::path path = exists ? std::filesystem::canonical(given, error) : given;
    if (error) {
        errno = error.value();
        return refuse(given, "cannot resolve the path");
    }

    std::vector<std::uint8_t> bytes(content.begin(), content.end());
    mode_t mode = 0;
    if (!exists) {
        // A new file gets the permissions any file made here would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    } else {
        const Descriptor old{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
        struct stat status {};
        if (!old.ok() || ::fstat(old.get(), &status) != 0) {
            return refuse(path, "cannot read the old file");
        }
        if (!S_ISREG(status.st_mode)) {
            errno = EINVAL;
            return refuse(path, "not a regular file");
        }
        mode = status.st_mode & 07777;
        if (keep_tail && !read_tail(old.get(), bytes)) {
            return refuse(path, "cannot read the old file");
        }
    }

    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    std::string temp = (directory / ("." + path.filename().string() + ".XXXXXX")).string();
    Descriptor out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (!out.ok()) {
        return refuse(path, "cannot create a temporary file");
    }
    const char* failed = nullptr;
    if (!write_all(out.get(), bytes)) {
        failed = "cannot write";
    } else if (::fchmod(out.get(), mode) != 0) {
        failed = "cannot set the permissions";
    } else if (::fsync(out.get()) != 0) {
        failed = "cannot flush to disk";
    } else if (out.close() != 0) {
        failed = "cannot close";
    } else if (::rename(temp.c_str(), path.c_str()) != 0) {
        failed = "cannot replace the old file";
    }
    if (failed != nullptr) {
        const int reason = errno;
        ::unlink(temp.c_str());
        errno = reason;
        return refuse(path, failed);
    }
    // The rename itself lasts only once the directory is on disk; the file is complete either way.
    const Descriptor dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.ok()) {
        ::fsync(dir.get());
    }
    return true;
}
