#include "convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert_bank.h"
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
// The level songs play at (dBFS RMS over a pass) and the loudest a peak may reach with either emulator core
// (room left for the speaker's beeps).
constexpr double TARGET_RMS_DB = -20;
constexpr double PEAK_CEILING_DB = -2;
// How many times at most a song, once measured, is converted again at a new gain and measured again to get
// there.
constexpr int LEVEL_PASSES = 4;
// What a timbre reload weighs against the other reasons to choose a voice: by default it only breaks ties
// among free voices; heavier, a pedal-held note of the instrument goes first; heaviest, an older note of the
// instrument is cut short rather than a timbre event written.
constexpr std::array<int, 3> RELOAD_COSTS = {1, 3, 5};
// The bank was tuned for a driver whose notes sound an octave above this one's.
constexpr int BANK_OCTAVE = 12;

// The rhythm voices of the driver's percussive mode.
constexpr std::uint8_t BD = 6, SD = 7, TT = 8, CY = 9, HH = 10;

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
    std::uint8_t rpn_msb = 127, rpn_lsb = 127;  // the registered parameter that data entry changes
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
    bool timbre_known = false;  // a pass of the song starts with every timbre unknown
    std::array<std::uint8_t, MDI_TIMBRE_BYTES> timbre{};  // the timbre loaded, once known
    int bend = -1;                                        // bend last sent; -1 unknown
    int volume = -1;                                      // volume last sent (velocity or pressure); -1 unknown
};

// How hard a conversion works to fit the player's size: each step saves bytes at some cost to the sound.
struct FitPlan {
    bool rhythm = true;          // General MIDI percussion on the rhythm voices, else on melodic voices
    bool compact_drums = false;  // each rhythm voice keeps the timbre of the key struck most on it
    bool thin_bends = false;     // bends at least THIN_BENDS_US apart, the end of each sweep kept
    int reload_cost = RELOAD_COSTS[0];
    bool fixed_groups = false;             // each channel keeps voices of its own
    std::array<bool, CHANNELS> dropped{};  // parts left out
    int thinned = -1, keep_every = 1;      // of that channel, one note in keep_every is kept
    double gain_db = 0;                    // added to every note's loudness
};

bool is_note_off(const SmfEvent& e) { return (e.status >> 4) == 0x8 || ((e.status >> 4) == 0x9 && e.data2 == 0); }

// The note's loudness: velocity, channel volume and expression are each a gain of (x / 127) squared, as General
// MIDI has it, so 40 log10 of their product is the attenuation in decibels. The driver scales an operator's
// 63 steps of 0.75 dB by volume / 127, so that attenuation becomes a volume on the same span.
// `gain_db` moves the whole song, so that it plays at the level the game's songs share.
int fold_volume(int velocity, const Channel& c, double gain_db) {
    constexpr double CHIP_SPAN_DB = 63 * 0.75;
    const double gain = velocity / 127.0 * (c.volume / 127.0) * (c.expression / 127.0);
    if (gain <= 0) return 1;
    const double volume = 127.0 * (1.0 + (40.0 * std::log10(gain) + gain_db) / CHIP_SPAN_DB);
    return std::clamp(static_cast<int>(std::lround(volume)), 1, 127);  // 0 would be taken as a note off
}

// A timbre for a rhythm voice: the bass drum has two operators; the single-slot drums take operator 1, so they
// get the instrument's carrier, the operator that is heard.
std::array<std::uint8_t, MDI_TIMBRE_BYTES> drum_timbre(const BankInstrument& instrument, int voice) {
    auto t = instrument.timbre;
    if (voice != BD) {
        std::copy(t.begin() + 13, t.begin() + 26, t.begin());
        t[26] = t[27];
    }
    return t;
}

class Converter {
public:
    // A compact song gives each rhythm voice one timbre, that of the key struck most on it, where a faithful one
    // loads each key's own.
    Converter(const SmfSong& song, ConvertResult& result, const FitPlan& plan)
        : song_(song), result_(result), plan_(plan) {}

    void run() {
        merge();
        survey();
        if (plan_.thin_bends) thin_bends();
        if (plan_.fixed_groups) assign_groups();
        choose_division();
        // The mode first: switching it reloads the driver's default timbres.
        const std::array<std::uint8_t, 1> mode{static_cast<std::uint8_t>(percussive_ ? 1 : 0)};
        const std::array<std::uint8_t, 1> range{static_cast<std::uint8_t>(bend_range_)};
        messages_.push_back(convert_adlib_message(0, MDI_ADLIB_RHYTHM, mode));
        messages_.push_back(convert_tempo_message(0, tempo_));
        messages_.push_back(convert_adlib_message(0, MDI_ADLIB_BEND_RANGE, range));
        messages_.push_back(convert_empty_message(1));
        std::uint32_t end = 0;
        for (const SmfTrack& track : song_.tracks) end = std::max(end, track.end_tick);
        end_tick_ = std::max<std::uint32_t>(out_tick(end) - 1, 1);
        for (const Timed& t : events_) {
            if (!t.skipped) event(out_tick(t.tick), *t.event);
        }
        for (int v = 0; v < VOICES; ++v) {
            if (voices_[v].sounding) note_off(end_tick_, v);
        }
        result_.mdi = convert_write_mdi(static_cast<std::uint16_t>(division_), messages_, end_tick_);
        result_.seconds = seconds_until(end);
        result_.percussive = percussive_;
    }

private:
    struct Timed {
        std::uint32_t tick;
        int kind;  // note offs go first at a time, so their voices are free for the notes that follow (except
                   // the end of a note that began at that very time)
        std::size_t track, index;
        const SmfEvent* event;
        bool skipped = false;
    };

    void merge() {
        for (std::size_t t = 0; t < song_.tracks.size(); ++t) {
            const auto& events = song_.tracks[t].events;
            std::array<std::int64_t, CHANNELS * 128> began{};  // per channel and key, 1 + the last note on's time
            for (std::size_t i = 0; i < events.size(); ++i) {
                const SmfEvent& e = events[i];
                int kind = 1;
                if ((e.status >> 4) == 0x8 || (e.status >> 4) == 0x9) {
                    auto& note = began[static_cast<std::size_t>((e.status & 0x0F) * 128 + e.data1)];
                    if (!is_note_off(e)) {
                        note = std::int64_t{e.tick} + 1;
                    } else if (note != std::int64_t{e.tick} + 1) {
                        kind = 0;
                    }
                }
                events_.push_back({e.tick, kind, t, i, &e});
            }
        }
        std::sort(events_.begin(), events_.end(), [](const Timed& a, const Timed& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            if (a.kind != b.kind) return a.kind < b.kind;
            if (a.track != b.track) return a.track < b.track;
            return a.index < b.index;
        });
    }

    // What the whole song needs before its first note: the mode, the widest bend range, the slowest tempo.
    void survey() {
        std::array<Channel, CHANNELS> channels{};
        std::array<int, CHANNELS> sounding{};
        bool tempo_at_start = false;
        for (const Timed& t : events_) {
            const SmfEvent& e = *t.event;
            const int type = e.status >> 4, c = e.status & 0x0F;
            if (type == 0x9 && e.data2 > 0 && c == PERCUSSION_CHANNEL) {
                percussive_ = plan_.rhythm;
                ++strikes_[drum_key(e.data1) - BANK_FIRST_DRUM_KEY];
            }
            if (type == 0x9 && e.data2 > 0) {
                ++part_notes_[c];
                polyphony_[c] = std::max(polyphony_[c], ++sounding[c]);
            } else if (is_note_off(e) && sounding[c] > 0) {
                --sounding[c];
            }
            if (type == 0xE) bends_ = true;
            if (type == 0xB) {
                if (e.data1 == 101) channels[c].rpn_msb = e.data2;
                if (e.data1 == 100) channels[c].rpn_lsb = e.data2;
                if (e.data1 == 6 && channels[c].rpn_msb == 0 && channels[c].rpn_lsb == 0) {
                    bend_range_ = std::max(bend_range_, std::clamp<int>(e.data2, 1, 12));
                }
            }
            if (e.status == 0xFF && e.data1 == 0x51 && e.meta.size() == 3) {
                const std::uint32_t tempo = (e.meta[0] << 16) | (e.meta[1] << 8) | e.meta[2];
                max_tempo_ = std::max(max_tempo_, tempo);
                if (t.tick == 0 && !tempo_at_start) {
                    tempo_ = tempo;
                    tempo_at_start = true;
                }
            }
        }
        melodic_voices_ = percussive_ ? MELODIC_VOICES_WITH_DRUMS : MELODIC_VOICES;
        // Without bends in the song every voice stays unbent, from one pass to the next.
        if (!bends_) {
            for (Voice& voice : voices_) voice.bend = 8192;
        }
        for (int k = BANK_FIRST_DRUM_KEY; k <= BANK_LAST_DRUM_KEY; ++k) {
            int& main = main_drum_key_[DRUM_VOICE[k - BANK_FIRST_DRUM_KEY]];
            if (main == 0 || strikes_[k - BANK_FIRST_DRUM_KEY] > strikes_[main - BANK_FIRST_DRUM_KEY]) main = k;
        }
    }

    // Seconds from the start to `tick` (of the MIDI file) along the tempo map.
    double seconds_until(std::uint32_t tick) const {
        double us = 0;
        std::uint32_t tempo = DEFAULT_TEMPO, last = 0;
        for (const Timed& t : events_) {
            if (t.tick > tick) break;
            us += static_cast<double>(t.tick - last) * tempo / song_.division;
            last = t.tick;
            const SmfEvent& e = *t.event;
            if (e.status == 0xFF && e.data1 == 0x51 && e.meta.size() == 3) {
                tempo = (e.meta[0] << 16) | (e.meta[1] << 8) | e.meta[2];
            }
        }
        return (us + static_cast<double>(tick - last) * tempo / song_.division) / 1e6;
    }

    // Of each run of a channel's bends, those that follow the last kept one within THIN_BENDS_US are left out,
    // but never the last of a run, where the pitch comes to rest.
    void thin_bends() {
        std::vector<double> us(events_.size());
        double now = 0;
        std::uint32_t tempo = DEFAULT_TEMPO, last_tick = 0;
        for (std::size_t i = 0; i < events_.size(); ++i) {
            now += static_cast<double>(events_[i].tick - last_tick) * tempo / song_.division;
            last_tick = events_[i].tick;
            us[i] = now;
            const SmfEvent& e = *events_[i].event;
            if (e.status == 0xFF && e.data1 == 0x51 && e.meta.size() == 3) {
                tempo = (e.meta[0] << 16) | (e.meta[1] << 8) | e.meta[2];
            }
        }
        for (int c = 0; c < CHANNELS; ++c) {
            std::vector<std::size_t> bends;
            for (std::size_t i = 0; i < events_.size(); ++i) {
                if (events_[i].event->status == (0xE0 | c)) bends.push_back(i);
            }
            double kept = -THIN_BENDS_US;
            for (std::size_t b = 0; b < bends.size(); ++b) {
                const double at = us[bends[b]];
                const bool rests = b + 1 == bends.size() || us[bends[b + 1]] - at >= THIN_BENDS_US;
                if (at - kept < THIN_BENDS_US && !rests) {
                    events_[bends[b]].skipped = true;
                } else {
                    kept = at;
                }
            }
        }
    }

    // Fixed groups: every part gets voices of its own, one each for the busiest parts first, then more where
    // chords need them; a part's timbre events are then only its program changes. Parts beyond the voices
    // there are get none.
    void assign_groups() {
        std::vector<int> parts;
        for (int c = 0; c < CHANNELS; ++c) {
            if (part_notes_[c] > 0 && !(percussive_ && c == PERCUSSION_CHANNEL)) parts.push_back(c);
        }
        std::stable_sort(parts.begin(), parts.end(), [&](int a, int b) { return part_notes_[a] > part_notes_[b]; });
        std::array<int, CHANNELS> size{};
        int given = 0;
        for (int c : parts) {
            if (given < melodic_voices_) size[c] = 1, ++given;
        }
        while (given < melodic_voices_) {
            int best = -1;
            for (int c : parts) {
                if (size[c] == 0 || size[c] >= polyphony_[c]) continue;
                if (best < 0 || part_notes_[c] * size[best] > part_notes_[best] * size[c]) best = c;
            }
            if (best < 0) break;
            ++size[best];
            ++given;
        }
        int next = 0;
        for (int c : parts) {
            for (int k = 0; k < size[c]; ++k) group_[c] |= 1u << next++;
        }
        grouped_ = true;
    }

    // The player's timer divisor is ((tempo / 1000) x 1194) / division in 16 bits: a slow tempo needs enough ticks
    // per quarter note to fit; beyond that, coarser ticks spare interrupts and lose nothing audible.
    void choose_division() {
        const std::uint32_t in = song_.division;
        division_ = in > MAX_DIVISION ? in / ((in + MAX_DIVISION - 1) / MAX_DIVISION) : in;
        const std::uint32_t needed = (max_tempo_ / 1000) * 1194 / 65536 + 1;
        division_ = std::max(division_, needed);
    }

    // Events keep their time in the new division, one tick after the set-up at time 0. A restarted song runs its
    // time-0 events and its next ones together, so an empty event at tick 1 takes that lost delay, and the song
    // ends one tick early for the restart's own tick: each pass then lasts exactly as long as the music. The
    // last notes' ends, which fall on the song's end, are moved onto it.
    std::uint32_t out_tick(std::uint32_t tick) const {
        const std::uint64_t scaled = (std::uint64_t{tick} * division_ + song_.division / 2) / song_.division;
        const auto t = static_cast<std::uint32_t>(scaled);
        return end_tick_ != 0 ? std::min(t + 1, end_tick_) : t + 1;
    }

    void emit(SongMessage message) { messages_.push_back(std::move(message)); }

    void event(std::uint32_t tick, const SmfEvent& e) {
        if (e.status == 0xFF) {
            if (e.data1 == 0x51 && e.meta.size() == 3) {
                const std::uint32_t tempo = (e.meta[0] << 16) | (e.meta[1] << 8) | e.meta[2];
                if (tempo != tempo_) emit(convert_tempo_message(tick, tempo));
                tempo_ = tempo;
            }
            return;
        }
        if (e.status >= 0xF0) return;
        const int type = e.status >> 4, c = e.status & 0x0F;
        Channel& ch = channels_[c];
        switch (type) {
        case 0x8: key_off(tick, c, e.data1); break;
        case 0x9:
            if (e.data2 == 0) {
                key_off(tick, c, e.data1);
            } else if (dropped(c)) {
                break;
            } else if (c == PERCUSSION_CHANNEL && percussive_) {
                drum_on(tick, e.data1, e.data2);
            } else {
                note_on(tick, c, e.data1, e.data2);
            }
            break;
        case 0xB: controller(tick, c, e.data1, e.data2); break;
        case 0xC: ch.program = e.data1; break;
        case 0xE:
            ch.bend = static_cast<std::uint16_t>(e.data2 << 7 | e.data1);
            send_bends(tick, c);
            break;
        default: break;  // key and channel pressure: the volume is the velocity folded with the controllers
        }
    }

    void controller(std::uint32_t tick, int c, std::uint8_t number, std::uint8_t value) {
        Channel& ch = channels_[c];
        switch (number) {
        case 6:
            if (ch.rpn_msb == 0 && ch.rpn_lsb == 0) {
                ch.bend_range = std::clamp<int>(value, 1, 12);
                send_bends(tick, c);
            }
            break;
        case 7:
            ch.volume = value;
            send_volumes(tick, c);
            break;
        case 11:
            ch.expression = value;
            send_volumes(tick, c);
            break;
        case 64:
            ch.pedal = value >= 64;
            if (!ch.pedal) release_held(tick, c);
            break;
        case 100: ch.rpn_lsb = value; break;
        case 101: ch.rpn_msb = value; break;
        case 120:
        case 123:
            for (int v = 0; v < VOICES; ++v) {
                if (voices_[v].sounding && voices_[v].channel == c) note_off(tick, v);
            }
            break;
        case 121:
            ch.expression = 127;
            ch.bend = 8192;
            ch.pedal = false;
            ch.rpn_msb = ch.rpn_lsb = 127;
            release_held(tick, c);
            send_volumes(tick, c);
            send_bends(tick, c);
            break;
        default: break;
        }
    }

    bool is_drum_voice(int v) const { return percussive_ && v >= BD; }

    void note_off(std::uint32_t tick, int v) {
        Voice& voice = voices_[v];
        // A note on with velocity 0 is a note off to the player, and it shares the note ons' running status.
        emit(convert_channel_message(tick, 0x90, static_cast<std::uint8_t>(v), voice.played, 0));
        voice.sounding = voice.held = false;
        voice.since = ++order_;
    }

    void key_off(std::uint32_t tick, int c, std::uint8_t key) {
        int found = -1;
        for (int v = 0; v < VOICES; ++v) {
            const Voice& voice = voices_[v];
            if (voice.sounding && !voice.held && voice.channel == c && voice.key == key &&
                (found < 0 || voice.since < voices_[found].since)) {
                found = v;
            }
        }
        if (found < 0) return;
        if (channels_[c].pedal && !is_drum_voice(found)) {
            voices_[found].held = true;
        } else {
            note_off(tick, found);
        }
    }

    void release_held(std::uint32_t tick, int c) {
        for (int v = 0; v < VOICES; ++v) {
            if (voices_[v].sounding && voices_[v].held && voices_[v].channel == c) note_off(tick, v);
        }
    }

    // A voice for a new note: the one its key still sounds on; else a free voice, one that already has the
    // instrument first, the longest free first; else a note that a pedal holds, then the oldest note, from the
    // note's own channel first, so that one part's chords do not cut another part short. A timbre reload adds
    // the plan's cost. With fixed groups only the part's own voices count; -1 when it has none.
    int pick_voice(int c, std::uint8_t key, const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre) const {
        int best = -1;
        auto score = [&](const Voice& v) {
            if (v.sounding && v.channel == c && v.key == key) return 0;
            const int reload = v.timbre_known && v.timbre == timbre ? 0 : plan_.reload_cost;
            if (!v.sounding) return 1 + reload;
            return (v.held ? 3 : 5) + (v.channel == c ? 0 : 1) + reload;
        };
        for (int v = 0; v < melodic_voices_; ++v) {
            if (grouped_ && (group_[c] & (1u << v)) == 0) continue;
            if (best < 0 || score(voices_[v]) < score(voices_[best]) ||
                (score(voices_[v]) == score(voices_[best]) && voices_[v].since < voices_[best].since)) {
                best = v;
            }
        }
        return best;
    }

    // Whether the plan leaves this note out; counts it as cut when it does.
    bool dropped(int c) {
        const bool out = plan_.dropped[c] || (c == plan_.thinned && played_notes_[c]++ % plan_.keep_every != 0);
        if (out) ++result_.dropped;
        return out;
    }

    void note_on(std::uint32_t tick, int c, std::uint8_t key, std::uint8_t velocity) {
        const Channel& ch = channels_[c];
        const bool drum = c == PERCUSSION_CHANNEL;
        const BankInstrument& instrument = drum ? bank_drum(key) : bank_program(ch.program);
        const int v = pick_voice(c, key, instrument.timbre);
        if (v < 0) {
            ++result_.dropped;
            return;
        }
        Voice& voice = voices_[v];
        if (voice.sounding) {
            if (voice.channel != c || voice.key != key) ++result_.stolen;
            note_off(tick, v);
        }
        load_timbre(tick, v, instrument.timbre);
        voice.channel = static_cast<std::uint8_t>(c);
        voice.key = key;
        voice.velocity = velocity;
        send_bend(tick, v);
        const int played = instrument.fixed_note >= 0 ? instrument.fixed_note + BANK_OCTAVE
                           : drum                     ? key + BANK_OCTAVE
                                                      : key + instrument.note_offset + BANK_OCTAVE;
        start(tick, v, std::clamp(played, 0, 127));
    }

    static int drum_key(int key) { return std::clamp(key, BANK_FIRST_DRUM_KEY, BANK_LAST_DRUM_KEY); }

    void load_timbre(std::uint32_t tick, int v, const std::array<std::uint8_t, MDI_TIMBRE_BYTES>& timbre) {
        Voice& voice = voices_[v];
        if (voice.timbre_known && voice.timbre == timbre) return;
        emit(convert_timbre_message(tick, static_cast<std::uint8_t>(v), timbre));
        voice.timbre = timbre;
        voice.timbre_known = true;
    }

    void drum_on(std::uint32_t tick, std::uint8_t key, std::uint8_t velocity) {
        const BankInstrument& instrument = bank_drum(key);
        const int v = DRUM_VOICE[drum_key(key) - BANK_FIRST_DRUM_KEY];
        Voice& voice = voices_[v];
        if (voice.sounding) {
            // A drum keyed on again does not strike again; another key's sound on it is cut short.
            if (voice.key != key) ++result_.stolen;
            note_off(tick, v);
        }
        load_timbre(tick, v, drum_timbre(plan_.compact_drums ? bank_drum(main_drum_key_[v]) : instrument, v));
        voice.channel = PERCUSSION_CHANNEL;
        voice.key = key;
        voice.velocity = velocity;
        const int played = (instrument.fixed_note >= 0 ? instrument.fixed_note : key) + BANK_OCTAVE;
        start(tick, v, std::clamp(played, 0, 127));
    }

    void start(std::uint32_t tick, int v, int played) {
        Voice& voice = voices_[v];
        const int volume = fold_volume(voice.velocity, channels_[voice.channel], plan_.gain_db);
        emit(convert_channel_message(tick, 0x90, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(played),
                                     static_cast<std::uint8_t>(volume)));
        voice.played = static_cast<std::uint8_t>(played);
        voice.volume = volume;
        voice.sounding = true;
        voice.held = false;
        voice.since = ++order_;
        ++result_.notes;
    }

    // The channel's bend in the song's one bend range, for a voice that plays on it.
    void send_bend(std::uint32_t tick, int v) {
        Voice& voice = voices_[v];
        if (is_drum_voice(v)) return;
        const Channel& ch = channels_[voice.channel];
        const int bend = std::clamp(8192 + (ch.bend - 8192) * ch.bend_range / bend_range_, 0, 16383);
        // A bend within the driver's sixteenth of a semitone of the one sent changes nothing it plays.
        const auto range = static_cast<std::uint16_t>(bend_range_);
        if (voice.bend >= 0 && opl_bend_steps(static_cast<std::uint16_t>(bend), range) ==
                                   opl_bend_steps(static_cast<std::uint16_t>(voice.bend), range)) {
            return;
        }
        emit(convert_channel_message(tick, 0xE0, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(bend & 0x7F),
                                     static_cast<std::uint8_t>(bend >> 7)));
        voice.bend = bend;
    }

    void send_bends(std::uint32_t tick, int c) {
        for (int v = 0; v < melodic_voices_; ++v) {
            if (voices_[v].sounding && voices_[v].channel == c) send_bend(tick, v);
        }
    }

    // A volume or expression change reaches the notes already sounding as channel pressure, which the player
    // takes as the voice's volume.
    void send_volumes(std::uint32_t tick, int c) {
        for (int v = 0; v < VOICES; ++v) {
            Voice& voice = voices_[v];
            if (!voice.sounding || voice.channel != c) continue;
            const int volume = fold_volume(voice.velocity, channels_[c], plan_.gain_db);
            if (same_levels(v, volume, voice.volume)) continue;
            emit(convert_channel_message(tick, 0xD0, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(volume),
                                         0));
            voice.volume = volume;
        }
    }

    // Whether two volumes give the voice's timbre the same level registers, as the driver scales them: the
    // carrier always, the modulator where it is heard (additive), a single-slot drum's one operator.
    bool same_levels(int v, int a, int b) const {
        constexpr int OUTPUT_LEVEL = 8, FREQUENCY_MODULATION = 12, CARRIER = 13;
        const auto& t = voices_[v].timbre;
        auto differs = [&](int op) {
            const auto level = static_cast<std::uint16_t>(63 - (t[op + OUTPUT_LEVEL] & 0x3F));
            return opl_scaled_level(level, static_cast<std::uint16_t>(a)) !=
                   opl_scaled_level(level, static_cast<std::uint16_t>(b));
        };
        if (a == b) return true;
        if (is_drum_voice(v) && v != BD) return !differs(0);
        return !differs(CARRIER) && (t[FREQUENCY_MODULATION] != 0 || !differs(0));
    }

    const SmfSong& song_;
    ConvertResult& result_;
    const FitPlan& plan_;
    std::array<int, CHANNELS> part_notes_{};  // note ons per channel
    std::array<int, CHANNELS> polyphony_{};   // the most notes a channel sounds at once
    std::array<int, CHANNELS> played_notes_{};
    std::array<std::uint32_t, CHANNELS> group_{};  // with fixed groups, each channel's voices as bits
    bool grouped_ = false;
    std::array<int, BANK_LAST_DRUM_KEY - BANK_FIRST_DRUM_KEY + 1> strikes_{};
    std::array<int, VOICES> main_drum_key_{};  // per rhythm voice, the key struck most on it
    std::vector<Timed> events_;
    std::vector<SongMessage> messages_;
    std::array<Channel, CHANNELS> channels_{};
    std::array<Voice, VOICES> voices_{};
    bool percussive_ = false;
    bool bends_ = false;
    int melodic_voices_ = MELODIC_VOICES;
    int bend_range_ = DEFAULT_BEND_RANGE;
    std::uint32_t tempo_ = DEFAULT_TEMPO;
    std::uint32_t max_tempo_ = DEFAULT_TEMPO;
    std::uint32_t division_ = 0;
    std::uint32_t end_tick_ = 0;  // 0 until the end is known
    std::uint32_t order_ = 0;
};

ConvertResult convert_with(const SmfSong& song, const FitPlan& plan) {
    ConvertResult result;
    Converter(song, result, plan).run();
    return result;
}

bool fits(const ConvertResult& r) { return r.mdi.size() <= MDI_MAX_SONG_BYTES; }

// Each part's loudness as written: the mean of its notes' velocity times the channel volume at the time.
std::array<double, CHANNELS> part_loudness(const SmfSong& song) {
    std::array<double, CHANNELS> sum{};
    std::array<int, CHANNELS> count{};
    for (const SmfTrack& track : song.tracks) {
        std::array<int, CHANNELS> volume;
        volume.fill(100);
        for (const SmfEvent& e : track.events) {
            const int type = e.status >> 4, c = e.status & 0x0F;
            if (type == 0xB && e.data1 == 7) volume[c] = e.data2;
            if (type == 0x9 && e.data2 > 0) {
                sum[c] += e.data2 * volume[c];
                ++count[c];
            }
        }
    }
    for (int c = 0; c < CHANNELS; ++c) sum[c] = count[c] > 0 ? sum[c] / count[c] : -1;
    return sum;
}

// Converts with the fitting steps, in order, until the song fits: each step costs more of the sound than the
// one before, and only the last ones lose notes of their own accord.
struct Fitted {
    ConvertResult result;
    FitPlan plan;
};

Fitted fit(const SmfSong& song, bool rhythm) {
    FitPlan plan;
    plan.rhythm = rhythm;
    ConvertResult r = convert_with(song, plan);
    std::vector<std::string> steps;
    auto step = [&](const char* name, auto change) {
        if (fits(r)) return;
        change(plan);
        r = convert_with(song, plan);
        steps.emplace_back(name);
    };
    if (r.percussive) step("each rhythm voice keeps one timbre", [](FitPlan& p) { p.compact_drums = true; });
    step("bends thinned to 10 ms apart", [](FitPlan& p) { p.thin_bends = true; });
    // The lossy steps are weighed against each other: of those that make the song fit, the one that cuts the
    // fewest notes.
    if (!fits(r)) {
        struct Choice {
            const char* name;
            int reload_cost;
            bool fixed_groups;
        };
        constexpr std::array<Choice, 3> CHOICES = {{
            {"voices keep their instruments longer", RELOAD_COSTS[1], false},
            {"notes cut short to spare timbre changes", RELOAD_COSTS[2], false},
            {"each part keeps voices of its own", RELOAD_COSTS[0], true},
        }};
        std::optional<std::pair<ConvertResult, const Choice*>> best;
        for (const Choice& choice : CHOICES) {
            FitPlan tried = plan;
            tried.reload_cost = choice.reload_cost;
            tried.fixed_groups = choice.fixed_groups;
            ConvertResult candidate = convert_with(song, tried);
            const bool better =
                !best || (fits(candidate) && !fits(best->first)) ||
                (fits(candidate) == fits(best->first) &&
                 (fits(candidate) ? candidate.stolen + candidate.dropped < best->first.stolen + best->first.dropped
                                  : candidate.mdi.size() < best->first.mdi.size()));
            if (better) best.emplace(std::move(candidate), &choice);
        }
        plan.reload_cost = best->second->reload_cost;
        plan.fixed_groups = best->second->fixed_groups;
        r = std::move(best->first);
        steps.emplace_back(best->second->name);
    }
    const auto loudness = part_loudness(song);
    std::string dropped;
    for (;;) {
        if (fits(r)) break;
        int quietest = -1, parts = 0;
        for (int c = 0; c < CHANNELS; ++c) {
            if (loudness[c] < 0 || plan.dropped[c]) continue;
            ++parts;
            if (quietest < 0 || loudness[c] < loudness[quietest]) quietest = c;
        }
        if (parts > 1) {
            plan.dropped[quietest] = true;
            dropped += (dropped.empty() ? "" : ", ") + std::to_string(quietest + 1);
        } else if (quietest >= 0 && plan.keep_every < r.notes + r.dropped) {
            plan.thinned = quietest;
            plan.keep_every *= 2;
        } else {
            break;
        }
        r = convert_with(song, plan);
    }
    if (!dropped.empty()) steps.push_back("the quietest parts left out (MIDI channels " + dropped + ")");
    if (plan.keep_every > 1)
        steps.push_back("one note in " + std::to_string(plan.keep_every) + " of the last part kept");
    r.steps = std::move(steps);
    return {std::move(r), plan};
}

// Brings the song to the level of the game's own songs, as far as its peaks allow. A pass is measured with
// both emulator cores once, then with the lighter MAME core alone, the cores' difference carried over (a
// change of the whole song's level moves both alike); the song is moved by what it lacks until it lands
// within half a decibel. The level is the mean of the two cores', the peak the louder core's.
void set_level(const SmfSong& song, Fitted& fitted) {
    const double seconds = fitted.result.seconds;
    const SongLevel nuked = convert_measure_level(fitted.result.mdi, seconds, OplCore::nuked);
    SongLevel mame = convert_measure_level(fitted.result.mdi, seconds, OplCore::mame);
    const double rms_offset = (nuked.rms_db - mame.rms_db) / 2;
    const double peak_offset = std::max(0.0, nuked.peak_db - mame.peak_db);
    for (int pass = 0;; ++pass) {
        fitted.result.level_db = mame.rms_db + rms_offset;
        fitted.result.peak_db = mame.peak_db + peak_offset;
        const double change = std::min(TARGET_RMS_DB - fitted.result.level_db, PEAK_CEILING_DB - fitted.result.peak_db);
        if (pass == LEVEL_PASSES || std::abs(change) < 0.25 || mame.peak_db < -90) return;
        FitPlan plan = fitted.plan;
        plan.gain_db += change;
        ConvertResult moved = convert_with(song, plan);
        if (!fits(moved)) return;
        moved.steps = fitted.result.steps;
        moved.gain_db = plan.gain_db;
        fitted = {std::move(moved), plan};
        mame = convert_measure_level(fitted.result.mdi, seconds, OplCore::mame);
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
    Fitted fitted = fit(read.song, true);
    // With drums, the melodic mode plays them on any of its 9 voices; of the two, the one that cuts fewer.
    if (fitted.result.percussive) {
        Fitted melodic = fit(read.song, false);
        const ConvertResult& r = fitted.result;
        const ConvertResult& m = melodic.result;
        if (fits(m) && (!fits(r) || m.stolen + m.dropped < r.stolen + r.dropped)) fitted = std::move(melodic);
    }
    if (options.set_level && fits(fitted.result)) set_level(read.song, fitted);
    result = std::move(fitted.result);
    if (!fits(result)) {
        result.error = "the song would take " + std::to_string(result.mdi.size()) + " bytes, more than the player's " +
                       std::to_string(MDI_MAX_SONG_BYTES);
        result.mdi.clear();
    }
    return result;
}
