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

// The data directory; the hosts set it from --data (default: the current directory).
void pc_files_set_data_dir(const std::filesystem::path& dir);
const std::filesystem::path& pc_files_data_dir();

// The path of an existing file of that name in the data directory, the case ignored (an exact match wins).
// A name with a directory part is taken as a path of its own, relative to the current directory.
std::optional<std::filesystem::path> pc_files_find(std::string_view name);

// How pc_files_replace treats the file it replaces.
enum class FileReplace : std::uint8_t {
    keep_tail,  // the file must exist (else nothing is written); its bytes beyond the new content stay
    existing,   // the file must exist (else nothing is written); the new content is the whole file
    create,     // made when missing; the new content is the whole file
};
// Replaces the content of the file at `path` with `content` so that the file on disk is always either the old
// one or the new one as a whole: a temporary file beside it, flushed to disk and renamed over it. A symbolic
// link is followed and stays; the file keeps its permissions. A failure prints one line "cannot save PATH:
// what: reason" on stderr and leaves the old file as it was. True when the new content is on disk.
bool pc_files_replace(const std::filesystem::path& path, std::span<const std::uint8_t> content, FileReplace how);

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
