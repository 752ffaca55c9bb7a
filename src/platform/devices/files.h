#pragma once
// Files device: the game's data files, opened by name in the data directory with the case of the name ignored
// ("ZEPLO0.MDI" finds zeplo0.mdi). Main line only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The data directory; the hosts set it from --data (default: the current directory).
void pc_files_set_data_dir(const std::filesystem::path& dir);
const std::filesystem::path& pc_files_data_dir();

// The path of an existing file of that name in the data directory, the case ignored (an exact match wins).
// A name with a directory part is taken as a path of its own, relative to the current directory.
std::optional<std::filesystem::path> pc_files_find(std::string_view name);
// Whether two file names are the same name to the data directory: the case of ASCII letters ignored.
bool pc_files_same_name(std::string_view a, std::string_view b);

// How pc_files_replace treats the file it replaces.
enum class FileReplace : std::uint8_t {
    keep_tail,  // the file must exist (else nothing is written); its bytes beyond the new content stay
    existing,   // the file must exist (else nothing is written); the new content is the whole file
    create,     // made when missing; the new content is the whole file
};
// Writes `content` over the file at `path`, following a symbolic link (the link stays). Refused, with the old
// file untouched, when the file cannot be opened for writing, is not a regular file, or is missing (keep_tail,
// existing).
// Where a new file keeps everything the old one had (one link, a writable directory, the same owner, group
// and mode, and with keep_tail no bytes beyond the content), the content goes to a temporary file that is
// flushed to disk and renamed over the old one: old or new survive even a power loss. Otherwise it is written
// in place at offset 0 in one write, then flushed; bytes beyond it are never read or touched. A failure prints
// one line "cannot save PATH: what[: reason]" on stderr. True when the new content is on disk.
bool pc_files_replace(const std::filesystem::path& path, std::span<const std::uint8_t> content, FileReplace how);

// The first bytes of a file named by the user (any path, not looked up in the data directory), read in pieces,
// never more than `limit` of them: a format without a size of its own gets a generous limit. `longer` says the
// file holds more. Nothing, with errno set, when it cannot be opened or read (a directory gives EISDIR).
struct FilePrefix {
    std::vector<std::uint8_t> bytes;
    bool longer = false;
};
std::optional<FilePrefix> pc_files_read_prefix(const std::filesystem::path& path, std::size_t limit);

enum class FileAccess : std::uint8_t {
    read,        // existing file, read only
    read_write,  // existing file, read and write; never created, never truncated
};

// An open data file; closed when it goes out of scope. Raw bytes, no text translation.
class DataFile {
public:
    DataFile() = default;
    static DataFile open(std::string_view name, FileAccess access);  // check is_open()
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
