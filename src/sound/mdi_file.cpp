// Reading the MDI format, with every offset checked against the bytes there are.
#include "sound/mdi_file.h"

#include <string>

#include "platform/cli/command_line.h"

namespace {

constexpr std::uint32_t HEADER_BYTES = 14;  // MThd, length, format, tracks, division
constexpr std::uint32_t CHUNK_HEADER_BYTES = 8;
constexpr std::uint32_t MAX_VLQ_BYTES = 4;
constexpr std::array<std::uint8_t, 3> ADLIB_PREFIX{0x00, 0x00, 0x3F};
constexpr std::uint32_t ADLIB_HEAD_BYTES = 5;  // the prefix and the 16-bit code

bool has_id(MdiBytes song, std::uint32_t at, std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (song[at + i] != static_cast<std::uint8_t>(id[i])) {
            return false;
        }
    }
    return true;
}

// The data an AdLib event of `code` needs after the code.
std::uint32_t adlib_data_bytes(std::uint16_t code) {
    switch (code) {
    case MDI_ADLIB_TIMBRE: return 1 + MDI_TIMBRE_BYTES;
    case MDI_ADLIB_RHYTHM:
    case MDI_ADLIB_BEND_RANGE: return 1;
    default: return 0;
    }
}

}  // namespace

std::uint16_t mdi_read_be16(MdiBytes song, std::uint32_t at) {
    return static_cast<std::uint16_t>(song[at] << 8 | song[at + 1]);
}

std::uint32_t mdi_read_be32(MdiBytes song, std::uint32_t at) {
    return std::uint32_t{mdi_read_be16(song, at)} << 16 | mdi_read_be16(song, at + 2);
}

std::optional<std::uint32_t> mdi_read_vlq(MdiBytes song, std::uint32_t& pos, std::uint32_t end) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < MAX_VLQ_BYTES && pos < end; ++i) {
        const std::uint8_t byte = song[pos++];
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

std::uint32_t mdi_channel_data_bytes(std::uint8_t status) {
    constexpr std::array<std::uint32_t, 7> DATA_BYTES{2, 2, 2, 2, 1, 1, 2};
    return DATA_BYTES[(status >> 4) & 7];
}

std::optional<MdiLayout> mdi_read_layout(MdiBytes song, MdiFault& fault, bool cut) {
    if (song.size() < HEADER_BYTES || !has_id(song, 0, "MThd")) {
        fault = {0, "not a song: no MThd header"};
        return std::nullopt;
    }
    const std::uint32_t header_length = mdi_read_be32(song, 4);
    MdiLayout layout{mdi_read_be16(song, 10), mdi_read_be16(song, 12), {}};
    if (header_length < HEADER_BYTES - CHUNK_HEADER_BYTES || header_length > song.size() - CHUNK_HEADER_BYTES) {
        fault = {4, "header length runs past the end of the file"};
        return std::nullopt;
    }
    if (layout.track_count == 0 || layout.track_count > MDI_MAX_TRACKS) {
        fault = {10, "track count is not 1..16"};
        return std::nullopt;
    }
    std::uint32_t pos = CHUNK_HEADER_BYTES + header_length;
    for (std::uint16_t i = 0; i < layout.track_count; ++i) {
        // Past the limit of a cut song, the tracks that would follow are not there to play.
        if (cut && i > 0 && song.size() - pos <= CHUNK_HEADER_BYTES) {
            layout.track_count = i;
            break;
        }
        if (song.size() - pos < CHUNK_HEADER_BYTES || !has_id(song, pos, "MTrk")) {
            fault = {pos, "no MTrk track chunk here", song.size() - pos < CHUNK_HEADER_BYTES};
            return std::nullopt;
        }
        std::uint32_t length = mdi_read_be32(song, pos + 4);
        if (length > song.size() - pos - CHUNK_HEADER_BYTES) {
            if (!cut) {
                fault = {pos + 4, "track length runs past the end of the file", true};
                return std::nullopt;
            }
            length = static_cast<std::uint32_t>(song.size()) - pos - CHUNK_HEADER_BYTES;
        }
        layout.tracks[i] = {pos + CHUNK_HEADER_BYTES, pos + CHUNK_HEADER_BYTES + length};
        pos = layout.tracks[i].end;
    }
    return layout;
}

std::optional<MdiMessage> mdi_read_message(MdiBytes song, std::uint32_t pos, std::uint32_t end, std::uint8_t running,
                                           MdiFault& fault) {
    const auto fail = [&fault, end](std::uint32_t at, std::string_view what, std::uint32_t reached = 0) {
        fault = {at, what, reached >= end};
        return std::nullopt;
    };
    if (pos >= end) {
        return fail(pos, "track ends inside an event", pos);
    }
    MdiMessage m{pos, running, MdiKind::channel, 0, 0, 0, 0, 0};
    // Every status byte read becomes the track's running status, meta and system exclusive ones too.
    if (song[pos] & 0x80) {
        m.status = song[pos++];
    } else if (running == 0) {
        return fail(pos, "data byte without a status byte");
    }
    if (m.status == 0xF0 || m.status == 0xF7) {
        m.kind = MdiKind::sysex;
        const auto length = mdi_read_vlq(song, pos, end);
        if (!length) {
            return fail(pos, "bad length of a system exclusive event", pos);
        }
        m.length = *length;
    } else if (m.status == MDI_META) {
        m.kind = MdiKind::meta;
        if (pos >= end) {
            return fail(pos, "track ends inside an event", pos);
        }
        m.meta_type = song[pos++];
        if (m.meta_type == MDI_META_TEMPO) {
            // The player takes the length as 3 without reading it; anything else would lose its place.
            if (pos >= end || song[pos] != 3) {
                return fail(pos, "tempo event length is not 3", pos);
            }
            ++pos;
            m.length = 3;
        } else {
            const auto length = mdi_read_vlq(song, pos, end);
            if (!length) {
                return fail(pos, "bad length of a meta event", pos);
            }
            m.length = *length;
        }
    } else if (m.status >= 0xF0) {
        return fail(m.at, "status byte without a data count");
    } else {
        m.length = mdi_channel_data_bytes(m.status);
    }
    m.data = pos;
    if (m.length > end - pos) {
        return fail(m.at, "event runs past the end of its track", end);
    }
    m.next = pos + m.length;
    if (m.kind == MdiKind::meta && m.meta_type == MDI_META_SEQUENCER && m.length >= ADLIB_PREFIX.size() &&
        song[pos] == ADLIB_PREFIX[0] && song[pos + 1] == ADLIB_PREFIX[1] && song[pos + 2] == ADLIB_PREFIX[2]) {
        if (m.length < ADLIB_HEAD_BYTES) {
            return fail(m.at, "AdLib event too short for its code");
        }
        m.adlib_code = mdi_read_be16(song, pos + 3);
        if (m.length < ADLIB_HEAD_BYTES + adlib_data_bytes(m.adlib_code)) {
            return fail(m.at, "AdLib event too short for its data");
        }
    }
    return m;
}

std::optional<MdiMessage> mdi_read_track_event(MdiBytes song, const MdiTrackChunk& track, MdiTrackCursor& cursor,
                                               MdiFault& fault) {
    const std::uint32_t delta_at = cursor.pos;
    const auto delta = mdi_read_vlq(song, cursor.pos, track.end);
    if (!delta) {
        const bool short_of_bytes = cursor.pos >= track.end;
        fault = {delta_at, short_of_bytes ? "track has no end-of-track event" : "bad delta time", short_of_bytes};
        return std::nullopt;
    }
    auto m = mdi_read_message(song, cursor.pos, track.end, cursor.running, fault);
    if (m) {
        cursor.time += *delta;
        cursor.running = m->status;
        cursor.pos = m->next;
    }
    return m;
}

bool mdi_is_end_of_track(const MdiMessage& m) {
    return m.kind == MdiKind::meta && m.meta_type == MDI_META_END_OF_TRACK;
}

std::optional<MdiFault> mdi_check_song(MdiBytes song, bool cut) {
    MdiFault fault{};
    const auto layout = mdi_read_layout(song, fault, cut);
    if (!layout) {
        return fault;
    }
    for (std::uint16_t t = 0; t < layout->track_count; ++t) {
        MdiTrackCursor cursor{layout->tracks[t].begin, 0, 0};
        const bool cut_here = cut && layout->tracks[t].end == song.size();
        for (;;) {
            const auto m = mdi_read_track_event(song, layout->tracks[t], cursor, fault);
            if (!m && cut_here && fault.short_of_bytes) {
                break;  // the limit falls inside this event: the track ends with the one before
            }
            if (!m) {
                return fault;
            }
            if (mdi_is_end_of_track(*m)) {
                break;
            }
        }
    }
    return std::nullopt;
}

MdiLoadedPart mdi_loaded_part(MdiBytes file) {
    const bool cut = file.size() > MDI_MAX_SONG_BYTES;
    return {cut ? file.first(MDI_MAX_SONG_BYTES) : file, cut};
}

void mdi_report_fault(std::string_view file, const MdiFault& fault) {
    cli_print_error(cli_quoted(file) + ": offset " + std::to_string(fault.offset) + ": " + std::string(fault.what));
}
