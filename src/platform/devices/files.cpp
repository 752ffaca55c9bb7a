#include "platform/devices/files.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace {

std::filesystem::path g_data_dir = ".";

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void pc_files_set_data_dir(const std::filesystem::path& dir) { g_data_dir = dir; }

const std::filesystem::path& pc_files_data_dir() { return g_data_dir; }

std::optional<std::filesystem::path> pc_files_find(std::string_view name) {
    std::error_code error;
    const std::filesystem::path given{name};
    if (given.has_parent_path()) {
        if (std::filesystem::is_regular_file(given, error)) {
            return given;
        }
        return std::nullopt;
    }
    const std::filesystem::path exact = g_data_dir / given;
    if (std::filesystem::is_regular_file(exact, error)) {
        return exact;
    }
    for (const auto& entry : std::filesystem::directory_iterator(g_data_dir, error)) {
        if (entry.is_regular_file(error) && same_ignoring_case(entry.path().filename().string(), name)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

DataFile DataFile::open(std::string_view name, FileAccess access) {
    DataFile file;
    if (name.empty()) {
        return file;
    }
    if (const auto path = pc_files_find(name)) {
        file.file_ = std::fopen(path->c_str(), access == FileAccess::read ? "rb" : "r+b");
    }
    return file;
}

DataFile::DataFile(DataFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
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

std::size_t DataFile::write(std::span<const std::uint8_t> from) {
    return file_ != nullptr ? std::fwrite(from.data(), 1, from.size(), file_) : 0;
}

bool DataFile::seek(std::uint32_t offset) {
    return file_ != nullptr && std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

std::uint32_t DataFile::length() const {
    if (file_ == nullptr) {
        return 0;
    }
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end > 0 ? static_cast<std::uint32_t>(end) : 0;
}

void DataFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
