// RIFF WAVE, format 1 (PCM), one channel, 16 bits, little-endian.
#include "platform/formats/wav_writer.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t WAV_HEADER_BYTES = 44;

// Stores the low `bytes` bytes of the value, lowest first: 44100 (0xAC44) in 4 bytes becomes 44 AC
// 00 00.
void put_le(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t get_le(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

std::array<std::uint8_t, WAV_HEADER_BYTES> wav_header(std::uint32_t rate_hz, std::uint32_t data_bytes) {
    std::array<std::uint8_t, WAV_HEADER_BYTES> h{'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                                 'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
    // The RIFF size leaves out the tag and itself, 8 of the 44 header bytes: 1,000 samples are
    // 2,000 data bytes, so 2,036 is stored.
    put_le(&h[4], 36 + data_bytes, 4);
    put_le(&h[24], rate_hz, 4);
    put_le(&h[28], rate_hz * 2, 4);  // bytes per second
    put_le(&h[32], 2, 2);            // bytes per frame
    put_le(&h[34], 16, 2);           // bits per sample
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    put_le(&h[40], data_bytes, 4);
    return h;
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, std::uint32_t rate_hz)
    : file_(std::make_unique<OutputFile>(file)), rate_hz_(rate_hz) {
    if (!file_->ok()) {
        // The destructor does not run after this throw, so the failure reaches the caller alone
        // and is not reported as well.
        throw std::runtime_error(file_->message());
    }
    // Holds the header's place with a data size of 0; close() writes it again with the real sizes.
    file_->write(wav_header(rate_hz_, 0));
    report_failure();
}

void WavWriter::report_failure() {
    if (!file_->ok() && !reported_) {
        reported_ = true;
        pc_output_report(file_->message());
    }
}

void WavWriter::append(std::span<const std::int16_t> samples) {
    if (!file_ || !file_->ok()) {
        return;
    }
    std::array<std::uint8_t, 2048> bytes{};
    while (!samples.empty()) {
        // The buffer holds 1,024 samples, so 2,500 go out as 1,024, 1,024 and 452.
        const std::size_t n = std::min(samples.size(), bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            put_le(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
        }
        file_->write(std::span{bytes.data(), 2 * n});
        samples = samples.subspan(n);
        samples_ += n;
    }
    report_failure();
}

void WavWriter::close() {
    if (!file_) {
        return;
    }
    file_->write_at(0, wav_header(rate_hz_, static_cast<std::uint32_t>(samples_ * 2)));
    file_->close();
    report_failure();
    // With file_ gone, a second close(), such as the destructor's, and a later append() do
    // nothing.
    file_.reset();
}

WavWriter::~WavWriter() { close(); }

WavSound pc_wav_read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto bad = [&] { return std::runtime_error(file.string() + ": not a 16-bit mono PCM WAV file"); };
    // The size test comes first, since the others index into the header. Fields are expected at
    // the fixed places wav_header uses, so a file with another chunk before "data" is refused.
    if (bytes.size() < WAV_HEADER_BYTES || get_le(&bytes[20], 2) != 1 || get_le(&bytes[22], 2) != 1 ||
        get_le(&bytes[34], 2) != 16 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 36, bytes.begin() + 40) != "data") {
        throw bad();
    }
    const std::uint32_t data_bytes = get_le(&bytes[40], 4);
    // Keeps the sample loop inside the bytes read. Bytes after the data are ignored, and an odd
    // last data byte is dropped by the halving below.
    if (data_bytes > bytes.size() - WAV_HEADER_BYTES) {
        throw bad();
    }
    WavSound sound{get_le(&bytes[24], 4), std::vector<std::int16_t>(data_bytes / 2)};
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        // The cast brings back the sign: FE FF reads as 65,534 and becomes -2.
        sound.samples[i] = static_cast<std::int16_t>(get_le(&bytes[WAV_HEADER_BYTES + 2 * i], 2));
    }
    return sound;
}
