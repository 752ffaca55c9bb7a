#pragma once
// The General MIDI instrument bank of `zeplo-song convert`: Freedoom's GENMIDI instruments as timbres of the
// FM chip (assets/genmidi/genmidi.inc, 3-clause BSD, see assets/genmidi/LICENSE).
#include <array>
#include <cstdint>

#include "sound/mdi_file.h"

inline constexpr int BANK_FIRST_DRUM_KEY = 35;
inline constexpr int BANK_LAST_DRUM_KEY = 81;

struct BankInstrument {
    std::int8_t fixed_note;   // -1: the instrument plays the key it gets; else this key whatever is played
    std::int8_t note_offset;  // semitones added to the played key
    std::array<std::uint8_t, MDI_TIMBRE_BYTES> timbre;  // the timbre event's values: modulator 0..12,
                                                        // carrier 13..25, wave selects 26 and 27
};

// The instrument of General MIDI program 0..127.
const BankInstrument& bank_program(int program);
// The instrument of percussion key 0..127 on MIDI channel 10.
const BankInstrument& bank_drum(int key);
// The key 35..81 of the drum that plays percussion key 0..127: the key itself where the bank has an
// instrument for it, else the bank's nearest drum of its kind (a stick for sticks, a tom for a surdo).
int bank_drum_key(int key);
