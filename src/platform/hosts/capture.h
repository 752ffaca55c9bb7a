#pragma once
// Captures of the visible screen. Main line only.
#include <filesystem>
#include <optional>
#include <string>

// Writes the visible screen as a 320 x 200 RGB PNG through the colour table (6-bit values widened to 8 bits)
// and the raw capture (64,000 frame bytes, then the 768 colour-table bytes). A file that cannot be written is
// left as far as it got; the result is then the line that says why ("cannot write FILE: reason").
std::optional<std::string> pc_capture_png(const std::filesystem::path& file);
std::optional<std::string> pc_capture_dump(const std::filesystem::path& file);
