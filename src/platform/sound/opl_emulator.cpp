// The two emulator cores of libadplug behind one interface. Only the chip emulators are used, never the
// library's players.
#include "platform/sound/opl_emulator.h"

#include <algorithm>
#include <array>
#include <stdexcept>

extern "C" {
#include <adplug/fmopl.h>
#include <adplug/nukedopl.h>
}

namespace {

constexpr std::uint32_t OPL_CHIP_RATE_HZ = 49'716;  // 14.318 MHz / 4 / 72: one sample per chip cycle
constexpr int OPL2_CLOCK_HZ = 3'579'545;
constexpr std::uint8_t RHYTHM_REGISTER = 0xBD;
constexpr std::uint8_t RHYTHM_ON = 0x20;
constexpr std::uint8_t SNARE_LEVEL_REGISTER = 0x54;  // key scale and total level of the snare's slot
constexpr std::uint8_t LEVEL_MASK = 0x3F;
// MAME's core mixes the rhythm snare at four times the level of the other rhythm voices, where the chip gives
// them all one level: 12 dB, 16 of the level register's 0.75 dB steps, taken off the snare while rhythm mode
// is on, so that both cores play a drum kit alike.
constexpr int MAME_SNARE_EXCESS_STEPS = 16;

class NukedOpl final : public OplEmulator {
public:
    explicit NukedOpl(std::uint32_t rate_hz)
        : chip_(std::make_unique<opl3_chip>()), native_(rate_hz == OPL_CHIP_RATE_HZ) {
        OPL3_Reset(chip_.get(), rate_hz);
    }

    void write(std::uint8_t reg, std::uint8_t value) override { OPL3_WriteReg(chip_.get(), reg, value); }

    void render(std::span<std::int16_t> out) override {
        // Left and right are equal while the OPL3 runs in its OPL2 mode. The OPL3's output stage is half as
        // loud as the OPL2's; doubling it puts both cores at the same level.
        std::array<Bit16s, 2> frame{};
        for (std::int16_t& sample : out) {
            if (native_) {
                OPL3_Generate(chip_.get(), frame.data());
            } else {
                OPL3_GenerateResampled(chip_.get(), frame.data());
            }
            sample = static_cast<std::int16_t>(std::clamp(2 * frame[0], -32'768, 32'767));
        }
    }

private:
    std::unique_ptr<opl3_chip> chip_;
    bool native_;
};

class MameOpl final : public OplEmulator {
public:
    explicit MameOpl(std::uint32_t rate_hz)
        : chip_(OPLCreate(OPL_TYPE_YM3812, OPL2_CLOCK_HZ, static_cast<int>(rate_hz))) {
        if (chip_ == nullptr) {
            throw std::runtime_error("cannot create the YM3812 emulator");
        }
        OPLResetChip(chip_.get());
    }

    void write(std::uint8_t reg, std::uint8_t value) override {
        if (reg == SNARE_LEVEL_REGISTER) {
            snare_level_ = value;
            value = snare_level();
        }
        write_chip(reg, value);
        if (reg == RHYTHM_REGISTER && ((value & RHYTHM_ON) != 0) != rhythm_) {
            rhythm_ = (value & RHYTHM_ON) != 0;
            write_chip(SNARE_LEVEL_REGISTER, snare_level());
        }
    }

    void render(std::span<std::int16_t> out) override {
        YM3812UpdateOne(chip_.get(), out.data(), static_cast<int>(out.size()));
    }

private:
    struct Destroy {
        void operator()(FM_OPL* chip) const { OPLDestroy(chip); }
    };

    void write_chip(std::uint8_t reg, std::uint8_t value) {
        OPLWrite(chip_.get(), 0, reg);
        OPLWrite(chip_.get(), 1, value);
    }

    // The snare's level register as the core gets it: quieter by the core's excess in rhythm mode.
    std::uint8_t snare_level() const {
        if (!rhythm_) {
            return snare_level_;
        }
        const int level = std::min((snare_level_ & LEVEL_MASK) + MAME_SNARE_EXCESS_STEPS, int{LEVEL_MASK});
        return static_cast<std::uint8_t>((snare_level_ & ~LEVEL_MASK) | level);
    }

    std::unique_ptr<FM_OPL, Destroy> chip_;
    std::uint8_t snare_level_ = 0;  // as written
    bool rhythm_ = false;
};

}  // namespace

std::unique_ptr<OplEmulator> pc_opl_emulator_make(OplCore core, std::uint32_t rate_hz) {
    if (core == OplCore::mame) {
        return std::make_unique<MameOpl>(rate_hz);
    }
    return std::make_unique<NukedOpl>(rate_hz);
}
