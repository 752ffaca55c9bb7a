#include "convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert_bank.h"
#include "convert_bound.h"
#include "convert_groups.h"
#include "convert_level.h"
#include "convert_mdi.h"
#include "smf_reader.h"
#include "sound/opl.h"

namespace {

constexpr int CHANNELS = 16;
constexpr int PERCUSSION_CHANNEL = 9;  // General MIDI's channel 10
constexpr int VOICES = 11;
constexpr int MELODIC_VOICES = 9;
constexpr int MELODIC_VOICES_WITH_DRUMS = 6;
constexpr std::uint32_t DEFAULT_TEMPO = 500000;  // microseconds per quarter note, MIDI's 120 beats a minute
constexpr int DEFAULT_BEND_RANGE = 2;            // semitones, General MIDI's
constexpr std::uint32_t MAX_DIVISION = 240;      // finer ticks only make the timer interrupt more often
// Bends closer than this blur into one when a song must shrink.
constexpr double THIN_BENDS_US = 10'000;
// A tick a song may be given when it must shrink: events move by at most half of it, too little to hear, and
// most delta times then take one byte.
constexpr std::uint32_t COARSE_TICK_US = 5'000;
// The level songs play at (dBFS RMS over a pass) and the loudest a peak may reach with either emulator core
// (room left for the speaker's beeps).
constexpr double TARGET_RMS_DB = -20;
constexpr double PEAK_CEILING_DB = -2;
// At most this many times a measured song is converted again at a new gain and measured again, to reach that
// level (and once more if it came out too loud).
constexpr int LEVEL_PASSES = 3;
// What a timbre reload weighs against the other reasons to choose a voice: by default it only breaks ties
// among free voices; heavier, of the busy voices one with the instrument is cut short first; heaviest, an
// older note of the instrument is cut short rather than a timbre event written.
constexpr std::array<int, 3> RELOAD_COSTS = {1, 3, 5};
// A drum sounds for at least this long, whatever its note off: a hit that ends where it begins, or a few
// milliseconds later, would stop before the chip's envelope has risen.
constexpr double DRUM_MIN_US = 50'000;
// The bank was tuned for a driver whose notes sound an octave above this one's.
constexpr int BANK_OCTAVE = 12;

// The rhythm voices of the driver's percussive mode.
constexpr std::uint8_t BD = 6;   // bass drum
constexpr std::uint8_t SD = 7;   // snare drum
constexpr std::uint8_t TT = 8;   // tom-tom
constexpr std::uint8_t CY = 9;   // top cymbal
constexpr std::uint8_t HH = 10;  // hi-hat

// The rhythm voice nearest in sound to each percussion key 35..81.
constexpr std::array<std::uint8_t, BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> DRUM_VOICE = {
    BD, BD,                      // 35 acoustic bass drum, 36 bass drum
    SD, SD, SD, SD,              // 37 side stick, 38 snare, 39 hand clap, 40 electric snare
    TT, HH, TT, HH, TT, HH,      // 41 low floor tom, 42 closed hi-hat, 43 high floor tom, 44 pedal hi-hat,
                                 // 45 low tom, 46 open hi-hat
    TT, TT, CY, TT, CY, CY,      // 47 low-mid tom, 48 high-mid tom, 49 crash, 50 high tom, 51 ride, 52 chinese
    CY, HH, CY, TT, CY, SD, CY,  // 53 ride bell, 54 tambourine, 55 splash, 56 cowbell, 57 crash 2,
                                 // 58 vibraslap, 59 ride 2
    TT, TT, TT, TT, TT,          // 60 high bongo, 61 low bongo, 62 mute high conga, 63 open high conga, 64 low conga
    TT, TT, TT, TT,              // 65 high timbale, 66 low timbale, 67 high agogo, 68 low agogo
    HH, HH,                      // 69 cabasa, 70 maracas
    TT, TT, HH, HH, TT,          // 71 short whistle, 72 long whistle, 73 short guiro, 74 long guiro, 75 claves
    TT, TT, TT, TT,              // 76 high wood block, 77 low wood block, 78 mute cuica, 79 open cuica
    CY, CY,                      // 80 mute triangle, 81 open triangle
};

struct Channel {
    std::uint8_t program = 0;
    std::uint8_t volume = 100;      // controller 7
    std::uint8_t expression = 127;  // controller 11
    std::uint16_t bend = 8192;
    // The registered parameter that data entry changes.
    std::uint8_t rpn_msb = 127;
    std::uint8_t rpn_lsb = 127;
    int bend_range = DEFAULT_BEND_RANGE;
    bool pedal = false;  // controller 64
};

struct Voice {
    bool sounding = false;
    bool held = false;  // released by its key, kept sounding by the sustain pedal
    std::uint8_t channel = 0;
    std::uint8_t key = 0;       // the key as the MIDI file plays it
    std::uint8_t played = 0;    // the key the chip is given
    std::uint8_t velocity = 0;  // the note's own velocity, before the channel's volume is folded in
    std::uint32_t since = 0;    // order of its last note on or off: the least recent free voice is taken first
    std::uint32_t ends = 0;     // the tick of the MIDI file where its note will end
    bool timbre_known = false;  // a pass of the song starts with every timbre unknown
    std::array<std::uint8_t, MDI_TIMBRE_BYTES> timbre{};  // the timbre loaded, once known
    int timbre_id = -1;                                   // its index among the song's timbres; -1 none
    int bend = -1;                                        // bend last sent; -1 unknown
    int volume = -1;                                      // volume last sent (velocity or pressure); -1 unknown
    std::uint32_t drum_end = 0;                           // a drum's earliest note off (output ticks)
    std::uint32_t pending_off = 0;  // a drum's note off that came early and waits for drum_end; 0 for none
};

constexpr int KEPT_ALL = 64;  // a part's notes kept, in 64ths

// How hard a conversion works to fit the player's size: each step saves bytes at some cost to the sound.
struct FitPlan {
    bool rhythm = true;           // General MIDI percussion on the rhythm voices, else on melodic voices
    bool compact_drums = false;   // each kind of drum (each rhythm voice) keeps the timbre of its key struck most
    bool thin_bends = false;      // bends at least THIN_BENDS_US apart, the end of each sweep kept
    bool coarse_ticks = false;    // ticks as long as COARSE_TICK_US at the slowest tempo, where the song's are finer
    bool family_timbres = false;  // each family of eight General MIDI programs plays its first one's instrument
    int reload_cost = RELOAD_COSTS[0];
    bool fixed_groups = false;  // each channel keeps voices of its own
    // Of a part's notes that would reload a timbre (the melody's and the bass's aside), one in this many is kept
    // and the others left out, each sparing a timbre event; 0 keeps them all.
    int reloads_kept_one_in = 0;
    // Per part, the 64ths of its notes kept, evenly spread: 64 all of them, 0 the part left out.
    std::array<int, CHANNELS> kept = all_kept();
    // The parts, the most needed first (the melody, the bass, then the busiest): with fixed groups they get
    // voices in this order.
    std::vector<int> priority;
    std::size_t leading = 0;                 // how many of those come first as the melody and the bass (0 to 2)
    std::array<int, CHANNELS> part_notes{};  // each part's note ons
    double gain_db = 0;                      // added to every note's loudness

    static std::array<int, CHANNELS> all_kept() {
        std::array<int, CHANNELS> all{};
        all.fill(KEPT_ALL);
        return all;
    }
};

bool is_note_off(const SmfEvent& event) {
    return (event.status >> 4) == 0x8 || ((event.status >> 4) == 0x9 && event.data2 == 0);
}

// The tempo a set-tempo meta event sets, microseconds per quarter note; nothing for any other event.
std::optional<std::uint32_t> tempo_of(const SmfEvent& event) {
    if (event.status != 0xFF || event.data1 != 0x51 || event.meta.size() != 3) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>((event.meta[0] << 16) | (event.meta[1] << 8) | event.meta[2]);
}

// The note's loudness: velocity, channel volume and expression are each a gain of (x / 127) squared, as General
// MIDI has it, so 40 log10 of their product is the attenuation in decibels. The driver scales an operator's
// 63 steps of 0.75 dB by volume / 127, so that attenuation becomes a volume on the same span.
// `gain_db` moves the whole song, so that it plays at the level the game's songs share.
int fold_volume(int velocity, const Channel& channel, double gain_db) {
    constexpr double CHIP_SPAN_DB = 63 * 0.75;
    const double gain = velocity / 127.0 * (channel.volume / 127.0) * (channel.expression / 127.0);
    if (gain <= 0) {
        return 1;
    }
    const double volume = 127.0 * (1.0 + (40.0 * std::log10(gain) + gain_db) / CHIP_SPAN_DB);
    return std::clamp(static_cast<int>(std::lround(volume)), 1, 127);  // 0 would be taken as a note off
}

// A timbre for a rhythm voice: the bass drum has two operators; the single-slot drums take operator 1, so they
// get the instrument's carrier, the operator that is heard.
std::array<std::uint8_t, MDI_TIMBRE_BYTES> drum_timbre(const BankInstrument& instrument, int voice) {
    auto timbre = instrument.timbre;
    if (voice != BD) {
        std::copy(timbre.begin() + 13, timbre.begin() + 26, timbre.begin());
        timbre[26] = timbre[27];
    }
    return timbre;
}

// An event of the song's tracks in the order the converter takes them.
struct Timed {
    std::uint32_t tick;
    int kind;  // note offs go first at a time, so their voices are free for the notes that follow (except the
               // end of a note that began at that very time)
    std::size_t track;
    std::size_t index;
    const SmfEvent* event;
    bool skipped = false;
};

// The song with its tracks' events merged into one line, once for all the conversions that fitting tries.
struct MergedSong {
    const SmfSong& song;
    std::vector<Timed> events;
};

MergedSong merge_tracks(const SmfSong& song) {
    MergedSong merged{song, {}};
    std::vector<Timed>& line = merged.events;
    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        const auto& events = song.tracks[t].events;
        std::array<std::int64_t, CHANNELS * 128> began{};  // per channel and key, 1 + the last note on's time
        for (std::size_t i = 0; i < events.size(); ++i) {
            const SmfEvent& event = events[i];
            int kind = 1;
            if ((event.status >> 4) == 0x8 || (event.status >> 4) == 0x9) {
                auto& note = began[static_cast<std::size_t>((event.status & 0x0F) * 128 + event.data1)];
                if (!is_note_off(event)) {
                    note = std::int64_t{event.tick} + 1;
                } else if (note != std::int64_t{event.tick} + 1) {
                    kind = 0;
                }
            }
            line.push_back({event.tick, kind, t, i, &event});
        }
    }
    std::sort(line.begin(), line.end(), [](const Timed& one, const Timed& other) {
        if (one.tick != other.tick) {
            return one.tick < other.tick;
        }
        if (one.kind != other.kind) {
            return one.kind < other.kind;
        }
        if (one.track != other.track) {
            return one.track < other.track;
        }
        return one.index < other.index;
    });
    return merged;
}

class Converter {
public:
    // A compact song gives each rhythm voice one timbre, that of the key struck most on it, where a faithful one
    // loads each key's own.
    Converter(const MergedSong& merged, ConvertResult& result, const FitPlan& plan)
        : song_(merged.song), result_(result), plan_(plan), events_(merged.events) {}

    void run() {
        survey();
        result_.bound_melodic = bound(false);
        result_.bound_rhythm = has_drums_ ? bound(true) : result_.bound_melodic;
        result_.bound_size = convert_size_bound(static_cast<int>(note_ends_.size()));
        if (plan_.thin_bends) {
            thin_bends();
        }
        if (plan_.fixed_groups) {
            assign_groups();
        }
        list_timbre_uses();
        choose_division();
        // The mode first: switching it reloads the driver's default timbres.
        const std::array<std::uint8_t, 1> mode{static_cast<std::uint8_t>(percussive_ ? 1 : 0)};
        const std::array<std::uint8_t, 1> range{static_cast<std::uint8_t>(bend_range_)};
        messages_.push_back(convert_adlib_message(0, MDI_ADLIB_RHYTHM, mode));
        messages_.push_back(convert_tempo_message(0, tempo_));
        messages_.push_back(convert_adlib_message(0, MDI_ADLIB_BEND_RANGE, range));
        messages_.push_back(convert_empty_message(1));
        std::uint32_t end = 0;
        for (const SmfTrack& track : song_.tracks) {
            end = std::max(end, track.end_tick);
        }
        end_tick_ = std::max<std::uint32_t>(out_tick(end) - 1, 1);
        for (const Timed& timed : events_) {
            if (!timed.skipped) {
                const std::uint32_t tick = out_tick(timed.tick);
                end_drums(tick);
                write_event(tick, *timed.event);
            }
        }
        end_drums(end_tick_);
        for (int v = 0; v < VOICES; ++v) {
            if (voices_[v].sounding) {
                note_off(end_tick_, v);
            }
        }
        for (int c = 0; c < CHANNELS; ++c) {
            if (part_notes_[c] > 0 && part_dropped_[c] == part_notes_[c]) {
                result_.left_out.push_back({c, part_program_[c], part_notes_[c]});
            }
        }
        result_.mdi = convert_write_mdi(static_cast<std::uint16_t>(division_), messages_, end_tick_);
        result_.seconds = seconds_until(end);
        result_.percussive = percussive_;
    }

private:
    // What the whole song needs before its first note: the mode, the widest bend range, the slowest tempo.
    void survey() {
        std::array<Channel, CHANNELS> channels{};
        std::array<int, CHANNELS> sounding{};
        bool tempo_at_start = false;
        for (const Timed& timed : events_) {
            const SmfEvent& event = *timed.event;
            const int type = event.status >> 4;
            const int channel = event.status & 0x0F;
            if (type == 0x9 && event.data2 > 0 && channel == PERCUSSION_CHANNEL) {
                has_drums_ = true;
                percussive_ = plan_.rhythm;
                ++strikes_[bank_drum_key(event.data1) - BANK_FIRST_DRUM_KEY];
            }
            if (type == 0xC) {
                channels[channel].program = event.data1;
            }
            if (type == 0x9 && event.data2 > 0) {
                if (part_notes_[channel] == 0) {
                    part_program_[channel] = channels[channel].program;
                }
                ++part_notes_[channel];
                polyphony_[channel] = std::max(polyphony_[channel], ++sounding[channel]);
                const std::uint32_t beat = timed.tick / song_.division;
                if (beats_[channel].empty() || beats_[channel].back() != beat) {
                    beats_[channel].push_back(beat);
                }
            } else if (is_note_off(event) && sounding[channel] > 0) {
                --sounding[channel];
            }
            if (type == 0xE) {
                bends_ = true;
            }
            if (type == 0xB) {
                if (event.data1 == 101) {
                    channels[channel].rpn_msb = event.data2;
                }
                if (event.data1 == 100) {
                    channels[channel].rpn_lsb = event.data2;
                }
                if (event.data1 == 6 && channels[channel].rpn_msb == 0 && channels[channel].rpn_lsb == 0) {
                    bend_range_ = std::max(bend_range_, std::clamp<int>(event.data2, 1, 12));
                }
            }
            if (const auto tempo = tempo_of(event)) {
                max_tempo_ = std::max(max_tempo_, *tempo);
                if (timed.tick == 0 && !tempo_at_start) {
                    tempo_ = *tempo;
                    tempo_at_start = true;
                }
            }
        }
        melodic_voices_ = percussive_ ? MELODIC_VOICES_WITH_DRUMS : MELODIC_VOICES;
        // Without bends in the song every voice stays unbent, from one pass to the next.
        if (!bends_) {
            for (Voice& voice : voices_) {
                voice.bend = 8192;
            }
        }
        for (int k = BANK_FIRST_DRUM_KEY; k <= BANK_LAST_DRUM_KEY; ++k) {
            int& main_key = main_drum_key_[DRUM_VOICE[k - BANK_FIRST_DRUM_KEY]];
            if (main_key == 0 || strikes_[k - BANK_FIRST_DRUM_KEY] > strikes_[main_key - BANK_FIRST_DRUM_KEY]) {
                main_key = k;
            }
        }
    }

    // The fewest notes the song loses in one mode: at most 9 melodic notes at once, or 6 and each rhythm voice
    // one at a time. A note sounds until its key is struck again or let go (or the pedal that holds it is),
    // as the converter plays it.
    int bound(bool rhythm) {
        constexpr int MELODIC = 0;
        std::vector<SoundingNote> notes;
        std::array<std::int64_t, CHANNELS * 128> open{};  // per channel and key, 1 + the index of its note
        std::array<bool, CHANNELS> pedal{};
        std::array<bool, CHANNELS * 128> held{};
        auto release = [&](std::size_t slot, std::uint32_t tick) {
            if (open[slot] != 0) {
                notes[static_cast<std::size_t>(open[slot] - 1)].end = tick;
            }
            open[slot] = 0;
            held[slot] = false;
        };
        auto release_channel = [&](int channel, std::uint32_t tick, bool held_only) {
            for (std::size_t slot = static_cast<std::size_t>(channel) * 128; slot < (channel + 1) * 128u; ++slot) {
                if (!held_only || held[slot]) {
                    release(slot, tick);
                }
            }
        };
        std::uint32_t end = 0;
        for (const SmfTrack& track : song_.tracks) {
            end = std::max(end, track.end_tick);
        }
        for (const Timed& timed : events_) {
            const SmfEvent& event = *timed.event;
            const int type = event.status >> 4;
            const int channel = event.status & 0x0F;
            const bool drum = rhythm && channel == PERCUSSION_CHANNEL;
            const auto slot = static_cast<std::size_t>(channel * 128 + event.data1);
            if (type == 0x9 && event.data2 > 0) {
                release(slot, timed.tick);
                const int group = drum ? DRUM_VOICE[bank_drum_key(event.data1) - BANK_FIRST_DRUM_KEY] : MELODIC;
                notes.push_back({timed.tick, end, group});
                open[slot] = static_cast<std::int64_t>(notes.size());
            } else if (is_note_off(event) && open[slot] != 0 && !held[slot]) {
                if (pedal[channel] && !drum) {
                    held[slot] = true;
                } else {
                    release(slot, timed.tick);
                }
            } else if (type == 0xB && (event.data1 == 64 || event.data1 == 121)) {
                pedal[channel] = event.data1 == 64 && event.data2 >= 64;
                if (!pedal[channel]) {
                    release_channel(channel, timed.tick, true);
                }
            } else if (type == 0xB && (event.data1 == 120 || event.data1 == 123)) {
                release_channel(channel, timed.tick, false);
            }
        }
        std::array<int, VOICES> limits{};
        limits.fill(1);
        limits[MELODIC] = rhythm ? MELODIC_VOICES_WITH_DRUMS : MELODIC_VOICES;
        if (rhythm == percussive_) {
            note_ends_.clear();
            for (const SoundingNote& note : notes) {
                note_ends_.push_back(note.end);
            }
        }
        return convert_bound(notes, limits);
    }

    // Seconds from the start to `tick` (of the MIDI file) along the tempo map.
    double seconds_until(std::uint32_t tick) const {
        double elapsed_us = 0;
        std::uint32_t tempo = DEFAULT_TEMPO;
        std::uint32_t last = 0;
        for (const Timed& timed : events_) {
            if (timed.tick > tick) {
                break;
            }
            elapsed_us += static_cast<double>(timed.tick - last) * tempo / song_.division;
            last = timed.tick;
            tempo = tempo_of(*timed.event).value_or(tempo);
        }
        return (elapsed_us + static_cast<double>(tick - last) * tempo / song_.division) / 1e6;
    }

    // Of each run of a channel's bends, those that follow the last kept one within THIN_BENDS_US are left out,
    // but never the last of a run, where the pitch comes to rest.
    void thin_bends() {
        std::vector<double> event_us(events_.size());
        double now = 0;
        std::uint32_t tempo = DEFAULT_TEMPO;
        std::uint32_t last_tick = 0;
        for (std::size_t i = 0; i < events_.size(); ++i) {
            now += static_cast<double>(events_[i].tick - last_tick) * tempo / song_.division;
            last_tick = events_[i].tick;
            event_us[i] = now;
            tempo = tempo_of(*events_[i].event).value_or(tempo);
        }
        for (int c = 0; c < CHANNELS; ++c) {
            std::vector<std::size_t> bends;
            for (std::size_t i = 0; i < events_.size(); ++i) {
                if (events_[i].event->status == (0xE0 | c)) {
                    bends.push_back(i);
                }
            }
            double kept = -THIN_BENDS_US;
            for (std::size_t b = 0; b < bends.size(); ++b) {
                const double at = event_us[bends[b]];
                const bool rests = b + 1 == bends.size() || event_us[bends[b + 1]] - at >= THIN_BENDS_US;
                if (at - kept < THIN_BENDS_US && !rests) {
                    events_[bends[b]].skipped = true;
                } else {
                    kept = at;
                }
            }
        }
    }

    // Fixed groups: every part gets voices of its own, the melody and the bass first; a part's timbre events
    // are then only its program changes.
    void assign_groups() {
        std::vector<GroupPart> parts;
        for (const int c : plan_.priority) {
            if (plan_.kept[c] > 0 && !(percussive_ && c == PERCUSSION_CHANNEL)) {
                parts.push_back({c, part_notes_[c], polyphony_[c], beats_[c]});
            }
        }
        group_ = convert_groups(parts, plan_.leading, melodic_voices_);
        grouped_ = true;
    }

    // The player's timer divisor is ((tempo / 1000) x 1194) / division in 16 bits: a slow tempo needs enough ticks
    // per quarter note to fit; beyond that, coarser ticks spare interrupts and lose nothing audible.
    void choose_division() {
        const std::uint32_t midi_division = song_.division;
        division_ = midi_division > MAX_DIVISION ? midi_division / ((midi_division + MAX_DIVISION - 1) / MAX_DIVISION)
                                                 : midi_division;
        if (plan_.coarse_ticks) {
            division_ = std::min(division_, (max_tempo_ + COARSE_TICK_US - 1) / COARSE_TICK_US);
        }
        const std::uint32_t needed = (max_tempo_ / 1000) * 1194 / 65536 + 1;
        division_ = std::max(division_, needed);
    }

    // Events keep their time in the new division, one tick after the set-up at time 0. A restarted song runs its
    // time-0 events and its next ones together, so an empty event at tick 1 takes that lost delay, and the song
    // ends one tick early for the restart's own tick: each pass then lasts exactly as long as the music. The
    // last notes' ends, which fall on the song's end, are moved onto it.
    std::uint32_t out_tick(std::uint32_t tick) const {
        const std::uint64_t scaled = (std::uint64_t{tick} * division_ + song_.division / 2) / song_.division;
        const auto scaled_tick = static_cast<std::uint32_t>(scaled);
        return end_tick_ != 0 ? std::min(scaled_tick + 1, end_tick_) : scaled_tick + 1;
    }

    void emit(SongMessage message) { messages_.push_back(std::move(message)); }

    void write_event(std::uint32_t tick, const SmfEvent& event) {
        if (event.status == 0xFF) {
            if (const auto tempo = tempo_of(event)) {
                if (*tempo != tempo_) {
                    emit(convert_tempo_message(tick, *tempo));
                }
                tempo_ = *tempo;
            }
            return;
        }
        if (event.status >= 0xF0) {
            return;
        }
        const int type = event.status >> 4;
        const int channel = event.status & 0x0F;
        Channel& settings = channels_[channel];
        switch (type) {
        case 0x8: key_off(tick, channel, event.data1); break;
        case 0x9:
            if (event.data2 > 0) {
                next_end_ = note_ends_[next_note_++];
            }
            if (event.data2 == 0) {
                key_off(tick, channel, event.data1);
            } else if (dropped(channel)) {
                break;
            } else if (channel == PERCUSSION_CHANNEL && percussive_) {
                drum_on(tick, event.data1, event.data2);
            } else {
                note_on(tick, channel, event.data1, event.data2);
            }
            break;
        case 0xB: controller(tick, channel, event.data1, event.data2); break;
        case 0xC: settings.program = event.data1; break;
        case 0xE:
            settings.bend = static_cast<std::uint16_t>(event.data2 << 7 | event.data1);
            send_bends(tick, channel);
            break;
        default: break;  // key and channel pressure: the volume is the velocity folded with the controllers
        }
    }

    void controller(std::uint32_t tick, int channel, std::uint8_t number, std::uint8_t value) {
        Channel& settings = channels_[channel];
        switch (number) {
        case 6:
            if (settings.rpn_msb == 0 && settings.rpn_lsb == 0) {
                settings.bend_range = std::clamp<int>(value, 1, 12);
                send_bends(tick, channel);
            }
            break;
        case 7:
            settings.volume = value;
            send_volumes(tick, channel);
            break;
        case 11:
            settings.expression = value;
            send_volumes(tick, channel);
            break;
        case 64:
            settings.pedal = value >= 64;
            if (!settings.pedal) {
                release_held(tick, channel);
            }
            break;
        case 100: settings.rpn_lsb = value; break;
        case 101: settings.rpn_msb = value; break;
        case 120:
        case 123:
            for (int v = 0; v < VOICES; ++v) {
                if (voices_[v].sounding && voices_[v].channel == channel) {
                    note_off(tick, v);
                }
            }
            break;
        case 121:
            settings.expression = 127;
            settings.bend = 8192;
            settings.pedal = false;
            settings.rpn_msb = 127;
            settings.rpn_lsb = 127;
            release_held(tick, channel);
            send_volumes(tick, channel);
            send_bends(tick, channel);
            break;
        default: break;
        }
    }

    // The melody's and the bass's parts, which lose notes last.
    bool is_leading(int channel) const {
        const auto leading = plan_.priority.begin() + static_cast<std::ptrdiff_t>(plan_.leading);
        return std::find(plan_.priority.begin(), leading, channel) != leading;
    }

    // The rhythm voice a percussion key plays on in rhythm mode, which also names its kind of drum.
    static int drum_voice(std::uint8_t key) { return DRUM_VOICE[bank_drum_key(key) - BANK_FIRST_DRUM_KEY]; }

    bool is_drum_voice(int voice) const { return percussive_ && voice >= BD; }

    void note_off(std::uint32_t tick, int voice) {
        Voice& state = voices_[voice];
        // A note on with velocity 0 is a note off to the player, and it shares the note ons' running status.
        emit(convert_channel_message(tick, 0x90, static_cast<std::uint8_t>(voice), state.played, 0));
        state.sounding = false;
        state.held = false;
        state.pending_off = 0;
        state.since = ++order_;
    }

    // The drums whose note off waits for their shortest length, once it is reached; on a melodic voice the
    // sustain pedal holds them on from there.
    void end_drums(std::uint32_t tick) {
        for (int v = 0; v < VOICES; ++v) {
            const std::uint32_t due = voices_[v].pending_off;
            if (!voices_[v].sounding || due == 0 || due > tick) {
                continue;
            }
            if (channels_[PERCUSSION_CHANNEL].pedal && !is_drum_voice(v)) {
                voices_[v].pending_off = 0;
            } else {
                note_off(due, v);
            }
        }
    }

    void key_off(std::uint32_t tick, int channel, std::uint8_t key) {
        int found = -1;
        for (int v = 0; v < VOICES; ++v) {
            const Voice& state = voices_[v];
            if (state.sounding && !state.held && state.channel == channel && state.key == key &&
                (found < 0 || state.since < voices_[found].since)) {
                found = v;
            }
        }
        if (found < 0) {
            return;
        }
        if (channel == PERCUSSION_CHANNEL && tick < voices_[found].drum_end) {
            voices_[found].held = true;
            voices_[found].pending_off = voices_[found].drum_end;
        } else if (channels_[channel].pedal && !is_drum_voice(found)) {
            voices_[found].held = true;
        } else {
            note_off(tick, found);
        }
    }

    void release_held(std::uint32_t tick, int channel) {
        for (int v = 0; v < VOICES; ++v) {
            if (voices_[v].sounding && voices_[v].held && voices_[v].pending_off == 0 &&
                voices_[v].channel == channel) {
                note_off(tick, v);
            }
        }
    }

    // A voice for a new note: the one its key still sounds on; else a free voice, one that already has the
    // instrument first, the longest free first; else the note that would sound longest is cut short, or the
    // new note is left out where it would sound longer still: of the notes that want the voices, the one that
    // ends last goes, which loses the fewest. A timbre reload adds the plan's cost, which among sounding notes
    // counts only where the plan spares timbre events. With fixed groups only the part's own voices count.
    // -1 when the note gets none.
    int pick_voice(int channel, std::uint8_t key, const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre) const {
        int best = -1;
        bool free_voice = false;
        auto score = [&](const Voice& candidate) {
            if (candidate.sounding && candidate.channel == channel && candidate.key == key) {
                return 0;
            }
            const int reload = candidate.timbre_known && candidate.timbre == timbre ? 0 : plan_.reload_cost;
            if (!candidate.sounding) {
                return 1 + reload;
            }
            return 5 + (plan_.reload_cost > RELOAD_COSTS[0] ? reload : 0);
        };
        for (int v = 0; v < melodic_voices_; ++v) {
            if (grouped_ && (group_[channel] & (1u << v)) == 0) {
                continue;
            }
            free_voice = free_voice || !voices_[v].sounding;
            if (best < 0 || score(voices_[v]) < score(voices_[best]) ||
                (score(voices_[v]) == score(voices_[best]) && takes_first(voices_[v], voices_[best]))) {
                best = v;
            }
        }
        // A part that shares another's fixed voices cuts its notes short instead, so that both are heard.
        const bool crowded = best >= 0 && !free_voice && !grouped_ && score(voices_[best]) > 0;
        return crowded && voices_[best].ends < next_end_ ? -1 : best;
    }

    // Of two voices as good, the one to take: of notes the one that would sound longest, so that cutting it
    // short spares the most; of free voices the one whose timbre the song needs again last (a reload there
    // is the one furthest off), then the least recent.
    bool takes_first(const Voice& one, const Voice& other) const {
        if (one.sounding && other.sounding && one.ends != other.ends) {
            return one.ends > other.ends;
        }
        if (!one.sounding && !other.sounding) {
            const std::size_t one_next = next_use(one.timbre_id);
            const std::size_t other_next = next_use(other.timbre_id);
            if (one_next != other_next) {
                return one_next > other_next;
            }
        }
        return one.since < other.since;
    }

    // The program whose instrument plays a part's notes. The families from 112 on (percussive instruments,
    // sound effects) are no families in sound, and keep each program's own.
    std::uint8_t sounding_program(std::uint8_t program) const {
        constexpr std::uint8_t FAMILY = 8;
        constexpr std::uint8_t FIRST_UNLIKE = 112;
        return plan_.family_timbres && program < FIRST_UNLIKE ? static_cast<std::uint8_t>(program - program % FAMILY)
                                                              : program;
    }

    // The timbre a note on a melodic voice plays with: its program's, or its drum's; a compact song's drums
    // share one timbre per kind of drum, as on the rhythm voices, each still at its own key's pitch.
    const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& melodic_timbre(int channel, std::uint8_t program,
                                                                     std::uint8_t key) const {
        if (channel != PERCUSSION_CHANNEL) {
            return bank_program(sounding_program(program)).timbre;
        }
        return (plan_.compact_drums ? bank_drum(main_drum_key_[drum_voice(key)]) : bank_drum(key)).timbre;
    }

    // Per note on, the timbre it plays with on a melodic voice (as an index among the song's timbres), and per
    // timbre the notes that play with it, in order: how far off a timbre is needed again.
    void list_timbre_uses() {
        std::vector<std::array<std::uint8_t, MDI_TIMBRE_BYTES>> timbres;
        std::array<std::uint8_t, CHANNELS> programs{};
        for (const Timed& timed : events_) {
            const SmfEvent& event = *timed.event;
            const int channel = event.status & 0x0F;
            if ((event.status >> 4) == 0xC) {
                programs[channel] = event.data1;
            }
            if ((event.status >> 4) != 0x9 || event.data2 == 0) {
                continue;
            }
            if (channel == PERCUSSION_CHANNEL && percussive_) {
                note_timbres_.push_back(-1);
                continue;
            }
            const auto& timbre = melodic_timbre(channel, programs[channel], event.data1);
            const auto found = std::find(timbres.begin(), timbres.end(), timbre);
            const auto id = static_cast<int>(found - timbres.begin());
            if (found == timbres.end()) {
                timbres.push_back(timbre);
                timbre_uses_.emplace_back();
            }
            timbre_uses_[static_cast<std::size_t>(id)].push_back(note_timbres_.size());
            note_timbres_.push_back(id);
        }
    }

    // The next note on, in order, after the one being placed that needs the timbre; past the last for none.
    std::size_t next_use(int timbre_id) const {
        if (timbre_id < 0) {
            return note_timbres_.size();
        }
        const auto& uses = timbre_uses_[static_cast<std::size_t>(timbre_id)];
        const auto after = std::upper_bound(uses.begin(), uses.end(), next_note_ - 1);
        return after == uses.end() ? note_timbres_.size() : *after;
    }

    // Whether the plan leaves this note out; counts it as cut when it does.
    bool dropped(int channel) {
        const int kept = plan_.kept[channel];
        const int index = played_notes_[channel]++;
        const bool out = (index + 1) * kept / KEPT_ALL == index * kept / KEPT_ALL;
        if (out) {
            ++result_.dropped;
            ++part_dropped_[channel];
        }
        return out;
    }

    void note_on(std::uint32_t tick, int channel, std::uint8_t key, std::uint8_t velocity) {
        const Channel& settings = channels_[channel];
        const bool drum = channel == PERCUSSION_CHANNEL;
        const BankInstrument& instrument = drum ? bank_drum(key) : bank_program(sounding_program(settings.program));
        const auto& timbre = melodic_timbre(channel, settings.program, key);
        const int voice = pick_voice(channel, key, timbre);
        const bool reloads = voice >= 0 && !(voices_[voice].timbre_known && voices_[voice].timbre == timbre);
        if (reloads && plan_.reloads_kept_one_in > 0 && !is_leading(channel) &&
            reload_turns_[channel]++ % plan_.reloads_kept_one_in != 0) {
            ++result_.dropped;
            ++part_dropped_[channel];
            return;
        }
        if (voice < 0) {
            ++(grouped_ && group_[channel] == 0 ? result_.dropped : result_.crowded);
            ++part_dropped_[channel];
            return;
        }
        Voice& state = voices_[voice];
        if (state.sounding) {
            if ((state.channel != channel || state.key != key) && state.pending_off == 0) {
                ++result_.stolen;
            }
            note_off(tick, voice);
        }
        load_timbre(tick, voice, timbre);
        state.timbre_id = note_timbres_[next_note_ - 1];
        state.channel = static_cast<std::uint8_t>(channel);
        state.key = key;
        state.velocity = velocity;
        send_bend(tick, voice);
        const int played = instrument.fixed_note >= 0 ? instrument.fixed_note + BANK_OCTAVE
                           : drum                     ? key + BANK_OCTAVE
                                                      : key + instrument.note_offset + BANK_OCTAVE;
        start(tick, voice, std::clamp(played, 0, 127));
    }

    void load_timbre(std::uint32_t tick, int voice, const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre) {
        Voice& state = voices_[voice];
        if (state.timbre_known && state.timbre == timbre) {
            return;
        }
        emit(convert_timbre_message(tick, static_cast<std::uint8_t>(voice), timbre));
        state.timbre = timbre;
        state.timbre_known = true;
    }

    void drum_on(std::uint32_t tick, std::uint8_t key, std::uint8_t velocity) {
        const BankInstrument& instrument = bank_drum(key);
        const int voice = drum_voice(key);
        Voice& state = voices_[voice];
        if (state.sounding) {
            // A drum keyed on again does not strike again; another key's sound on it is cut short (a cut
            // in its shortest length only, once its own note off has come, is none).
            if (state.key != key && state.pending_off == 0) {
                ++result_.stolen;
            }
            note_off(tick, voice);
        }
        load_timbre(tick, voice,
                    drum_timbre(plan_.compact_drums ? bank_drum(main_drum_key_[voice]) : instrument, voice));
        state.channel = PERCUSSION_CHANNEL;
        state.key = key;
        state.velocity = velocity;
        const int played = (instrument.fixed_note >= 0 ? instrument.fixed_note : key) + BANK_OCTAVE;
        start(tick, voice, std::clamp(played, 0, 127));
    }

    void start(std::uint32_t tick, int voice, int played) {
        Voice& state = voices_[voice];
        const int volume = fold_volume(state.velocity, channels_[state.channel], plan_.gain_db);
        emit(convert_channel_message(tick, 0x90, static_cast<std::uint8_t>(voice), static_cast<std::uint8_t>(played),
                                     static_cast<std::uint8_t>(volume)));
        state.played = static_cast<std::uint8_t>(played);
        state.volume = volume;
        state.sounding = true;
        state.held = false;
        const auto drum_ticks = static_cast<std::uint32_t>(std::ceil(DRUM_MIN_US * division_ / tempo_));
        state.drum_end = state.channel == PERCUSSION_CHANNEL ? tick + drum_ticks : tick;
        state.since = ++order_;
        state.ends = next_end_;
        ++result_.notes;
    }

    // The channel's bend in the song's one bend range, for a voice that plays on it.
    void send_bend(std::uint32_t tick, int voice) {
        Voice& state = voices_[voice];
        if (is_drum_voice(voice)) {
            return;
        }
        const Channel& settings = channels_[state.channel];
        const int bend = std::clamp(8192 + (settings.bend - 8192) * settings.bend_range / bend_range_, 0, 16383);
        // A bend within the driver's sixteenth of a semitone of the one sent changes nothing it plays.
        const auto range = static_cast<std::uint16_t>(bend_range_);
        if (state.bend >= 0 && opl_bend_steps(static_cast<std::uint16_t>(bend), range) ==
                                   opl_bend_steps(static_cast<std::uint16_t>(state.bend), range)) {
            return;
        }
        emit(convert_channel_message(tick, 0xE0, static_cast<std::uint8_t>(voice),
                                     static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)));
        state.bend = bend;
    }

    void send_bends(std::uint32_t tick, int channel) {
        for (int v = 0; v < melodic_voices_; ++v) {
            if (voices_[v].sounding && voices_[v].channel == channel) {
                send_bend(tick, v);
            }
        }
    }

    // A volume or expression change reaches the notes already sounding as channel pressure, which the player
    // takes as the voice's volume.
    void send_volumes(std::uint32_t tick, int channel) {
        for (int v = 0; v < VOICES; ++v) {
            Voice& state = voices_[v];
            if (!state.sounding || state.channel != channel) {
                continue;
            }
            const int volume = fold_volume(state.velocity, channels_[channel], plan_.gain_db);
            if (same_levels(v, volume, state.volume)) {
                continue;
            }
            emit(convert_channel_message(tick, 0xD0, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(volume),
                                         0));
            state.volume = volume;
        }
    }

    // Whether two volumes give the voice's timbre the same level registers, as the driver scales them: the
    // carrier always, the modulator where it is heard (additive), a single-slot drum's one operator.
    bool same_levels(int voice, int volume, int other_volume) const {
        constexpr int OUTPUT_LEVEL = 8;
        constexpr int FREQUENCY_MODULATION = 12;
        constexpr int CARRIER = 13;
        const auto& timbre = voices_[voice].timbre;
        // Whether the operator whose values begin at `first_value` sounds at another level.
        auto differs = [&](int first_value) {
            const auto level = static_cast<std::uint16_t>(63 - (timbre[first_value + OUTPUT_LEVEL] & 0x3F));
            return opl_scaled_level(level, static_cast<std::uint16_t>(volume)) !=
                   opl_scaled_level(level, static_cast<std::uint16_t>(other_volume));
        };
        if (volume == other_volume) {
            return true;
        }
        if (is_drum_voice(voice) && voice != BD) {
            return !differs(0);
        }
        return !differs(CARRIER) && (timbre[FREQUENCY_MODULATION] != 0 || !differs(0));
    }

    const SmfSong& song_;
    ConvertResult& result_;
    const FitPlan& plan_;
    std::array<int, CHANNELS> part_notes_{};                  // note ons per channel
    std::array<int, CHANNELS> part_dropped_{};                // of those, left out
    std::array<int, CHANNELS> part_program_{};                // the program of the part's first note
    std::array<std::vector<std::uint32_t>, CHANNELS> beats_;  // per part, the beats its notes start on, rising
    std::array<int, CHANNELS> polyphony_{};                   // the most notes a channel sounds at once
    std::array<int, CHANNELS> played_notes_{};
    std::array<int, CHANNELS> reload_turns_{};     // per part, its notes so far that would reload a timbre
    std::array<std::uint32_t, CHANNELS> group_{};  // with fixed groups, each channel's voices as bits
    bool grouped_ = false;
    std::array<int, BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> strikes_{};
    std::array<int, VOICES> main_drum_key_{};  // per rhythm voice, the key struck most on it
    std::vector<Timed> events_;
    std::vector<SongMessage> messages_;
    std::array<Channel, CHANNELS> channels_{};
    std::array<Voice, VOICES> voices_{};
    bool percussive_ = false;
    bool has_drums_ = false;  // General MIDI percussion is struck
    bool bends_ = false;
    int melodic_voices_ = MELODIC_VOICES;
    int bend_range_ = DEFAULT_BEND_RANGE;
    std::uint32_t tempo_ = DEFAULT_TEMPO;
    std::uint32_t max_tempo_ = DEFAULT_TEMPO;
    std::uint32_t division_ = 0;
    std::uint32_t end_tick_ = 0;  // 0 until the end is known
    std::uint32_t order_ = 0;
    std::vector<std::uint32_t> note_ends_;  // per note on, in order, the tick where it ends as it sounds
    std::vector<int> note_timbres_;         // per note on, in order, its timbre's index; -1 on a rhythm voice
    std::vector<std::vector<std::size_t>> timbre_uses_;  // per timbre, the note ons that need it, rising
    std::size_t next_note_ = 0;
    std::uint32_t next_end_ = 0;  // the end of the note being started
};

ConvertResult convert_with(const MergedSong& song, const FitPlan& plan) {
    ConvertResult result;
    Converter(song, result, plan).run();
    return result;
}

bool fits(const ConvertResult& result) { return result.mdi.size() <= MDI_MAX_SONG_BYTES; }

// The parts, the most needed first: the melody (the highest of the parts that carry at least a quarter of the
// busiest part's notes), the bass (the lowest of those), then the others, the busiest first.
// Sets the plan's priority and leading parts.
void set_part_priority(const SmfSong& song, FitPlan& plan) {
    std::array<int, CHANNELS> notes{};
    std::array<double, CHANNELS> keys{};
    for (const SmfTrack& track : song.tracks) {
        for (const SmfEvent& event : track.events) {
            if ((event.status >> 4) == 0x9 && event.data2 > 0) {
                ++notes[event.status & 0x0F];
                keys[event.status & 0x0F] += event.data1;
            }
        }
    }
    std::vector<int> parts;
    for (int c = 0; c < CHANNELS; ++c) {
        if (notes[c] > 0) {
            parts.push_back(c);
        }
    }
    std::stable_sort(parts.begin(), parts.end(), [&](int one, int other) { return notes[one] > notes[other]; });
    const int busiest = parts.empty() ? 0 : notes[parts.front()];
    int melody = -1;
    int bass = -1;
    for (const int c : parts) {
        if (c == PERCUSSION_CHANNEL || notes[c] * 4 < busiest) {
            continue;
        }
        const double mean = keys[c] / notes[c];
        if (melody < 0 || mean > keys[melody] / notes[melody]) {
            melody = c;
        }
        if (bass < 0 || mean < keys[bass] / notes[bass]) {
            bass = c;
        }
    }
    std::vector<int> order;
    for (const int c : {melody, bass}) {
        if (c >= 0 && std::find(order.begin(), order.end(), c) == order.end()) {
            order.push_back(c);
        }
    }
    plan.leading = order.size();
    for (const int c : parts) {
        if (std::find(order.begin(), order.end(), c) == order.end()) {
            order.push_back(c);
        }
    }
    plan.priority = std::move(order);
    plan.part_notes = notes;
}

bool strikes_drums(const SmfSong& song) {
    return std::any_of(song.tracks.begin(), song.tracks.end(), [](const SmfTrack& track) {
        return std::any_of(track.events.begin(), track.events.end(), [](const SmfEvent& event) {
            return event.status == (0x90 | PERCUSSION_CHANNEL) && event.data2 > 0;
        });
    });
}

// A conversion and the plan that made it.
struct Fitted {
    ConvertResult result;
    FitPlan plan;
};

// The 64ths of a part kept as it is thinned, from all of it to none, a step at a time.
constexpr std::array<int, 6> THINNING = {64, 48, 32, 16, 8, 0};

int thinner(int kept) {
    const auto* at = std::upper_bound(THINNING.begin(), THINNING.end(), kept, std::greater<>());
    return at < THINNING.end() ? *at : 0;
}

// The ways to spare timbre events.
struct Voicing {
    const char* name;
    int reload_cost;
    bool fixed_groups;
    int reloads_kept_one_in = 0;
};
constexpr std::array<Voicing, 4> VOICINGS = {{
    {"voices keep their instruments longer", RELOAD_COSTS[1], false},
    {"notes that would change a timbre left out, but one in 6", RELOAD_COSTS[1], false, 6},
    {"notes cut short to spare timbre changes", RELOAD_COSTS[2], false},
    {"each part keeps voices of its own", RELOAD_COSTS[0], true},
}};

// A song still too big: its parts are thinned evenly, a step at a time, the least needed first and the melody
// and the bass last, so that parts are thinned before any is left out whole, and all of them to their last
// step before one is. The parts thinned free voices and
// bytes, so then each part, the most needed first, gets back as many 64ths as still fit.
void thin_to_fit(const MergedSong& song, FitPlan& plan, ConvertResult& converted) {
    const std::vector<int>& order = plan.priority;
    const std::size_t kept_last = plan.leading;
    double estimate = static_cast<double>(converted.mdi.size());
    bool stale = false;  // the plan has changed since `converted` was made
    // Every part is thinned down to its last step before any is left out whole.
    constexpr std::array<int, 2> FLOORS = {THINNING[THINNING.size() - 2], 0};
    while (!fits(converted)) {
        int part = -1;
        for (const int floor : FLOORS) {
            for (std::size_t protect = kept_last;; protect = 0) {
                for (std::size_t i = order.size(); i-- > protect;) {
                    const int c = order[i];
                    if (plan.kept[c] > floor && (part < 0 || plan.kept[c] > plan.kept[part])) {
                        part = c;
                    }
                }
                if (part >= 0 || protect == 0) {
                    break;
                }
            }
            if (part >= 0) {
                break;
            }
        }
        if (part < 0) {
            if (stale) {
                converted = convert_with(song, plan);
                stale = false;
                continue;
            }
            return;
        }
        // A song far over the limit is thinned on without converting it each time: its size comes down by
        // about its bytes per note for each note left out.
        const int kept_before = plan.kept[part];
        plan.kept[part] = thinner(kept_before);
        estimate -= static_cast<double>(plan.part_notes[part]) * (kept_before - plan.kept[part]) / KEPT_ALL *
                    static_cast<double>(converted.mdi.size()) / std::max(converted.notes, 1);
        stale = estimate > MDI_MAX_SONG_BYTES * 1.05;
        if (!stale) {
            converted = convert_with(song, plan);
            estimate = static_cast<double>(converted.mdi.size());
        }
    }
    // A fuller part that fits and loses no more is kept: between what fits and what did not, halve the gap.
    for (const int c : order) {
        int too_full = KEPT_ALL + 1;
        while (too_full - plan.kept[c] > 1) {
            FitPlan fuller = plan;
            fuller.kept[c] = std::min(KEPT_ALL, (plan.kept[c] + too_full) / 2);
            ConvertResult candidate = convert_with(song, fuller);
            if (!fits(candidate) || candidate.lost() > converted.lost()) {
                too_full = fuller.kept[c];
                continue;
            }
            plan = fuller;
            converted = std::move(candidate);
        }
    }
}

constexpr std::string_view THINNING_STEP = "parts thinned (MIDI channels ";

// The step that names the parts thinned and how far; empty where none is.
std::string thinning_step(const FitPlan& plan) {
    std::string thinned;
    for (int c = 0; c < CHANNELS; ++c) {
        if (plan.kept[c] > 0 && plan.kept[c] < KEPT_ALL) {
            thinned +=
                (thinned.empty() ? "" : ", ") + std::to_string(c + 1) + " to " + std::to_string(plan.kept[c]) + "/64";
        }
    }
    return thinned.empty() ? thinned : std::string(THINNING_STEP) + thinned + ")";
}

// Converts with the fitting steps, in order, until the song fits: each step costs more of the sound than the
// one before, and only the last ones lose notes of their own accord.
Fitted fit(const MergedSong& song, bool rhythm) {
    FitPlan plan;
    plan.rhythm = rhythm;
    set_part_priority(song.song, plan);
    ConvertResult converted = convert_with(song, plan);
    std::vector<std::string> steps;
    auto step = [&](const char* name, auto change) {
        if (fits(converted)) {
            return;
        }
        change(plan);
        converted = convert_with(song, plan);
        steps.emplace_back(name);
    };
    if (strikes_drums(song.song)) {
        step("each kind of drum keeps one timbre", [](FitPlan& changed) { changed.compact_drums = true; });
    }
    step("bends thinned to 10 ms apart", [](FitPlan& changed) { changed.thin_bends = true; });
    step("ticks of 5 ms", [](FitPlan& changed) { changed.coarse_ticks = true; });
    step("each family of instruments plays one timbre", [](FitPlan& changed) { changed.family_timbres = true; });
    // The lossy steps are weighed against each other: each way to spare timbre events, with the parts thinned
    // as far as it still needs; of those, the one that cuts the fewest notes.
    if (!fits(converted)) {
        std::optional<Fitted> best;
        for (const Voicing& voicing : VOICINGS) {
            FitPlan tried = plan;
            tried.reload_cost = voicing.reload_cost;
            tried.fixed_groups = voicing.fixed_groups;
            tried.reloads_kept_one_in = voicing.reloads_kept_one_in;
            ConvertResult candidate = convert_with(song, tried);
            // Thinning only adds to what a way loses before it: one that loses as many already cannot win.
            if (best && fits(best->result) && candidate.lost() >= best->result.lost()) {
                continue;
            }
            thin_to_fit(song, tried, candidate);
            const bool better = !best || (fits(candidate) && !fits(best->result)) ||
                                (fits(candidate) == fits(best->result) &&
                                 (fits(candidate) ? candidate.lost() < best->result.lost()
                                                  : candidate.mdi.size() < best->result.mdi.size()));
            if (better) {
                candidate.steps = {voicing.name};
                best.emplace(Fitted{std::move(candidate), tried});
            }
        }
        plan = best->plan;
        converted = std::move(best->result);
        steps.push_back(converted.steps.front());
        if (const std::string thinned = thinning_step(plan); !thinned.empty()) {
            steps.push_back(thinned);
        }
    }
    converted.steps = std::move(steps);
    return {std::move(converted), plan};
}

// Brings the song to the level of the game's own songs on the default core, as far as the peaks of both cores
// allow (the cores' peaks lie within about 2.5 dB of each other, so a song held by the MAME core's lands at most
// that much lower). The default core is slow to emulate, so it plays at most the song's
// first NUKED_SECONDS, once; the light MAME core plays at most MAME_SECONDS of every pass, and the cores'
// difference over the shorter stretch is carried over (a change of the whole song's level moves both alike).
// The song is moved by what it lacks until it lands within a quarter of a decibel.
void set_level(const MergedSong& song, Fitted& fitted) {
    constexpr double NUKED_SECONDS = 90;
    constexpr double MAME_SECONDS = 300;
    const double seconds = std::min(fitted.result.seconds, MAME_SECONDS);
    const double stretch = std::min(seconds, NUKED_SECONDS);
    const SongLevel nuked = convert_measure_level(fitted.result.mdi, stretch, OplCore::nuked);
    const SongLevel mame_stretch = convert_measure_level(fitted.result.mdi, stretch, OplCore::mame);
    const double rms_offset = nuked.rms_db - mame_stretch.rms_db;
    const double peak_offset = nuked.peak_db - mame_stretch.peak_db;
    SongLevel mame =
        stretch < seconds ? convert_measure_level(fitted.result.mdi, seconds, OplCore::mame) : mame_stretch;
    double nuked_stretch_peak = nuked.peak_db;  // moved with the song as the MAME core finds it moved
    for (int pass = 0;; ++pass) {
        fitted.result.level_db = mame.rms_db + rms_offset;
        fitted.result.peak_db = std::max(nuked_stretch_peak, mame.peak_db + peak_offset);
        fitted.result.mame_peak_db = mame.peak_db;
        const double change = std::min({TARGET_RMS_DB - fitted.result.level_db, PEAK_CEILING_DB - fitted.result.peak_db,
                                        PEAK_CEILING_DB - mame.peak_db});
        // Past the passes the song only comes down, once more, where a peak still stands over the ceiling.
        if (std::abs(change) < 0.25 || mame.peak_db < -90 ||
            (pass >= LEVEL_PASSES && (change > 0 || pass > LEVEL_PASSES))) {
            return;
        }
        FitPlan plan = fitted.plan;
        plan.gain_db += change;
        ConvertResult moved = convert_with(song, plan);
        // Louder notes can take more bytes (volume changes that were one level before are two): a song at the
        // limit is thinned as far as it then needs.
        std::vector<std::string> steps = fitted.result.steps;
        if (!fits(moved)) {
            thin_to_fit(song, plan, moved);
            if (!fits(moved)) {
                return;
            }
            std::erase_if(steps, [](const std::string& step) { return step.starts_with(THINNING_STEP); });
            steps.push_back(thinning_step(plan));
        }
        const double before = mame.rms_db;
        moved.steps = std::move(steps);
        moved.gain_db = plan.gain_db;
        fitted = {std::move(moved), plan};
        mame = convert_measure_level(fitted.result.mdi, seconds, OplCore::mame);
        nuked_stretch_peak += mame.rms_db - before;
    }
}

}  // namespace

ConvertResult convert_midi(std::span<const std::uint8_t> midi, const ConvertOptions& options) {
    ConvertResult result;
    SmfReadResult read = smf_read(midi);
    if (!read.error.empty()) {
        result.error = read.error;
        return result;
    }
    // The mode whose voices force the fewer losses, rhythm mode on a tie. Where fitting it loses more than its
    // voices force (its bytes, its timbre changes), the other mode is fitted too and the one that loses fewer
    // is kept.
    const MergedSong song = merge_tracks(read.song);
    const ConvertResult probe = convert_with(song, FitPlan{});
    const bool rhythm = probe.bound_rhythm <= probe.bound_melodic;
    Fitted fitted = fit(song, rhythm);
    const int forced = rhythm ? probe.bound_rhythm : probe.bound_melodic;
    if (probe.percussive && (!fits(fitted.result) || fitted.result.lost() > forced)) {
        Fitted other = fit(song, !rhythm);
        if (fits(other.result) && (!fits(fitted.result) || other.result.lost() < fitted.result.lost())) {
            fitted = std::move(other);
        }
    }
    if (options.set_level && fits(fitted.result)) {
        set_level(song, fitted);
    }
    result = std::move(fitted.result);
    if (!fits(result)) {
        result.error = "the song would take " + std::to_string(result.mdi.size()) + " bytes, more than the player's " +
                       std::to_string(MDI_MAX_SONG_BYTES);
        result.mdi.clear();
    }
    return result;
}
