#pragma once
// Files the programs write for their user: captures, recordings, logs and the tools' outputs. Every write and
// the close are checked, so a full disk or a bad path is never silent. One file belongs to one thread; the
// report may be called from any thread.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class OutputFile {
public:
    // Creates or truncates `file`; a failure shows in ok() and message().
    explicit OutputFile(const std::filesystem::path& file);
    // Appends the bytes. After the first failure nothing more is written, and it stays failed.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Writes the bytes over earlier ones at `offset` (a header filled in at the end); later appends go on at the end.
    void write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Hands what was written to the system, so that a crash or a kill loses nothing written before.
    void flush();
    // Flushes and closes once; true when every write and the close went through. The destructor closes too,
    // without telling.
    bool close();
    bool ok() const { return message_.empty(); }
    // After a failure, one line without its newline: "cannot write 'FILE': reason", the name quoted as
    // cli_quoted quotes it.
    const std::string& message() const { return message_; }

private:
    void fail(int error);

    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::filesystem::path file_;
    std::unique_ptr<std::FILE, Close> stream_;
    std::string message_;
};

// Writes a whole file at once; false when it failed, with the reason in `message` ("cannot write 'FILE': reason").
bool pc_output_write_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& message);

// An output that failed while the program goes on: prints the message as one line on stderr, after the
// program's name, and marks the run as failed, so that the program ends with status 1 once it is done.
void pc_output_report(std::string_view message);
// True once any output has been reported as failed since the start, or since the last clear (a host's start).
bool pc_output_failed();
void pc_output_clear_failures();
