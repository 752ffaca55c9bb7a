// The MDI music player: loads a song whole, merges its tracks by time and dispatches their events from the
// timer interrupt, in place from the song buffer.
#include "sound/mdi.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/devices/files.h"
#include "platform/devices/timer.h"
#include "sound/mdi_file.h"
#include "sound/opl.h"
#include "sound/timer.h"

namespace {

constexpr int CHANNELS = 11;                      // channels 0..10 are the driver's voices
constexpr std::uint32_t MDI_NEVER = 0x7FFF'FFFF;  // the time of an ended track
constexpr std::int32_t PIT_COUNTS_PER_MS = 1194;  // 1193.18, rounded up
constexpr std::uint32_t START_TEMPO_US = 500'000;
constexpr std::uint16_t MAX_DELAY = 0xFFFF;  // the most one count-down holds
// The fastest tick the player asks of the timer: about 11,900 interrupts a second, beyond any real song (the
// converter's songs stay above 900). A tempo and division whose divisor comes to 1..99 would starve the sound
// side, so such a song plays slower instead.
constexpr std::int32_t MIN_DIVISOR = 100;
constexpr std::int32_t MAX_DIVISOR = 0xFFFF;
// What the sequencer answers while no song is loaded: come back in an hour of base-rate interrupts.
constexpr std::uint16_t IDLE_DELAY = 0xFFFF;

// Shared by the main-line operations, which hold the interrupt lock throughout, and the sequencer, which runs
// inside the timer handler: the two never interleave.
constinit std::uint16_t mdi_sound_on = 0;
constinit std::uint16_t mdi_timer_hooked = 0;
std::vector<std::uint8_t> mdi_song;
// A song is in the buffer: only then may the sequencer restart it when it ends. False after mdi_stop, after a
// refused mdi_play and before the first song.
constinit bool mdi_loaded = false;
// The file was longer than the buffer: the track that the limit cuts ends where it falls.
constinit bool mdi_cut = false;
constinit std::uint16_t mdi_track_count = 0;
constinit std::uint16_t mdi_division = 0;
constinit std::array<std::uint32_t, MDI_MAX_TRACKS> mdi_track_pos{};
constinit std::array<std::uint32_t, MDI_MAX_TRACKS> mdi_track_end{};
constinit std::array<std::uint32_t, MDI_MAX_TRACKS> mdi_track_time{};
constinit std::array<std::uint8_t, MDI_MAX_TRACKS> mdi_track_status{};
constinit std::uint32_t mdi_now = 0;
constinit std::uint16_t mdi_current = 0;
constinit std::uint16_t mdi_playing = 0;
constinit std::uint16_t mdi_ended = 0;
constinit std::array<std::uint16_t, CHANNELS> mdi_channel_volume{};
// Of a gap between two events longer than one count-down can hold, the ticks still to wait.
constinit std::uint32_t mdi_wait_left = 0;

MdiBytes song_bytes() { return mdi_song; }

void silence_channels() {
    for (std::uint16_t channel = 0; channel < CHANNELS; ++channel) {
        opl_set_volume(channel, 0);
        opl_note_off(channel);
    }
}

// The timer's divisor for a song tick of `counts` PIT clocks, as the tempo computes it.
std::uint16_t tick_divisor(std::int32_t counts) {
    // A count of 0 (a tempo under a millisecond a quarter note, or division 0) is the PIT's own divisor 0: the
    // base rate of 65,536 clocks a tick, not the floor. A tempo too slow for the PIT gets that slowest rate too,
    // instead of the low 16 bits of its count, which would race.
    if (counts == 0 || counts > MAX_DIVISOR) {
        return 0;
    }
    return static_cast<std::uint16_t>(std::max(counts, MIN_DIVISOR));
}

void mdi_set_tempo(std::uint16_t division, std::uint32_t tempo_us) {
    const std::int32_t counts =
        division == 0 ? 0 : static_cast<std::int32_t>(tempo_us / 1000) * PIT_COUNTS_PER_MS / division;
    timer_set_rate(tick_divisor(counts));
}

// Ends every track at once: the next tick finds the song over and, if it is still loaded, restarts it.
void end_all_tracks() { std::fill(mdi_track_status.begin(), mdi_track_status.end(), MDI_TRACK_ENDED); }

void mdi_parse() {
    for (std::uint16_t channel = 0; channel < CHANNELS; ++channel) {
        mdi_channel_volume[channel] = 0;
        opl_set_volume(channel, 0);
        opl_note_off(channel);
    }
    mdi_now = 0;
    mdi_current = 0;
    mdi_wait_left = 0;
    MdiFault fault{};
    const auto layout = mdi_read_layout(song_bytes(), fault, mdi_cut);
    // mdi_play checked the song whole before it let it in.
    mdi_track_count = layout ? layout->track_count : 1;
    mdi_division = layout ? layout->division : 0;
    end_all_tracks();
    for (std::uint16_t t = 0; layout && t < mdi_track_count; ++t) {
        mdi_track_pos[t] = layout->tracks[t].begin;
        mdi_track_end[t] = layout->tracks[t].end;
        const auto delta = mdi_read_vlq(song_bytes(), mdi_track_pos[t], mdi_track_end[t]);
        mdi_track_time[t] = delta.value_or(MDI_NEVER);
        const bool event_follows = delta && mdi_track_pos[t] < mdi_track_end[t];
        mdi_track_status[t] = event_follows ? mdi_song[mdi_track_pos[t]] : MDI_TRACK_ENDED;
    }
}

void mdi_adlib_event(std::uint16_t code, std::uint32_t data) {
    switch (code) {
    case MDI_ADLIB_TIMBRE: {
        OplTimbre timbre{};
        std::copy_n(mdi_song.begin() + data + 1, MDI_TIMBRE_BYTES, timbre.values.begin());
        opl_set_timbre(mdi_song[data], timbre);
        break;
    }
    case MDI_ADLIB_RHYTHM: opl_set_percussive(mdi_song[data]); break;
    case MDI_ADLIB_BEND_RANGE: opl_set_bend_range(mdi_song[data]); break;
    default: break;
    }
}

void mdi_meta_event(const MdiMessage& m) {
    std::uint32_t& pos = mdi_track_pos[mdi_current];
    pos = m.next;
    switch (m.meta_type) {
    case MDI_META_END_OF_TRACK:
        mdi_track_status[mdi_current] = MDI_TRACK_ENDED;
        pos = m.at;
        break;
    case MDI_META_TEMPO:
        mdi_set_tempo(mdi_division, std::uint32_t{mdi_song[m.data]} << 16 | mdi_read_be16(song_bytes(), m.data + 1));
        break;
    case MDI_META_SEQUENCER:
        // AdLib events start after the 00h 00h 3Fh prefix and the 16-bit code.
        mdi_adlib_event(m.adlib_code, m.data + 5);
        break;
    default: break;
    }
}

void mdi_note(std::uint16_t channel, std::uint8_t key, std::uint8_t velocity) {
    if (velocity == 0) {
        opl_note_off(channel);
        mdi_channel_volume[channel] = 0;
        return;
    }
    // The velocity of a note becomes the volume of its whole channel.
    if (velocity != mdi_channel_volume[channel]) {
        opl_set_volume(channel, velocity);
        mdi_channel_volume[channel] = velocity;
    }
    opl_note_on(channel, key);
}

void mdi_set_channel_volume(std::uint16_t channel, std::uint8_t volume) {
    if (volume != mdi_channel_volume[channel]) {
        opl_set_volume(channel, volume);
        mdi_channel_volume[channel] = volume;
    }
}

void mdi_channel_event(const MdiMessage& m) {
    mdi_track_pos[mdi_current] = m.next;
    const int type = (m.status >> 4) & 7;
    const std::uint16_t channel = m.status & 0x0F;
    if (channel >= CHANNELS) {
        return;
    }
    const std::uint8_t d0 = mdi_song[m.data];
    const std::uint8_t d1 = m.length > 1 ? mdi_song[m.data + 1] : 0;
    switch (type) {
    case 0: opl_note_off(channel); break;
    case 1: mdi_note(channel, d0, d1); break;
    case 2: mdi_set_channel_volume(channel, d1); break;
    case 5: mdi_set_channel_volume(channel, d0); break;
    case 6: opl_set_pitch_bend(channel, static_cast<std::uint16_t>(d1 * 128 + d0)); break;
    default: break;  // control and program changes
    }
}

// Reads the current track's next delta time and picks the track whose event comes first (the lowest-numbered
// of equal times). Returns the ticks until then, or 0 with mdi_ended set when every track has ended.
std::uint32_t mdi_next_event() {
    const std::uint16_t t = mdi_current;
    if (mdi_track_status[t] == MDI_TRACK_ENDED) {
        mdi_track_time[t] = MDI_NEVER;
    } else if (const auto delta = mdi_read_vlq(song_bytes(), mdi_track_pos[t], mdi_track_end[t])) {
        mdi_track_time[t] += *delta;
    } else {
        mdi_track_status[t] = MDI_TRACK_ENDED;
        mdi_track_time[t] = MDI_NEVER;
    }
    std::uint16_t best = 0;
    for (std::uint16_t i = 1; i < mdi_track_count; ++i) {
        if (mdi_track_time[i] < mdi_track_time[best] && mdi_track_status[i] != MDI_TRACK_ENDED) {
            best = i;
        }
    }
    if (mdi_track_status[best] == MDI_TRACK_ENDED) {
        mdi_ended = 1;
        mdi_playing = 0;
        return 0;
    }
    const std::uint32_t d = mdi_track_time[best] - mdi_now;
    mdi_now = mdi_track_time[best];
    mdi_current = best;
    return d;
}

// The delay as one count-down holds it; the rest of a longer gap waits in mdi_wait_left.
std::uint16_t delay_ticks(std::uint32_t d) {
    if (d > MAX_DELAY) {
        mdi_wait_left = d - MAX_DELAY;
        return MAX_DELAY;
    }
    return static_cast<std::uint16_t>(d);
}

std::uint16_t mdi_dispatch() {
    for (;;) {
        const std::uint16_t t = mdi_current;
        // An ended track is not read again.
        if (mdi_track_status[t] != MDI_TRACK_ENDED) {
            MdiFault fault{};
            const auto m =
                mdi_read_message(song_bytes(), mdi_track_pos[t], mdi_track_end[t], mdi_track_status[t], fault);
            if (!m) {
                mdi_track_status[t] = MDI_TRACK_ENDED;
            } else {
                mdi_track_status[t] = m->status;
                switch (m->kind) {
                case MdiKind::sysex: mdi_track_pos[t] = m->next; break;
                case MdiKind::meta: mdi_meta_event(*m); break;
                case MdiKind::channel: mdi_channel_event(*m); break;
                }
            }
        }
        const std::uint32_t d = mdi_next_event();
        if (d != 0) {
            return delay_ticks(d);
        }
        if (mdi_ended) {
            // The song has ended: the timer comes back after one tick to restart it.
            return 1;
        }
    }
}

void mdi_start() {
    mdi_current = 0;
    mdi_ended = 0;
    // Division 0 puts the timer at its base rate; the song's own tempo at time zero sets the real one.
    mdi_set_tempo(0, START_TEMPO_US);
    // The first dispatch begins with track 0's first event whatever its delta time.
    timer_set_countdown(mdi_dispatch());
    mdi_playing = 1;
}

// Stops the song and releases its buffer, which the caller destroys after letting go of the lock.
std::vector<std::uint8_t> stop_song() {
    mdi_playing = 0;
    mdi_loaded = false;
    mdi_wait_left = 0;
    silence_channels();
    timer_set_rate(0);
    return std::exchange(mdi_song, {});
}

// What a play answers before it loads anything: nothing while the music is off, MDI_NOT_READY after the
// shutdown; no answer when a song may be loaded.
std::optional<std::uint16_t> answer_without_loading() {
    InterruptsDisabled guard;
    if (!mdi_sound_on) {
        return MDI_OK;
    }
    if (!mdi_timer_hooked) {
        return MDI_NOT_READY;
    }
    return std::nullopt;
}

// The one gate of both plays, from a file and from bytes: the loaded bytes are checked whole, and a song of
// this format plays in place of the one playing. `cut`: the bytes are the first part of a longer file.
// Returns nothing when the song plays; on a refusal nothing plays and the fault says why.
std::optional<MdiFault> play_loaded(std::vector<std::uint8_t> song, bool cut) {
    if (const auto fault = mdi_check_song(song, cut)) {
        std::vector<std::uint8_t> released;
        InterruptsDisabled guard;
        released = stop_song();
        return fault;
    }
    InterruptsDisabled guard;
    std::swap(mdi_song, song);
    mdi_loaded = true;
    mdi_cut = cut;
    mdi_parse();
    mdi_start();
    return std::nullopt;
}

}  // namespace

void mdi_init() {
    InterruptsDisabled guard;
    if (mdi_timer_hooked) {
        return;
    }
    mdi_loaded = false;
    mdi_playing = 0;
    mdi_ended = 0;
    mdi_wait_left = 0;
    mdi_song.clear();
    if (opl_init(OPL_PORT) == 0) {
        mdi_sound_on = 0;
        return;
    }
    timer_install(mdi_tick);
    mdi_sound_on = 1;
    mdi_timer_hooked = 1;
}

std::uint16_t mdi_play(std::string_view name) {
    if (const auto answer = answer_without_loading()) {
        return *answer;
    }
    // The file is read before the lock is taken: the song that plays now goes on meanwhile.
    DataFile file = DataFile::open(name, FileAccess::read);
    if (!file.is_open()) {
        InterruptsDisabled guard;
        mdi_sound_on = 0;
        return MDI_NO_FILE;
    }
    std::vector<std::uint8_t> song;
    const bool cut = file.length() > MDI_MAX_SONG_BYTES;
    try {
        song.resize(std::min(file.length(), MDI_MAX_SONG_BYTES));
    } catch (const std::bad_alloc&) {
        return MDI_NO_MEMORY;
    }
    // Only what was read counts: a short read leaves a shorter song, which the gate judges.
    song.resize(file.read(song));
    file.close();
    if (const auto fault = play_loaded(std::move(song), cut)) {
        mdi_report_fault(name, *fault);
        return MDI_BAD_SONG;
    }
    return MDI_OK;
}

std::uint16_t mdi_play_bytes(std::span<const std::uint8_t> file) {
    if (const auto answer = answer_without_loading()) {
        return *answer;
    }
    const MdiLoadedPart loaded = mdi_loaded_part(file);
    std::vector<std::uint8_t> song;
    try {
        song.assign(loaded.song.begin(), loaded.song.end());
    } catch (const std::bad_alloc&) {
        return MDI_NO_MEMORY;
    }
    return play_loaded(std::move(song), loaded.cut) ? MDI_BAD_SONG : MDI_OK;
}

void mdi_stop() {
    std::vector<std::uint8_t> released;
    InterruptsDisabled guard;
    if (!mdi_sound_on || !mdi_timer_hooked) {
        return;
    }
    released = stop_song();
}

void mdi_shutdown() {
    InterruptsDisabled guard;
    if (mdi_sound_on) {
        silence_channels();
    }
    if (mdi_timer_hooked) {
        timer_remove();
        mdi_timer_hooked = 0;
    }
}

std::uint16_t mdi_tick() {
    if (mdi_wait_left > 0) {
        const auto part = static_cast<std::uint16_t>(std::min<std::uint32_t>(mdi_wait_left, MAX_DELAY));
        mdi_wait_left -= part;
        return part;
    }
    if (mdi_playing) {
        return mdi_dispatch();
    }
    if (!mdi_loaded) {
        return IDLE_DELAY;
    }
    // The song has ended: it starts again from the same buffer. Its first delay is lost, because the
    // count-down the start sets looks to the timer as if those interrupts had already arrived. Kept on
    // purpose: from the second pass on, the events at a song's first non-zero time follow its time-zero
    // events at once, and the converter writes its songs for that (an empty event takes the lost delay).
    mdi_parse();
    mdi_start();
    return 1;
}

bool mdi_is_playing() {
    InterruptsDisabled guard;
    return mdi_playing != 0;
}

bool mdi_is_loaded() {
    InterruptsDisabled guard;
    return mdi_loaded;
}

bool mdi_is_sound_on() {
    InterruptsDisabled guard;
    return mdi_sound_on != 0;
}
