#pragma once
// Files device: the game's data files, opened by name in the data directory with the case of the name ignored
// ("ZEPLO0.MDI" finds zeplo0.mdi). A game run on the data it ships also has the player's own folder: a name is
// looked for there first, and a save never writes the shipped file but a copy in the player's folder. Main line
// only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The data directory; the hosts set it from --data (default: the current directory).
void pc_files_set_data_dir(const std::filesystem::path& dir);
const std::filesystem::path& pc_files_data_dir();
// The player's own folder, read before the data directory and written instead of it; nothing (the default)
// reads and writes the data directory alone.
void pc_files_set_player_dir(const std::optional<std::filesystem::path>& dir);
const std::optional<std::filesystem::path>& pc_files_player_dir();

// The path of an existing file of that name in the player's folder, else in the data directory, the case
// ignored (an exact match wins). A name with a directory part is taken as a path of its own, relative to the
// current directory, and found when anything is there (opening it tells what it is).
std::optional<std::filesystem::path> pc_files_find(std::string_view name);
// The same in one directory alone.
std::optional<std::filesystem::path> pc_files_find_in(const std::filesystem::path& dir, std::string_view name);
// Whether two file names are the same name to the data directory: the case of ASCII letters ignored.
bool pc_files_same_name(std::string_view a, std::string_view b);

// How pc_files_replace treats the file it replaces.
enum class FileReplace : std::uint8_t {
    keep_tail,  // the file must exist (else nothing is written); its bytes beyond the new content stay
    existing,   // the file must exist (else nothing is written); the new content is the whole file
    create,     // made when missing; the new content is the whole file
};
// Writes `content` over the file at `path`, following a symbolic link at the end of the path (the link stays)
// only when the saving user or the file's owner made it. Refused, with the old file untouched, when the file
// cannot be opened for writing, nobody may write it (root included), is not a regular file, is missing
// (keep_tail, existing), or stays locked by another saver for 5 s. Savers of one file take turns through a
// lock on it (flock), so the last of two saves at once stays whole.
// Where a new file keeps everything the old one had (one link, a writable directory, the same owner, group,
// mode, ACL and extended attributes, and with keep_tail no bytes beyond the content), the content goes to an
// unnamed file that is flushed to disk, named and renamed over the old one: old or new survive even a power
// loss. Otherwise, or when the disk has no room for the new file and the old one is at least as long as the
// content, it is written in place at offset 0 in one write, then flushed; bytes beyond it are never read or
// touched. A missing file (create) gets its name only once it is complete, except on a file system without
// unnamed files, where it is made and then written. A failure prints one line "cannot save PATH: what[: reason]"
// on stderr. True when the new content is on disk.
bool pc_files_replace(const std::filesystem::path& path, std::span<const std::uint8_t> content, FileReplace how);
// Saves `content` over the start of the data file `name` (found as pc_files_find finds it) as pc_files_replace
// does with keep_tail. With a player's folder, a file found in the data directory is never written: the first
// save makes the player's folder (mode 0700 for each folder it makes) and in it a file of the same name that
// holds the content followed by the data directory's file beyond it (at most 1 MiB of it), written as a new
// file; later saves find that one. The path written, or nothing after one line on stderr.
std::optional<std::filesystem::path> pc_files_save_data_file(std::string_view name,
                                                             std::span<const std::uint8_t> content);

// Every file the programs read goes through one open: for reading, without waiting (O_NONBLOCK, so a FIFO with
// no writer or a device never holds the open), then fstat; what is not a regular file (a FIFO, a socket, a
// device, a directory) is refused at once. What went wrong, as one short phrase for a line "FILE: PHRASE":
// "No such file or directory", "a FIFO, not a regular file".
struct FileRead {
    std::vector<std::uint8_t> bytes;  // the first bytes of the file, never more than the limit
    bool longer = false;              // the file holds more than the limit
    std::string fault;                // empty when read
    int error = 0;                    // errno for the fault (EISDIR for a directory, EINVAL for another kind)
    bool ok() const { return fault.empty(); }
};
// How much of a file the reader wants: a format read whole refuses a longer file before reading any of it
// (`longer` set, no bytes); a format whose reader looks at the first bytes alone gets them.
enum class FileExtent : std::uint8_t { whole, prefix };
// A file named by the user or a data file's path, read in pieces, at most `limit` bytes: each format names its
// own bound (the bytes it can use), and one without a size of its own gets a generous one.
FileRead pc_files_read(const std::filesystem::path& path, std::size_t limit, FileExtent extent);

enum class FileAccess : std::uint8_t {
    read,        // existing file, read only
    read_write,  // existing file, read and write; never created, never truncated
};

// An open data file; closed when it goes out of scope. Raw bytes, no text translation.
class DataFile {
public:
    DataFile() = default;
    // Found as pc_files_find finds it and opened as pc_files_read opens: only a regular file opens. Check
    // is_open(); pc_files_open_fault() says why not.
    static DataFile open(std::string_view name, FileAccess access);
    DataFile(DataFile&& other) noexcept;
    DataFile& operator=(DataFile&& other) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    bool is_open() const { return file_ != nullptr; }
    // Bytes read or written (fewer at the end of the file or on an error).
    std::size_t read(std::span<std::uint8_t> into);
    std::size_t write(std::span<const std::uint8_t> from);
    bool seek(std::uint32_t offset);  // from the start of the file
    std::uint32_t length() const;     // bytes
    void close();

private:
    std::FILE* file_ = nullptr;
};
// Why the last DataFile::open failed, as pc_files_read words it; empty after one that opened.
const std::string& pc_files_open_fault();
