// Saving a file whole. Savers of one file take turns: each holds a lock on the file from before it looks at it
// until its content is on disk, so two games saving at once each write a whole file and the last one stays.
// Where a new file can carry everything the old one had (its owner, group and mode, its ACL and extended
// attributes, its only name, its length), the content goes to an unnamed file beside it, flushed to disk, named
// and renamed over the old one, so the file on disk is the old one or the new one even after a power loss.
// Everywhere else the content is written into the file in place, at offset 0 in one write: a file shared through
// hard links, owned by another user, in a folder the saver may not write or on a disk with no room for a second
// copy stays what it was, and bytes beyond the content are never read or touched.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/cli/command_line.h"
#include "platform/devices/files.h"

namespace {

// Closes a POSIX descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }
    int close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool refuse_plainly(const std::filesystem::path& path, std::string_view what) {
    cli_print_error("cannot save " + cli_quoted(path.string()) + ": " + std::string{what});
    return false;
}

bool refuse(const std::filesystem::path& path, const char* what) {
    return refuse_plainly(path, std::string{what} + ": " + std::strerror(errno));
}

// A wait for the lock, and the turns lost to savers that replaced the file meanwhile, end after this.
constexpr std::chrono::seconds SAVE_WAIT_MAX{5};
constexpr std::chrono::milliseconds LOCK_POLL{1};
constexpr std::size_t LINKS_MAX = 40;  // links followed in a row, as the kernel allows
// A temporary name left this long by a save that died is surely no save's any more.
constexpr std::time_t STALE_AFTER_SECONDS = 60;

bool no_room(int error) { return error == ENOSPC || error == EDQUOT; }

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

// Where the file is: its folder, open for the *at calls, and its name in it.
struct Place {
    Descriptor folder;
    std::string name;
};

Place place_of(int from, const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    return {Descriptor{::openat(from, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)}, path.filename().string()};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

enum class Found : std::uint8_t { file, missing, refused };

// Follows the links at the end of the path to the file they name, each link only where the saver or the
// file's owner made it (the rule the kernel keeps in sticky folders): whoever may write a folder cannot point a
// save of root's, or of another player's, at a file of their choosing. Links among the folders above are
// followed as the folders' owners set them. A link to nothing leads to no file made.
Found find_file(const std::filesystem::path& given, Place& place, struct stat& status) {
    place = place_of(AT_FDCWD, given);
    std::vector<uid_t> link_owners;
    while (true) {
        const Descriptor object{
            place.folder.ok() ? ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1};
        if (!object.ok() || ::fstat(object.get(), &status) != 0) {
            if (errno != ENOENT) {
                refuse(given, "cannot find it");
                return Found::refused;
            }
            if (!link_owners.empty()) {
                refuse_plainly(given, "the link names no file, and a save makes none");
                return Found::refused;
            }
            return Found::missing;
        }
        if (!S_ISLNK(status.st_mode)) {
            break;
        }
        if (link_owners.size() == LINKS_MAX) {
            errno = ELOOP;
            refuse(given, "cannot find it");
            return Found::refused;
        }
        link_owners.push_back(status.st_uid);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(object.get(), "", target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
            refuse(given, "cannot read the link");
            return Found::refused;
        }
        target.resize(static_cast<std::size_t>(length));
        place = place_of(place.folder.get(), target);
    }
    // Before the owners: a link to a folder is no file to save, whoever made it.
    if (!S_ISREG(status.st_mode)) {
        refuse_plainly(given, "not a regular file");
        return Found::refused;
    }
    for (const uid_t owner : link_owners) {
        if (owner != ::geteuid() && owner != status.st_uid) {
            refuse_plainly(given, "the link was made by another user, neither you nor the file's owner");
            return Found::refused;
        }
    }
    return Found::file;
}

// The name a new file has between its link and its rename: ".NAME.saving-" and eight hex digits.
constexpr std::string_view TEMP_MARK = ".saving-";
constexpr std::size_t TEMP_DIGITS = 8;

std::string temporary_prefix(std::string_view name) { return "." + std::string{name} + std::string{TEMP_MARK}; }

bool is_temporary_name(std::string_view entry, std::string_view prefix) {
    return entry.size() == prefix.size() + TEMP_DIGITS && entry.starts_with(prefix) &&
           entry.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A save that died between naming its new file and the rename leaves the name behind. The lock proves that no
// live save has one (each holds it from before the name until after the rename); a name is removed only in its
// exact form, as this user's file with no other name, untouched for a minute, so nothing else of the player's
// beside it is ever touched.
void remove_stale_temporaries(const Place& place) {
    Descriptor folder{::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    const std::unique_ptr<DIR, int (*)(DIR*)> listing{folder.ok() ? ::fdopendir(folder.get()) : nullptr, ::closedir};
    if (!listing) {
        return;
    }
    folder.release();  // the listing closes it
    const std::string prefix = temporary_prefix(place.name);
    const std::time_t stale_before = std::time(nullptr) - STALE_AFTER_SECONDS;
    while (const dirent* entry = ::readdir(listing.get())) {
        struct stat status {};
        if (is_temporary_name(entry->d_name, prefix) &&
            ::fstatat(::dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid() &&
            status.st_mtime < stale_before) {
            ::unlinkat(::dirfd(listing.get()), entry->d_name, 0);
        }
    }
}

#ifdef __EMSCRIPTEN__
// The browser's file systems keep no extended attributes: there are none to carry over.
bool copy_attributes(int /*from*/, int /*to*/) { return true; }
#else
// Every extended attribute of the file by name, its ACL included; nothing when they cannot all be read.
std::optional<std::map<std::string, std::string>> attributes_of(int fd) {
    const ssize_t listed = ::flistxattr(fd, nullptr, 0);
    if (listed < 0) {
        return std::nullopt;
    }
    std::string names(static_cast<std::size_t>(listed), '\0');
    if (::flistxattr(fd, names.data(), names.size()) != listed) {
        return std::nullopt;
    }
    std::map<std::string, std::string> attributes;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(size, 0)), '\0');
        if (size < 0 || ::fgetxattr(fd, name, value.data(), value.size()) != size) {
            return std::nullopt;
        }
        attributes.emplace(name, std::move(value));
    }
    return attributes;
}

// Gives the new file the old one's attributes exactly: those a folder's default ACL gave it go, the old ones come.
bool copy_attributes(int from, int to) {
    const auto wanted = attributes_of(from);
    const auto present = attributes_of(to);
    if (!wanted || !present) {
        return false;
    }
    for (const auto& [name, value] : *present) {
        if (!wanted->contains(name) && ::fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    for (const auto& [name, value] : *wanted) {
        const auto there = present->find(name);
        if ((there == present->end() || there->second != value) &&
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return attributes_of(to) == wanted;
}
#endif

// The new file's name until the rename; removed when the save fails before it.
struct TemporaryName {
    const Place& place;
    std::string name;
    ~TemporaryName() {
        if (!name.empty()) {
            ::unlinkat(place.folder.get(), name.c_str(), 0);
        }
    }
};

// Gives the unnamed file `fd` the name `name` in the folder; false with errno (EEXIST when the name is taken).
bool link_unnamed(int fd, const Place& place, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), place.folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool name_temporary(int fd, TemporaryName& temp) {
    static std::minstd_rand random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[TEMP_DIGITS + 1];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        std::string name = temporary_prefix(temp.place.name) + digits;
        if (link_unnamed(fd, temp.place, name)) {
            temp.name = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void flush_folder(const Place& place) {
    // The rename or the new name lasts only once the folder is on disk; the file is complete either way.
    const Descriptor folder{::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.ok()) {
        ::fsync(folder.get());
    }
}

enum class Outcome : std::uint8_t { saved, failed, in_place };

// Replaces the locked file `old` by a new one renamed over it, which gets its owner, group, mode (set-id bits
// included), ACL and extended attributes, or the rename would change who may do what with it: in_place then,
// with nothing changed. So is a new file that finds no room, where the old file holds the content's bytes.
Outcome replace_by_rename(const std::filesystem::path& given, const Place& place, const Descriptor& old,
                          const struct stat& status, std::span<const std::uint8_t> content) {
    const bool room_in_place = static_cast<std::uintmax_t>(status.st_size) >= content.size();
    const auto failed = [&](const char* what) {
        if (no_room(errno) && room_in_place) {
            return Outcome::in_place;
        }
        refuse(given, what);
        return Outcome::failed;
    };
    const Descriptor temp{::openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (!temp.ok()) {
        return Outcome::in_place;
    }
    // The bytes first: a write clears the set-id bits that the mode then sets.
    if (!write_at(temp.get(), content, 0)) {
        return failed("cannot write");
    }
    struct stat made {};
    // Owner and group before the mode: a change of owner clears the set-id bits.
    if (::fchown(temp.get(), status.st_uid, status.st_gid) != 0 || ::fchmod(temp.get(), status.st_mode & 07777) != 0 ||
        !copy_attributes(old.get(), temp.get()) || ::fstat(temp.get(), &made) != 0 || made.st_uid != status.st_uid ||
        made.st_gid != status.st_gid || (made.st_mode & 07777) != (status.st_mode & 07777)) {
        return Outcome::in_place;
    }
    if (::fsync(temp.get()) != 0) {
        return failed("cannot flush to disk");
    }
    TemporaryName name{place, {}};
    if (!name_temporary(temp.get(), name)) {
        return no_room(errno) && !room_in_place ? (refuse(given, "cannot name the new file"), Outcome::failed)
                                                : Outcome::in_place;
    }
    if (::renameat(place.folder.get(), name.name.c_str(), place.folder.get(), place.name.c_str()) != 0) {
        refuse(given, "cannot replace the old file");
        return Outcome::failed;
    }
    name.name.clear();
    flush_folder(place);
    return Outcome::saved;
}

bool write_in_place(const std::filesystem::path& given, const Descriptor& file, std::span<const std::uint8_t> content,
                    bool whole_file) {
    // A write cut short by the file-size limit would leave a mix of old and new bytes: refuse it beforehand.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < content.size()) {
        errno = EFBIG;
        return refuse(given, "cannot write");
    }
    if (!write_at(file.get(), content, 0)) {
        return refuse(given, "cannot write");
    }
    if (whole_file && ::ftruncate(file.get(), static_cast<off_t>(content.size())) != 0) {
        return refuse(given, "cannot cut the file to its new length");
    }
    if (::fsync(file.get()) != 0) {
        return refuse(given, "cannot flush to disk");
    }
    return true;
}

// Waits for the file's lock, a little at a time, so a program that keeps it locked holds up the save only so long.
bool lock(const Descriptor& file, std::chrono::steady_clock::time_point deadline) {
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(LOCK_POLL);
    }
    return true;
}

enum class Made : std::uint8_t { saved, failed, taken };

// Makes the missing file with the content, the whole file at once: an unnamed file that gets the name only when
// it is complete, or, on a file system without unnamed files, a new file written in place. taken: another
// program made it meanwhile, and nothing was written.
Made make_file(const std::filesystem::path& given, const Place& place, std::span<const std::uint8_t> content) {
    if (!place.folder.ok()) {
        errno = ENOENT;  // the folder is missing: find_file refuses any other reason
        refuse(given, "cannot create it");
        return Made::failed;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const Descriptor temp{::openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (!temp.ok() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const Descriptor file{::openat(place.folder.get(), place.name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
        if (!file.ok()) {
            return errno == EEXIST ? Made::taken : (refuse(given, "cannot create it"), Made::failed);
        }
        return write_in_place(given, file, content, true) ? Made::saved : Made::failed;
    }
    const char* failed = nullptr;
    if (!temp.ok()) {
        failed = "cannot create it";
    } else if (!write_at(temp.get(), content, 0)) {
        failed = "cannot write";
    } else if (::fchmod(temp.get(), 0666 & ~mask) != 0) {
        failed = "cannot set the permissions";
    } else if (::fsync(temp.get()) != 0) {
        failed = "cannot flush to disk";
    } else if (!link_unnamed(temp.get(), place, place.name)) {
        if (errno == EEXIST) {
            return Made::taken;
        }
        failed = "cannot name the new file";
    }
    if (failed != nullptr) {
        refuse(given, failed);
        return Made::failed;
    }
    flush_folder(place);
    return Made::saved;
}

// Saves over the file that `file` has open and locked, found at `place` with `status`.
bool save_locked(const std::filesystem::path& given, const Place& place, const Descriptor& file,
                 const struct stat& status, std::span<const std::uint8_t> content, bool whole_file) {
    remove_stale_temporaries(place);
    // A second name would keep the old content, and bytes beyond the content would have to be copied.
    const bool rename_keeps_all =
        status.st_nlink == 1 && (whole_file || static_cast<std::uintmax_t>(status.st_size) <= content.size());
    if (rename_keeps_all) {
        switch (replace_by_rename(given, place, file, status, content)) {
        case Outcome::saved: return true;
        case Outcome::failed: return false;
        case Outcome::in_place: break;
        }
    }
    return write_in_place(given, file, content, whole_file);
}

}  // namespace

bool pc_files_replace(const std::filesystem::path& given, std::span<const std::uint8_t> content, FileReplace how) {
    const bool whole_file = how != FileReplace::keep_tail;
    const auto deadline = std::chrono::steady_clock::now() + SAVE_WAIT_MAX;
    // Another saver may replace the file between the look and the lock; the look is then taken again.
    while (std::chrono::steady_clock::now() < deadline) {
        Place place;
        struct stat found {};
        switch (find_file(given, place, found)) {
        case Found::refused: return false;
        case Found::file: break;
        case Found::missing:
            if (how != FileReplace::create) {
                return refuse_plainly(given, "there is no such file, and a save never makes one");
            }
            switch (make_file(given, place, content)) {
            case Made::saved: return true;
            case Made::failed: return false;
            case Made::taken: continue;
            }
        }
        // A file nobody may write stays as it is, for root too.
        if ((found.st_mode & 0222) == 0) {
            errno = EACCES;
            return refuse(given, "cannot open it for writing");
        }
        // What the player may not write stays as it is, even where a rename could replace it.
        const Descriptor file{::openat(place.folder.get(), place.name.c_str(),
                                       O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (!file.ok()) {
            if (errno == ELOOP) {
                continue;
            }
            return refuse(given, "cannot open it for writing");
        }
        if (!lock(file, deadline)) {
            return errno == EWOULDBLOCK ? refuse_plainly(given, "another program keeps it locked")
                                        : refuse(given, "cannot lock it");
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(file.get(), &locked) != 0 ||
            ::fstatat(place.folder.get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !same_file(locked, found) || !same_file(locked, named)) {
            continue;
        }
        return save_locked(given, place, file, locked, content, whole_file);
    }
    return refuse_plainly(given, "other programs kept replacing it");
}
