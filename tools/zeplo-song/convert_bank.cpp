#include "convert_bank.h"

#include <algorithm>

namespace {

constexpr std::array<BankInstrument, 128 + BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> GENMIDI = {{
#include "../../assets/genmidi/genmidi.inc"
}};

// Semitones more for each program, so that key 69 sounds at 440 Hz on this driver and chip, measured from the
// spectrum of each program's converted A4: the fundamental of the harmonic series its partials form, and for
// the struck and plucked timbres (mallets, bells, kalimba, shamisen, steel drums) the strike tone, their
// strongest partial (the bells ring at their seventh harmonic). Many of the bank's timbres were voiced an
// octave or two away from their key; 115..127 are unpitched and left as they are.
constexpr std::array<std::int8_t, 128> TUNING = {
    0,   0,   0,   0,   0,   12,  0,   0,    // 0..7
    -12, -34, -24, -24, 0,   -19, 0,   -12,  // 8..15
    0,   0,   0,   0,   0,   0,   0,   0,    // 16..23
    0,   0,   0,   -12, 0,   0,   0,   -12,  // 24..31
    0,   0,   0,   0,   0,   0,   0,   0,    // 32..39
    0,   0,   0,   0,   -12, 0,   -12, 0,    // 40..47
    -12, 0,   -12, 0,   0,   0,   0,   12,   // 48..55
    0,   0,   0,   0,   0,   0,   0,   0,    // 56..63
    0,   0,   0,   0,   0,   0,   0,   0,    // 64..71
    0,   0,   0,   0,   12,  0,   -12, 0,    // 72..79
    0,   0,   0,   0,   12,  12,  12,  0,    // 80..87
    0,   0,   1,   0,   0,   0,   0,   0,    // 88..95
    -19, 0,   0,   0,   0,   12,  12,  0,    // 96..103
    0,   12,  -34, 12,  12,  0,   0,   0,    // 104..111
    -34, -12, 12,  0,   0,   0,   0,   0,    // 112..119
    0,   0,   0,   0,   0,   0,   0,   0,    // 120..127
};

constexpr auto BANK = [] {
    auto bank = GENMIDI;
    for (std::size_t p = 0; p < TUNING.size(); ++p) {
        bank[p].note_offset = static_cast<std::int8_t>(bank[p].note_offset + TUNING[p]);
    }
    return bank;
}();

}  // namespace

const BankInstrument& bank_program(int program) { return BANK[static_cast<std::size_t>(program & 0x7F)]; }

const BankInstrument& bank_drum(int key) {
    const int clamped = std::clamp(key, BANK_FIRST_DRUM_KEY, BANK_LAST_DRUM_KEY);
    return BANK[static_cast<std::size_t>(128 + clamped - BANK_FIRST_DRUM_KEY)];
}
