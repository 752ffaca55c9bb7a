#pragma once
// A stage as an 11 x 11 picture: one pixel per cell, filled cells black on white. Reading takes every dark
// pixel (below half brightness) as filled, so any picture of the solution serves.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "game/stages.h"

struct StagePngResult {
    bool ok = false;
    Stage cells{};      // CELL_FILLED and CELL_PLAIN
    std::string error;  // what is wrong, when not ok (not a PNG, not 11 x 11)
};

// The stage a PNG file's bytes draw.
StagePngResult stage_png_decode(std::span<const std::uint8_t> bytes);
// Throws PngError (platform/formats/png_image.h) when the file cannot be written.
void stage_png_write(const std::filesystem::path& file, const Stage& cells);
