/*
 * Writes files through C streams and keeps the first failure as a one-line message, whose presence
 * is also the failed state. A failure drops the stream, so later writes find none and do nothing,
 * and a caller need only look at the result of close(). Reporting is separate: a process-wide flag
 * remembers that some reported output failed.
 */
#include "platform/formats/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/cli/command_line.h"

namespace {

std::atomic<bool> g_failed = false;

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& file) : file_(file), stream_(std::fopen(file.c_str(), "wb")) {
    if (!stream_) {
        fail(errno);
    }
}

void OutputFile::fail(int error) {
    // Only the first failure sets the message. A failed call that left errno at 0 is told as EIO.
    if (ok()) {
        message_ = "cannot write " + cli_quoted(file_.string()) + ": " + std::strerror(error != 0 ? error : EIO);
    }
    stream_.reset();
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (!stream_ || bytes.empty()) {
        return;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size()) {
        fail(errno);
    }
}

void OutputFile::write(std::string_view text) {
    write(std::span{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void OutputFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!stream_) {
        return;
    }
    errno = 0;
    if (std::fseek(stream_.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        fail(errno);
        return;
    }
    write(bytes);
    // The write may have failed and dropped the stream, so it is checked again before seeking
    // back.
    if (stream_ && std::fseek(stream_.get(), 0, SEEK_END) != 0) {
        fail(errno);
    }
}

void OutputFile::flush() {
    if (stream_ && ok() && std::fflush(stream_.get()) != 0) {
        fail(errno);
    }
}

bool OutputFile::close() {
    if (stream_) {
        errno = 0;
        const bool flushed = std::fflush(stream_.get()) == 0;
        const int error = errno;
        // fclose flushes nothing more now; its own failure (a file system that reports at close) counts too.
        errno = 0;
        // release() gives up ownership first: fclose ends the stream even when it fails, and the
        // deleter must not close it again.
        const bool closed = std::fclose(stream_.release()) == 0;
        if (!flushed || !closed) {
            fail(!flushed ? error : errno);
        }
    }
    return ok();
}

bool pc_output_write_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                          std::string& message) {
    OutputFile out(file);
    // A failed open needs no check here: write() skips a missing stream and close() returns false.
    out.write(bytes);
    const bool done = out.close();
    message = out.message();
    return done;
}

void pc_output_report(std::string_view message) {
    cli_print_error(message);
    g_failed = true;
}

bool pc_output_failed() { return g_failed; }

void pc_output_clear_failures() { g_failed = false; }
