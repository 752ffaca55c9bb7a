#pragma once
// The commands of zeplo-gpg. Each takes the arguments after its name and returns the exit status; users'
// mistakes throw CliUsageError (exit 2) or FileError (exit 1), each a one-line message.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/cli/command_line.h"

struct FileError {
    std::string message;
};

using Args = std::span<const std::string_view>;

int gpg_info(Args args);
int gpg_unpack(Args args);
int gpg_pack(Args args);
int gpg_view(Args args);

// Throws CliUsageError for an argument that looks like an option.
void gpg_refuse_options(Args args);
// Throws FileError for what the loader's result says of FILE: it cannot be opened (and why: missing, a FIFO,
// a directory) or is no picture file.
void gpg_check_picture_file(std::string_view file, std::uint16_t result);
