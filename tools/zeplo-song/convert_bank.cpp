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
// octave or two away from their key; 112..127, percussion and effects, keep the bank's pitch but where it is
// an octave or more away.
constexpr std::array<std::int8_t, 128> TUNING = {
    0,   0,   0,   0,   0,   12,  0,   0,    // 0..7
    -12, -36, -24, -24, 0,   -19, 0,   -12,  // 8..15
    0,   0,   0,   0,   0,   0,   -12, 0,    // 16..23
    0,   0,   0,   -12, 0,   0,   0,   -12,  // 24..31
    0,   0,   0,   0,   0,   0,   0,   0,    // 32..39
    0,   0,   0,   0,   -12, 0,   -12, 0,    // 40..47
    -12, 0,   -12, 0,   0,   0,   0,   12,   // 48..55
    0,   0,   0,   0,   0,   0,   0,   0,    // 56..63
    0,   0,   0,   0,   0,   0,   0,   0,    // 64..71
    0,   0,   0,   0,   12,  0,   -12, 0,    // 72..79
    0,   0,   0,   0,   12,  12,  12,  0,    // 80..87
    0,   0,   12,  0,   0,   0,   0,   0,    // 88..95
    -19, 0,   0,   0,   0,   12,  12,  0,    // 96..103
    0,   12,  -36, 12,  12,  0,   0,   0,    // 104..111
    -34, -12, 12,  0,   0,   0,   0,   0,    // 112..119
    0,   0,   0,   0,   0,   0,   0,   0,    // 120..127
};

// Timbre values changed so that a program's pitch reads alike on both cores: a wave that the cores render
// apart (the quarter sine an octave apart, pad 3's modulating absolute sine) becomes the half sine; a carrier
// at seven times the key, which no whole number of semitones brings to A4 (31 cents flat), goes to eight times;
// a carrier at five or six times, whose partials sat around the 12th harmonic with nothing at the key, at once.
struct TimbreChange {
    int program;
    std::size_t value;  // index in the timbre values
    std::uint8_t to;
};
constexpr std::size_t CARRIER_MULTIPLE = 14;
constexpr std::size_t MODULATOR_WAVE = 26;
constexpr std::size_t CARRIER_WAVE = 27;
constexpr std::array<TimbreChange, 7> TIMBRE_CHANGES = {{
    {6, CARRIER_WAVE, 1},        // harpsichord
    {9, CARRIER_MULTIPLE, 8},    // glockenspiel
    {22, MODULATOR_WAVE, 1},     // harmonica
    {76, CARRIER_MULTIPLE, 1},   // bottle blow
    {84, CARRIER_MULTIPLE, 1},   // lead 5
    {90, MODULATOR_WAVE, 1},     // pad 3
    {106, CARRIER_MULTIPLE, 8},  // shamisen
}};

constexpr auto BANK = [] {
    auto bank = GENMIDI;
    for (std::size_t p = 0; p < TUNING.size(); ++p) {
        bank[p].note_offset = static_cast<std::int8_t>(bank[p].note_offset + TUNING[p]);
    }
    for (const TimbreChange& change : TIMBRE_CHANGES) {
        bank[static_cast<std::size_t>(change.program)].timbre[change.value] = change.to;
    }
    return bank;
}();

constexpr int FIRST_NAMED_KEY = 27;  // General MIDI names 35..81; the extended kits add 27..34 and 82..87
constexpr int LAST_NAMED_KEY = 87;
constexpr int UNNAMED_LOW_KEY = 37;   // below 27 the kits put snare rolls, snaps and clicks: the side stick
constexpr int UNNAMED_HIGH_KEY = 75;  // above 87, a short click: the claves

// A key that the bank leaves empty ("Null Instrument", silent) or that lies outside 35..81, played by the
// bank's nearest drum of its kind, moved by some semitones where it stands in for a higher or lower drum.
// The open cuica too: on the tom-tom's single slot the bank's, at any pitch, sounds 6 to 12 dB below the kit.
struct StandIn {
    int key;
    int plays;
    int semitones;
};

constexpr std::array<StandIn, 28> STAND_INS = {{
    {27, 75, 5},   // high Q: claves
    {28, 39, 0},   // slap: hand clap
    {29, 73, 0},   // scratch push: short guiro
    {30, 74, 0},   // scratch pull: long guiro
    {31, 37, 0},   // sticks: side stick
    {32, 75, 0},   // square click: claves
    {33, 76, 0},   // metronome click: high wood block
    {34, 53, 0},   // metronome bell: ride bell
    {55, 57, 5},   // splash cymbal: crash cymbal 2
    {56, 53, -4},  // cowbell: ride bell
    {58, 70, 0},   // vibraslap: maracas
    {60, 50, 7},   // high bongo: high tom
    {61, 50, 3},   // low bongo
    {62, 48, 5},   // mute high conga: high-mid tom
    {63, 48, 3},   // open high conga
    {64, 47, 0},   // low conga: low-mid tom
    {65, 50, 10},  // high timbale: high tom
    {66, 48, 8},   // low timbale: high-mid tom
    {67, 53, 3},   // high agogo: ride bell
    {68, 53, -2},  // low agogo
    {69, 70, 0},   // cabasa: maracas
    {79, 78, -5},  // open cuica: mute cuica, lower
    {82, 70, 0},   // shaker: maracas
    {83, 54, 0},   // jingle bell: tambourine
    {84, 81, 0},   // bell tree: open triangle
    {85, 75, 0},   // castanets: claves
    {86, 43, 0},   // mute surdo: high floor tom
    {87, 41, 0},   // open surdo: low floor tom
}};

// The bank's cymbal timbres select the quarter-sine wave for their carrier, which the chip's top cymbal, whose
// phase is made of noise bits, turns into a constant: silent. The sine makes them ring on every core.
constexpr std::array<int, 5> CYMBALS = {49, 51, 52, 57, 59};

// The bank's whistles, claves, wood blocks and cuicas have the fixed note 4, below 30 Hz, where only the
// modulator's partials are heard; the tom-tom's single slot plays their carrier alone, an inaudible rumble.
// They play at their instrument's own pitch instead: whistles about 2 kHz, claves 2.5, wood blocks 1.2 and
// 0.8, the mute cuica 0.7.
struct FixedNote {
    int key;
    int note;
};
constexpr std::array<FixedNote, 6> HIGHER_DRUMS = {{
    {71, 83},
    {72, 57},
    {75, 68},
    {76, 74},
    {77, 67},
    {78, 65},
}};

// The bank's percussion with those corrections.
constexpr auto BANK_DRUMS = [] {
    std::array<BankInstrument, BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> drums{};
    for (int key = BANK_FIRST_DRUM_KEY; key <= BANK_LAST_DRUM_KEY; ++key) {
        BankInstrument drum = GENMIDI[static_cast<std::size_t>(128 + key - BANK_FIRST_DRUM_KEY)];
        if (std::find(CYMBALS.begin(), CYMBALS.end(), key) != CYMBALS.end()) {
            drum.timbre[CARRIER_WAVE] = 0;
        }
        for (const FixedNote& higher : HIGHER_DRUMS) {
            if (higher.key == key) {
                drum.fixed_note = static_cast<std::int8_t>(higher.note);
            }
        }
        drums[static_cast<std::size_t>(key - BANK_FIRST_DRUM_KEY)] = drum;
    }
    return drums;
}();

constexpr int drum_key_of(int key) {
    if (key < FIRST_NAMED_KEY) {
        return UNNAMED_LOW_KEY;
    }
    if (key > LAST_NAMED_KEY) {
        return UNNAMED_HIGH_KEY;
    }
    for (const StandIn& stand_in : STAND_INS) {
        if (stand_in.key == key) {
            return stand_in.plays;
        }
    }
    return key;
}

constexpr std::array<int, 128> DRUM_KEY = [] {
    std::array<int, 128> keys{};
    for (int key = 0; key < 128; ++key) {
        keys[static_cast<std::size_t>(key)] = drum_key_of(key);
    }
    return keys;
}();

constexpr std::array<BankInstrument, 128> DRUMS = [] {
    std::array<BankInstrument, 128> drums{};
    for (int key = 0; key < 128; ++key) {
        BankInstrument drum =
            BANK_DRUMS[static_cast<std::size_t>(DRUM_KEY[static_cast<std::size_t>(key)] - BANK_FIRST_DRUM_KEY)];
        for (const StandIn& stand_in : STAND_INS) {
            if (stand_in.key == key) {
                drum.fixed_note = static_cast<std::int8_t>(drum.fixed_note + stand_in.semitones);
            }
        }
        drums[static_cast<std::size_t>(key)] = drum;
    }
    return drums;
}();

}  // namespace

const BankInstrument& bank_program(int program) { return BANK[static_cast<std::size_t>(program & 0x7F)]; }

const BankInstrument& bank_drum(int key) { return DRUMS[static_cast<std::size_t>(key & 0x7F)]; }

int bank_drum_key(int key) { return DRUM_KEY[static_cast<std::size_t>(key & 0x7F)]; }
