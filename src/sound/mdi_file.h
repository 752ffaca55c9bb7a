#pragma once
// The MDI song format as the player reads it: big-endian numbers, variable-length quantities, the header and
// track table, and one message at a time with running status. The player dispatches from these readers and
// the song tool lists songs with them, so the format is read in one place. Every read stays inside the song's
// bytes. Either context; nothing here allocates.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::uint16_t MDI_MAX_TRACKS = 16;
inline constexpr std::uint32_t MDI_MAX_SONG_BYTES = 64'000;
inline constexpr std::uint8_t MDI_TRACK_ENDED = 0x2F;  // the status of an ended track
inline constexpr std::uint8_t MDI_META = 0xFF;
inline constexpr std::uint8_t MDI_META_END_OF_TRACK = 0x2F;
inline constexpr std::uint8_t MDI_META_TEMPO = 0x51;
inline constexpr std::uint8_t MDI_META_SEQUENCER = 0x7F;
inline constexpr std::uint16_t MDI_ADLIB_TIMBRE = 1;
inline constexpr std::uint16_t MDI_ADLIB_RHYTHM = 2;
inline constexpr std::uint16_t MDI_ADLIB_BEND_RANGE = 3;
inline constexpr std::size_t MDI_TIMBRE_BYTES = 28;

using MdiBytes = std::span<const std::uint8_t>;

// 16- and 32-bit big-endian numbers at `at` (bytes 12h 34h give 1234h). The caller keeps them inside.
std::uint16_t mdi_read_be16(MdiBytes song, std::uint32_t at);
std::uint32_t mdi_read_be32(MdiBytes song, std::uint32_t at);
// A variable-length quantity (7 bits a byte, most significant first, at most 4 bytes) at `pos`, which moves
// past it; nothing when it runs past `end` or over 4 bytes.
std::optional<std::uint32_t> mdi_read_vlq(MdiBytes song, std::uint32_t& pos, std::uint32_t end);

struct MdiTrackChunk {
    std::uint32_t begin;  // offset of the first event
    std::uint32_t end;    // offset just past the chunk's event data
};
struct MdiLayout {
    std::uint16_t track_count;  // 1..16
    std::uint16_t division;     // ticks per quarter note
    std::array<MdiTrackChunk, MDI_MAX_TRACKS> tracks;
};

// What is wrong with a song, and where (a byte offset in the file).
struct MdiFault {
    std::uint32_t offset;
    std::string_view what;
    bool short_of_bytes = false;  // the bytes ran out inside the chunk or event: more of it would follow
};

// The header and the track chunks, checked: identifiers MThd and MTrk, 1..16 tracks, every chunk inside the
// bytes. On a fault, `fault` says what and where. A song `cut` at the player's limit keeps the tracks that begin
// within the bytes, the last of them ending where the bytes end.
std::optional<MdiLayout> mdi_read_layout(MdiBytes song, MdiFault& fault, bool cut = false);

enum class MdiKind : std::uint8_t { channel, sysex, meta };

// One message, decoded from the bytes after its delta time.
struct MdiMessage {
    std::uint32_t at;     // offset of its first byte (the status byte, or the first data byte)
    std::uint8_t status;  // the status in force: a channel status 80h..EFh, F0h, F7h or FFh
    MdiKind kind;
    std::uint8_t meta_type;    // meta events: the type byte
    std::uint32_t data;        // offset of the data: the data bytes of a channel message, the payload otherwise
    std::uint32_t length;      // bytes of data
    std::uint16_t adlib_code;  // sequencer-specific events that begin 00h 00h 3Fh: the AdLib code, else 0
    std::uint32_t next;        // offset of the next event's delta time
};

// The message at `pos` within a track that ends at `end`, with `running` the track's running status (0 for
// none yet). Nothing when it is malformed: a data byte without a status, a status byte without a data count
// (F1h..F6h, F8h..FEh), a tempo whose length is not 3, an AdLib event too short for its code, or any byte
// past `end`; `fault` then says what and where.
std::optional<MdiMessage> mdi_read_message(MdiBytes song, std::uint32_t pos, std::uint32_t end, std::uint8_t running,
                                           MdiFault& fault);

// The data bytes of a channel message of status `status` (80h..EFh): 2, 2, 2, 2, 1, 1, 2 for 8n..En.
std::uint32_t mdi_channel_data_bytes(std::uint8_t status);

// Where a walk through one track stands: the next delta time's offset, the absolute time of the event read
// last (ticks) and the running status.
struct MdiTrackCursor {
    std::uint32_t pos;
    std::uint32_t time;
    std::uint8_t running;
};
// Reads a track's next event (its delta time, then its message) and moves the cursor past it. Nothing on a
// fault, which then says what and where; a track that runs out before its end-of-track event is a fault.
std::optional<MdiMessage> mdi_read_track_event(MdiBytes song, const MdiTrackChunk& track, MdiTrackCursor& cursor,
                                               MdiFault& fault);
// True for the end-of-track meta event.
bool mdi_is_end_of_track(const MdiMessage& m);

// The one line on stderr that names the program, a refused song's file and the fault's offset
// ("zeplo: 'FILE': offset N: what").
void mdi_report_fault(std::string_view file, const MdiFault& fault);

// What the player keeps of a song file's bytes: the first 64,000, `cut` when the file holds more. (Reading one
// byte past the limit is enough to tell a longer file.)
struct MdiLoadedPart {
    MdiBytes song;
    bool cut;
};
MdiLoadedPart mdi_loaded_part(MdiBytes file);

// Checks a whole song before it plays: the layout, then every event of every track up to its end-of-track
// event. Nothing when the song is sound, else the first fault. In a song `cut` at the player's limit, the track
// that the limit cuts ends with its last whole event.
std::optional<MdiFault> mdi_check_song(MdiBytes song, bool cut = false);
