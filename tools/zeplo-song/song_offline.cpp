// Playing a song offline: one sound side, one player and one song, from the first sample to the last.
#include "song_offline.h"

#include "sound/mdi.h"

namespace {

// The sound side and the player for one offline play, shut down in order however the play ends.
class OfflineMachine {
public:
    explicit OfflineMachine(const SoundSideOptions& options) {
        pc_sound_open(options, OPL_NATIVE_RATE_HZ, true);
        mdi_init();
    }
    ~OfflineMachine() {
        mdi_stop();
        mdi_shutdown();
        pc_sound_close();
    }
    OfflineMachine(const OfflineMachine&) = delete;
    OfflineMachine& operator=(const OfflineMachine&) = delete;
};

}  // namespace

std::uint16_t song_play_offline(std::span<const std::uint8_t> song, SoundSideOptions options,
                                const std::function<void()>& while_playing) {
    options.virtual_time = true;
    const OfflineMachine machine(options);
    const std::uint16_t result = mdi_play_bytes(song);
    if (result == MDI_OK) {
        while_playing();
    }
    return result;
}
