#pragma once
// Captures of the visible screen. Main line only.
#include <filesystem>

// Writes the visible screen as a 320 x 200 RGB PNG through the colour table (6-bit values widened to 8 bits)
// and the raw capture (64,000 frame bytes, then the 768 colour-table bytes). Both throw std::runtime_error
// with a one-line message when the file cannot be written.
void pc_capture_png(const std::filesystem::path& file);
void pc_capture_dump(const std::filesystem::path& file);
