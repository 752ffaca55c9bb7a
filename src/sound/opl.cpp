// OPL2 driver: voices, timbres, volume and pitch over the FM chip's registers.
#include "sound/opl.h"

#include <algorithm>
#include <span>

#include "platform/devices/fm_chip.h"
#include "platform/devices/timer.h"

namespace {

// Keeps a shadow copy of the FM chip's settings in the static `opl` and turns voice, timbre,
// volume and pitch requests into register writes. The chip's registers cannot be read back, so a
// change goes into the shadow first and helpers rebuild whole register bytes from it. Timbres pass
// through opl_set_operator and opl_write_operator, volumes through opl_write_level and pitches
// through opl_write_frequency, and they end in opl_write, which checks the port and adds the
// delays. opl_init comes first: before it the stored port is 0 and opl_write drops what it is
// given. The percussive flag picks a voice's slots, so it must be set before timbres are loaded.
constexpr int SLOTS = 18;
constexpr int FREQUENCY_VOICES = 9;  // the voices with frequency registers of their own
constexpr int VOICES = 11;
constexpr int OPERATOR_VALUES = 13;  // the values an operator load copies; the wave select comes apart
// Bit 5 of a B0h register; opl_write_frequency adds it to the block and the high F-number bits,
// which stay below 20h.
constexpr std::uint8_t KEY_ON = 0x20;
constexpr std::uint16_t NO_BEND = 8192;
constexpr std::uint16_t MAX_BEND = 0x3FFF;
constexpr std::uint16_t MAX_VOLUME = 127;
constexpr std::int16_t MAX_PITCH = 1535;  // 96 semitones of 16 steps

// Indices into OplOperator::values.
enum OperatorValue : std::uint8_t {
    KEY_SCALE_LEVEL,
    MULTIPLE,
    FEEDBACK,
    ATTACK,
    SUSTAIN_LEVEL,
    SUSTAINING,
    DECAY,
    RELEASE,
    OUTPUT_LEVEL,
    AMPLITUDE_MODULATION,
    VIBRATO,
    ENVELOPE_SCALING,
    FREQUENCY_MODULATION,
};

// Register offset of each slot within a group such as 20h or 40h. The chip leaves gaps at 06h,
// 07h, 0Eh and 0Fh, so slot 6 is at 08h and a plain addition of the slot number would miss.
constexpr std::array<std::uint8_t, SLOTS> SLOT_OFFSET{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x08, 0x09, 0x0A,
                                                      0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
// Slots run in threes, modulators then carriers, so a channel's carrier lies three slots after its
// modulator.
constexpr std::array<bool, SLOTS> SLOT_IS_CARRIER{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
constexpr std::array<std::uint8_t, SLOTS> SLOT_CHANNEL{0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
// The voice whose volume governs a slot in percussive mode. It differs from SLOT_CHANNEL at two
// slots: 13 belongs to the hi-hat (10) instead of voice 7, and 17 to the cymbal (9) instead of
// voice 8.
constexpr std::array<std::uint8_t, SLOTS> SLOT_VOICE_PERCUSSIVE{0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 10, 8, 6, 7, 9};

using SlotPair = std::array<std::uint8_t, 2>;
// Modulator first, carrier second; opl_set_timbre relies on this order to hand out the two halves
// of a timbre.
constexpr std::array<SlotPair, FREQUENCY_VOICES> VOICE_SLOTS_MELODIC{{
    {0, 3},
    {1, 4},
    {2, 5},
    {6, 9},
    {7, 10},
    {8, 11},
    {12, 15},
    {13, 16},
    {14, 17},
}};
constexpr std::array<SlotPair, VOICES> VOICE_SLOTS_PERCUSSIVE{{
    {0, 3},
    {1, 4},
    {2, 5},
    {6, 9},
    {7, 10},
    {8, 11},
    {12, 15},           // bass drum
    {16, OPL_NO_SLOT},  // snare drum
    {14, OPL_NO_SLOT},  // tom-tom
    {17, OPL_NO_SLOT},  // top cymbal
    {13, OPL_NO_SLOT},  // hi-hat
}};
// Register BDh key bits of the drums, voices 6..10.
constexpr std::array<std::uint8_t, 5> DRUM_BIT{0x10, 0x08, 0x04, 0x02, 0x01};

// Octave and semitone of a note index 0..95, worked out at compile time so that a frequency write,
// possibly in interrupt context, needs no division by 12. Index 55 gives octave 4, semitone 7.
constexpr auto NOTE_OCTAVE = [] {
    std::array<std::uint8_t, 96> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(i / 12);
    }
    return table;
}();
constexpr auto NOTE_SEMITONE = [] {
    std::array<std::uint8_t, 96> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(i % 12);
    }
    return table;
}();

// An F-number that belongs one block higher than its octave's: bits 15..10 set, so the flag is the sign bit.
constexpr std::uint16_t raised(std::uint16_t f_number) { return static_cast<std::uint16_t>(0xFC00 | f_number); }
// Plain entries stay below 1024, so bit 15 tells the two kinds apart: raised(513) is stored as
// FE01h. The flag bits must be masked off before the number goes to the chip.
constexpr bool is_raised(std::uint16_t entry) { return (entry & 0x8000) != 0; }
// F-numbers for block = octave - 1, 16 steps per semitone: round(689.765 * 2^(k / 192)), halved and raised
// where that reaches 1024.
constexpr std::array<std::uint16_t, 192> FNUM_TABLE{
    690,         692,         695,         697,         700,         702,         705,         707,         710,
    713,         715,         718,         720,         723,         726,         728,         731,         733,
    736,         739,         741,         744,         747,         749,         752,         755,         758,
    760,         763,         766,         769,         771,         774,         777,         780,         783,
    785,         788,         791,         794,         797,         800,         803,         806,         809,
    811,         814,         817,         820,         823,         826,         829,         832,         835,
    838,         841,         844,         847,         850,         854,         857,         860,         863,
    866,         869,         872,         875,         879,         882,         885,         888,         891,
    895,         898,         901,         904,         908,         911,         914,         917,         921,
    924,         927,         931,         934,         937,         941,         944,         948,         951,
    955,         958,         961,         965,         968,         972,         975,         979,         983,
    986,         990,         993,         997,         1000,        1004,        1008,        1011,        1015,
    1019,        1022,        raised(513), raised(515), raised(517), raised(519), raised(520), raised(522), raised(524),
    raised(526), raised(528), raised(530), raised(532), raised(534), raised(536), raised(538), raised(540), raised(542),
    raised(544), raised(545), raised(547), raised(549), raised(551), raised(553), raised(555), raised(557), raised(559),
    raised(561), raised(564), raised(566), raised(568), raised(570), raised(572), raised(574), raised(576), raised(578),
    raised(580), raised(582), raised(584), raised(586), raised(588), raised(591), raised(593), raised(595), raised(597),
    raised(599), raised(601), raised(604), raised(606), raised(608), raised(610), raised(612), raised(615), raised(617),
    raised(619), raised(621), raised(623), raised(626), raised(628), raised(630), raised(633), raised(635), raised(637),
    raised(639), raised(642), raised(644), raised(646), raised(649), raised(651), raised(653), raised(656), raised(658),
    raised(661), raised(663), raised(665), raised(668), raised(670), raised(673), raised(675), raised(677), raised(680),
    raised(682), raised(685), raised(687),
};

using OperatorValues = std::array<std::uint8_t, OPERATOR_VALUES>;
// The tables below follow the order of OperatorValue and leave out the wave select, which
// opl_set_operator takes as a separate argument.
constexpr OperatorValues DEFAULT_MODULATOR{1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1};
constexpr OperatorValues DEFAULT_CARRIER{0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0};
constexpr OperatorValues DRUM_BD_MODULATOR{0, 0, 0, 10, 4, 0, 8, 12, 11, 0, 0, 0, 1};
constexpr OperatorValues DRUM_BD_CARRIER{0, 0, 0, 13, 4, 0, 6, 15, 0, 0, 0, 0, 1};
constexpr OperatorValues DRUM_SD{0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0};
constexpr OperatorValues DRUM_TOM{0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};
constexpr OperatorValues DRUM_CYM{0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0};
constexpr OperatorValues DRUM_HH{0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};

// The driver's whole state. It is shared between the main line and interrupt context, so the
// public functions hold the interrupt lock while they touch it.
struct OplState {
    std::uint16_t port;
    std::uint8_t percussive;
    // Bound for opl_set_timbre and opl_set_volume. It stays 0 when detection fails, so both then
    // ignore any voice.
    std::uint16_t voice_count;
    std::array<OplOperator, SLOTS> operators;
    // Note index, MIDI key - 12. In percussive mode entry 7 holds the pitch of the snare and
    // hi-hat channel, not a note played on voice 7.
    std::array<std::uint8_t, FREQUENCY_VOICES> voice_note;
    std::array<std::uint16_t, FREQUENCY_VOICES> voice_bend;
    // 0 or KEY_ON, kept apart from the pitch so that a bend rewrites B0h without starting or
    // stopping the note.
    std::array<std::uint8_t, FREQUENCY_VOICES> voice_key_on;
    std::array<std::uint8_t, FREQUENCY_VOICES> voice_b0;
    std::array<std::uint8_t, VOICES> voice_volume;
    // Bits 0..4 of register BDh, one for each drum that is keyed on.
    std::uint8_t drum_bits;
    std::uint16_t bend_range;
    // 0 or 20h, the very value written to register 01h.
    std::uint16_t wave_select_on;
    std::uint8_t am_depth;
    std::uint8_t vibrato_depth;
    std::uint8_t note_select;
};
constinit OplState opl{};

// The chip answers at the AdLib port only; anywhere else the bus reads as an empty port.
std::uint8_t read_status() { return opl.port == OPL_PORT ? pc_fm_read_status() : 0xFF; }

// Serves as a delay: each status read takes bus time, and the values are dropped.
void read_status_times(int count) {
    for (int i = 0; i < count; ++i) {
        read_status();
    }
}

// Voices 0..5 are melodic in both modes, 6..8 in melodic mode alone. A voice that fails both this
// test and drum_voice is ignored by opl_note_on and opl_note_off.
bool melodic_voice(std::uint16_t voice) { return (opl.percussive == 0 && voice < FREQUENCY_VOICES) || voice < 6; }

bool drum_voice(std::uint16_t voice) { return opl.percussive != 0 && voice >= 6 && voice < VOICES; }

// Uses the chip's timer 1 as a signature: its flags must be clear after a reset and show C0h
// (interrupt and timer 1) once it has overflowed. An empty port reads FFh, so the first test
// already fails there.
bool opl_detect() {
    // Masks both timers, then resets the flags. The two need separate writes, since the chip
    // ignores the other bits of a value with bit 7 set.
    opl_write(0x04, 0x60);
    opl_write(0x04, 0x80);
    const std::uint8_t s1 = read_status();
    // Loaded with FFh, the timer overflows after a single tick of 80 microseconds; the 200 status
    // reads below give it time for that.
    opl_write(0x02, 0xFF);
    opl_write(0x04, 0x21);
    read_status_times(200);
    const std::uint8_t s2 = read_status();
    // Stops and clears the timer again, so that detection leaves no flag raised.
    opl_write(0x04, 0x60);
    opl_write(0x04, 0x80);
    return (s1 & 0xE0) == 0x00 && (s2 & 0xE0) == 0xC0;
}

// BDh holds the two depths, the mode and the drum keys in one byte, so a change to any of them
// rewrites the lot. Percussive mode with just the bass drum keyed gives 20h | 10h = 30h.
void write_rhythm_register() {
    opl_write(0xBD,
              (opl.am_depth ? 0x80 : 0) | (opl.vibrato_depth ? 0x40 : 0) | (opl.percussive ? 0x20 : 0) | opl.drum_bits);
}

void write_note_select() { opl_write(0x08, opl.note_select ? 0x40 : 0x00); }

// Combines the slot's stored output level with its voice's volume. Registers hold attenuation (0
// is loudest), so the value is turned into loudness, scaled and turned back: output level 0 at
// volume 64 gives loudness 63, scaled to 32, and writes attenuation 31.
void opl_write_level(int slot) {
    const OplOperator& op = opl.operators[slot];
    const std::uint8_t voice = opl.percussive ? SLOT_VOICE_PERCUSSIVE[slot] : SLOT_CHANNEL[slot];
    const std::uint16_t volume = opl.voice_volume[voice];
    std::uint16_t level = 63 - (op.values[OUTPUT_LEVEL] & 0x3F);
    // A modulator in FM use keeps its own level: it shapes the timbre, it is not heard.
    if (SLOT_IS_CARRIER[slot] || op.values[FREQUENCY_MODULATION] == 0 || (opl.percussive && voice > 6)) {
        // Reached by carriers, by modulators heard directly because FM is off, and by the
        // single-slot drums, which are heard whatever their FM value says. The bass drum (voice 6)
        // has two slots and follows the melodic rule.
        level = opl_scaled_level(level, volume);
    }
    // The mask keeps the low two bits of the key scale level, which share the register with the
    // attenuation.
    opl_write(0x40 + SLOT_OFFSET[slot], ((op.values[KEY_SCALE_LEVEL] << 6) & 0xFF) | (63 - level));
}

// Sends a slot's stored values to the chip. The stored operator, the mode and the voice volume
// must be up to date before the call.
void opl_write_operator(int slot) {
    const auto& v = opl.operators[slot].values;
    const std::uint8_t offset = SLOT_OFFSET[slot];
    write_rhythm_register();
    write_note_select();
    opl_write_level(slot);
    // Feedback and connection belong to the channel, not the slot, so the modulator's values
    // decide and a carrier's are not written. The connection bit is inverted: FM on writes 0, FM
    // off writes 1.
    if (!SLOT_IS_CARRIER[slot]) {
        opl_write(0xC0 + SLOT_CHANNEL[slot], ((v[FEEDBACK] << 1) | (v[FREQUENCY_MODULATION] == 0 ? 1 : 0)) & 0xFF);
    }
    opl_write(0x60 + offset, ((v[ATTACK] << 4) | (v[DECAY] & 0x0F)) & 0xFF);
    opl_write(0x80 + offset, ((v[SUSTAIN_LEVEL] << 4) & 0xF0) | (v[RELEASE] & 0x0F));
    opl_write(0x20 + offset, (v[AMPLITUDE_MODULATION] ? 0x80 : 0) | (v[VIBRATO] ? 0x40 : 0) |
                                 (v[SUSTAINING] ? 0x20 : 0) | (v[ENVELOPE_SCALING] ? 0x10 : 0) | (v[MULTIPLE] & 0x0F));
    // With wave select off the slot gets wave 0, while its stored wave stays for a later load.
    opl_write(0xE0 + offset, opl.wave_select_on ? v[OPL_WAVE_SELECT] & 3 : 0x00);
}

// A template because the sources differ: built-in tables hold bytes, while song timbres are spans
// of 16-bit values whose low bytes are kept. Only the first 13 values are read; the wave comes in
// `wave`.
template <typename Values>
void opl_set_operator(int slot, const Values& values, std::uint16_t wave) {
    auto& stored = opl.operators[slot].values;
    for (int i = 0; i < OPERATOR_VALUES; ++i) {
        stored[i] = static_cast<std::uint8_t>(values[i]);
    }
    stored[OPL_WAVE_SELECT] = wave & 3;
    opl_write_operator(slot);
}

void opl_load_default_timbres() {
    for (int slot = 0; slot < SLOTS; ++slot) {
        opl_set_operator(slot, SLOT_IS_CARRIER[slot] ? DEFAULT_CARRIER : DEFAULT_MODULATOR, 0);
    }
    // Replaces the melodic defaults just loaded into slots 12..17, which are the slots the drums
    // use. It depends on opl.percussive already holding the new mode.
    if (opl.percussive) {
        opl_set_operator(12, DRUM_BD_MODULATOR, 0);
        opl_set_operator(15, DRUM_BD_CARRIER, 0);
        opl_set_operator(16, DRUM_SD, 0);
        opl_set_operator(14, DRUM_TOM, 0);
        opl_set_operator(17, DRUM_CYM, 0);
        opl_set_operator(13, DRUM_HH, 0);
    }
}

// Signed 16-bit arithmetic with flooring shifts throughout: a bend below the note rounds down to the next
// step, never toward the note. Kept on purpose: each bend value has one fixed pitch step, the one the converter
// weighs its bends by (opl_bend_steps).
void opl_write_frequency(std::uint16_t voice) {
    const auto i16 = [](int value) { return static_cast<std::int16_t>(value); };
    // The note's 256ths are whole sixteenths, so the rounded bend adds to them unchanged.
    std::int16_t p = i16(opl.voice_note[voice] * 16 + opl_bend_steps(opl.voice_bend[voice], opl.bend_range));
    // Keeps the table indices below in range when a bend leads past either end: p then gives
    // semitones 0..95.
    p = std::clamp<std::int16_t>(p, 0, MAX_PITCH);
    // Splits the pitch into semitone and sixteenth. MIDI key 60 has index 48, so p = 768 and s =
    // 48: table entry 690, block 3. Keyed on, that writes B2h to A0h and 2Eh to B0h.
    const int s = p >> 4;
    const std::uint16_t entry = FNUM_TABLE[NOTE_SEMITONE[s] * 16 + (p & 15)];
    // Index 55 finds raised(517) in octave 4, so its block is 3 + 1 = 4. The top octave reaches at
    // most 6 + 1 = 7, the chip's highest block.
    int block = NOTE_OCTAVE[s] - 1 + (is_raised(entry) ? 1 : 0);
    std::uint16_t f_number = entry;
    // The lowest octave would need block -1, so block 0 with half the F-number gives the same
    // pitch: index 0 plays 690 as 345. Raised entries never get here, as their block is at least
    // 0, so no flag bit is shifted down into the number.
    if (block < 0) {
        block = 0;
        f_number = static_cast<std::uint16_t>(entry >> 1);
    }
    f_number &= 0x3FF;
    opl_write(0xA0 + voice, f_number & 0xFF);
    // The sum is kept because opl_note_off has to write the same byte back without the key bit.
    opl.voice_b0[voice] = static_cast<std::uint8_t>((f_number >> 8) + block * 4 + opl.voice_key_on[voice]);
    opl_write(0xB0 + voice, opl.voice_b0[voice]);
}

// The caller checks the range: 0..8 in melodic mode, 0..10 in percussive mode.
const SlotPair& voice_slots(std::uint16_t voice) {
    return opl.percussive ? VOICE_SLOTS_PERCUSSIVE[voice] : VOICE_SLOTS_MELODIC[voice];
}

}  // namespace

// Rounds to nearest by adding half of 128. Volume 127 leaves a level 0..63 unchanged, although the
// divisor is 128: 63 * 127 + 64 = 8065, and 8065 >> 7 is 63.
std::uint16_t opl_scaled_level(std::uint16_t level, std::uint16_t volume) {
    return static_cast<std::uint16_t>((level * volume + 64) >> 7);
}

// The first shift turns the bend into 256ths of a semitone, the last one rounds to sixteenths. At
// range 12 the full upward bend gives 255 * 12 = 3060, then 3068 >> 4 = 191. One unit below centre
// gives -12 + 8 = -4, which floors to -1 step, while one unit above stays at 0.
int opl_bend_steps(std::uint16_t bend, std::uint16_t range) {
    const auto i16 = [](int value) { return static_cast<std::int16_t>(value); };
    return i16(i16(((bend - NO_BEND) >> 5) * range) + 8) >> 4;
}

void opl_write(std::uint16_t reg, std::uint16_t value) {
    if (opl.port != OPL_PORT) {
        return;
    }
    // One lock around both port writes: a timer interrupt between them would redirect the data byte.
    InterruptsDisabled guard;
    pc_fm_write_address(static_cast<std::uint8_t>(reg));
    // The chip needs a short pause after the address and a longer one after the data before the
    // next access; status reads fill both.
    read_status_times(6);
    pc_fm_write_data(static_cast<std::uint8_t>(value));
    read_status_times(35);
}

std::uint16_t opl_init(std::uint16_t port) {
    InterruptsDisabled guard;
    // Clears what an earlier initialisation left, voice count included. The port must be set next,
    // because detection itself goes through opl_write.
    opl = OplState{};
    opl.port = port;
    if (!opl_detect()) {
        return 0;
    }
    // Silences the chip and gives its registers a known start, matching the zeroed shadow.
    for (std::uint16_t reg = 0x01; reg <= 0xF5; ++reg) {
        opl_write(reg, 0x00);
    }
    opl_write(0x04, 0x06);
    for (int voice = 0; voice < FREQUENCY_VOICES; ++voice) {
        // Needed after the zero fill: a stored bend of 0 would mean fully down, not unbent.
        opl.voice_bend[voice] = NO_BEND;
        opl.voice_key_on[voice] = 0;
        opl.voice_note[voice] = 0;
    }
    // Must come before opl_set_percussive, which loads timbres and computes their levels from
    // these volumes; at volume 0 the scaled slots would be written silent.
    opl.voice_volume.fill(MAX_VOLUME);
    opl_set_percussive(0);
    opl_set_global_params(0, 0, 0);
    opl_set_bend_range(1);
    opl_set_wave_select(1);
    return 1;
}

void opl_set_percussive(std::uint16_t on) {
    InterruptsDisabled guard;
    if (on != 0) {
        // The tom-tom, and seven semitones above it the channel the snare and hi-hat sound on.
        opl.voice_note[8] = 24;
        opl.voice_bend[8] = NO_BEND;
        opl_write_frequency(8);
        opl.voice_note[7] = 31;
        opl.voice_bend[7] = NO_BEND;
        opl_write_frequency(7);
    }
    // Mode, voice count and drum bits change before the timbres load: each operator load rewrites
    // BDh from them and picks its volume by mode.
    opl.percussive = on != 0 ? 1 : 0;
    opl.voice_count = on != 0 ? VOICES : FREQUENCY_VOICES;
    opl.drum_bits = 0;
    opl_load_default_timbres();
    write_rhythm_register();
}

void opl_set_timbre(std::uint16_t voice, const OplTimbre& timbre) {
    InterruptsDisabled guard;
    if (voice >= opl.voice_count) {
        return;
    }
    // Valid only after the check above, since voice_slots does not test its index.
    const SlotPair& slots = voice_slots(voice);
    // A single-slot drum takes the modulator's values.
    opl_set_operator(slots[0], std::span(timbre.values).subspan(0, OPERATOR_VALUES), timbre.values[26]);
    if (slots[1] != OPL_NO_SLOT) {
        opl_set_operator(slots[1], std::span(timbre.values).subspan(OPERATOR_VALUES, OPERATOR_VALUES),
                         timbre.values[27]);
    }
}

void opl_set_volume(std::uint16_t voice, std::uint16_t volume) {
    InterruptsDisabled guard;
    if (voice >= opl.voice_count) {
        return;
    }
    // Stored before the level writes, which read it back, and kept for later timbre loads on this
    // voice.
    opl.voice_volume[voice] = static_cast<std::uint8_t>(std::min(volume, MAX_VOLUME));
    const SlotPair& slots = voice_slots(voice);
    // Both slots are rewritten; opl_write_level itself decides whether the modulator follows the
    // volume.
    opl_write_level(slots[0]);
    if (slots[1] != OPL_NO_SLOT) {
        opl_write_level(slots[1]);
    }
}

void opl_set_pitch_bend(std::uint16_t voice, std::uint16_t bend) {
    InterruptsDisabled guard;
    // In percussive mode the bass drum bends too.
    if ((opl.percussive == 0 && voice < FREQUENCY_VOICES) || voice <= 6) {
        // The bend outlives the note: later notes on this voice start with it until another bend
        // is set.
        opl.voice_bend[voice] = std::min(bend, MAX_BEND);
        opl_write_frequency(voice);
    }
}

void opl_set_bend_range(std::uint16_t semitones) {
    InterruptsDisabled guard;
    opl.bend_range = std::clamp<std::uint16_t>(semitones, 1, 12);
}

void opl_set_global_params(std::uint16_t am_depth, std::uint16_t vibrato_depth, std::uint16_t note_select) {
    InterruptsDisabled guard;
    opl.am_depth = am_depth != 0;
    opl.vibrato_depth = vibrato_depth != 0;
    opl.note_select = note_select != 0;
    write_rhythm_register();
    write_note_select();
}

void opl_set_wave_select(std::uint16_t on) {
    InterruptsDisabled guard;
    opl.wave_select_on = on != 0 ? 0x20 : 0;
    // Sets the slots to wave 0 on the chip but leaves the stored waves alone; opl_write_operator
    // sends them again when it next runs with wave select on.
    for (int slot = 0; slot < SLOTS; ++slot) {
        opl_write(0xE0 + SLOT_OFFSET[slot], 0x00);
    }
    opl_write(0x01, opl.wave_select_on);
}

void opl_note_on(std::uint16_t voice, std::uint16_t note) {
    InterruptsDisabled guard;
    // The driver's note index 0 is MIDI key 12.
    const std::uint8_t n = static_cast<std::uint8_t>(std::max(static_cast<std::int16_t>(note - 12), std::int16_t{0}));
    if (melodic_voice(voice)) {
        // No key-off first: a note on a voice still keyed on only changes its frequency.
        opl.voice_note[voice] = n;
        opl.voice_key_on[voice] = KEY_ON;
        opl_write_frequency(voice);
    } else if (drum_voice(voice)) {
        // The bass drum takes its pitch from channel 6. Frequencies are written before the drum
        // bit, so the strike starts at the new pitch.
        if (voice == 6) {
            opl.voice_note[6] = n;
            opl_write_frequency(6);
        } else if (voice == 8 && n != opl.voice_note[8]) {
            // The tom-tom's note also moves channel 7, seven semitones higher, and with it the
            // snare and hi-hat; the cymbal shares channel 8 itself. Notes sent to voices 7, 9 and
            // 10 change no pitch.
            opl.voice_note[8] = n;
            opl.voice_note[7] = static_cast<std::uint8_t>(n + 7);
            opl_write_frequency(8);
            opl_write_frequency(7);
        }
        // The chip strikes a drum when its bit goes from 0 to 1, so a repeated strike needs
        // opl_note_off in between.
        opl.drum_bits |= DRUM_BIT[voice - 6];
        write_rhythm_register();
    }
}

void opl_note_off(std::uint16_t voice) {
    InterruptsDisabled guard;
    if (melodic_voice(voice)) {
        // Cleared as well as the bit in B0h, or the next bend would key the note on again.
        opl.voice_key_on[voice] = 0;
        // Drops the key bit alone. Block and F-number stay, so the release fades at the note's own
        // pitch.
        opl.voice_b0[voice] &= 0xDF;
        opl_write(0xB0 + voice, opl.voice_b0[voice]);
    } else if (drum_voice(voice)) {
        opl.drum_bits &= static_cast<std::uint8_t>(~DRUM_BIT[voice - 6]);
        write_rhythm_register();
    }
}

// Copies the four fields under one lock, so an interrupt cannot change the voice halfway. The
// index is not checked and must be 0..8.
OplVoiceState opl_voice_state(std::uint16_t voice) {
    InterruptsDisabled guard;
    return {opl.voice_note[voice], opl.voice_bend[voice], opl.voice_key_on[voice], opl.voice_b0[voice]};
}

std::uint8_t opl_voice_volume(std::uint16_t voice) {
    InterruptsDisabled guard;
    return opl.voice_volume[voice];
}

std::uint16_t opl_bend_range() {
    InterruptsDisabled guard;
    return opl.bend_range;
}

std::uint16_t opl_voice_count() {
    InterruptsDisabled guard;
    return opl.voice_count;
}

OplOperator opl_slot_operator(std::uint16_t slot) {
    InterruptsDisabled guard;
    return opl.operators[slot];
}
