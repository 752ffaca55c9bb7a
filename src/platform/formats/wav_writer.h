#pragma once
// WAV files of 16-bit mono PCM: the --wav capture writes them, tests and tools read them back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/formats/output_file.h"

class WavWriter {
public:
    // Creates (or truncates) `file`; throws std::runtime_error with a one-line message when it cannot.
    WavWriter(const std::filesystem::path& file, std::uint32_t rate_hz);
    // Appends samples in order. A write that fails is reported once (pc_output_report) and the samples after it
    // are dropped, so the program goes on and ends with status 1.
    void append(std::span<const std::int16_t> samples);
    // Fills in the header's sizes and closes the file, reporting a failure as append does; the destructor does
    // it when nobody did.
    void close();
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

private:
    void report_failure();

    std::unique_ptr<OutputFile> file_;
    bool reported_ = false;
    std::uint32_t rate_hz_;
    std::uint64_t samples_ = 0;
};

struct WavSound {
    std::uint32_t rate_hz = 0;
    std::vector<std::int16_t> samples;  // mono
};
// Reads a 16-bit mono PCM WAV file; throws std::runtime_error with a one-line message for anything else.
WavSound pc_wav_read(const std::filesystem::path& file);
