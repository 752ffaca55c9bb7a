#pragma once
// The FM chip emulator behind the FM chip device: a core from Debian's libadplug, used for its chip alone.
// Owned by the sound side; every call comes with the interrupt lock held.
#include <cstdint>
#include <memory>
#include <span>

enum class OplCore : std::uint8_t { nuked, mame };

class OplEmulator {
public:
    virtual ~OplEmulator() = default;
    // One chip register write (00h..FFh), effective from the next rendered sample.
    virtual void write(std::uint8_t reg, std::uint8_t value) = 0;
    // Renders the next out.size() mono samples at the rate the emulator was made for.
    virtual void render(std::span<std::int16_t> out) = 0;
};

// Nuked OPL3 (the most accurate; it plays OPL2 register sets as the OPL3 does in its compatible mode) or the
// YM3812 core from MAME (a true OPL2, far lighter), producing `rate_hz` samples per second. The chip starts
// reset: all registers zero.
std::unique_ptr<OplEmulator> pc_opl_emulator_make(OplCore core, std::uint32_t rate_hz);
