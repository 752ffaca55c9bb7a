#include "convert_bank.h"

#include <algorithm>

namespace {

constexpr std::array<BankInstrument, 128 + BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> GENMIDI = {{
#include "../../assets/genmidi/genmidi.inc"
}};

}  // namespace

const BankInstrument& bank_program(int program) { return GENMIDI[static_cast<std::size_t>(program & 0x7F)]; }

const BankInstrument& bank_drum(int key) {
    const int clamped = std::clamp(key, BANK_FIRST_DRUM_KEY, BANK_LAST_DRUM_KEY);
    return GENMIDI[static_cast<std::size_t>(128 + clamped - BANK_FIRST_DRUM_KEY)];
}
