// The song file: the player takes exactly the songs that pass its check, and a song it took plays (and starts
// over) for a while of machine time without fault, driving the FM chip.
#include "fuzz_support.h"
#include "song_offline.h"
#include "sound/mdi.h"
#include "sound/mdi_file.h"
#include "sound/timer.h"

namespace {

constexpr std::uint64_t PLAYED_US = 2'000'000;
// A song that has just ended starts over at the next timer interrupt: at most 65,536 / 1,193,182 s later.
constexpr std::uint64_t RESTART_US = 56'000;

// Such a song is back in the sequencer at the very next interrupt, every time.
bool starts_over_at_once() { return timer_current_countdown() == 1; }

// Two seconds of the song, then a look at it: caught between its end and its new start, it must be playing
// again within one interrupt, unless it has a single delay. A restart skips the song's first delay (kept on
// purpose: the count-down the start sets reads as already run out), so such a song ends and starts over
// within every interrupt and is never seen playing. It stays loaded.
void play_and_look() {
    fuzz_check(mdi_is_sound_on(), "the player finds the emulated chip");
    std::uint64_t now_us = PLAYED_US;
    pc_sound_advance_to(now_us);
    for (const std::uint64_t gap_end = now_us + RESTART_US; !mdi_is_playing() && now_us < gap_end;) {
        now_us += 1'000;
        pc_sound_advance_to(now_us);
    }
    fuzz_check(mdi_is_loaded(), "a song stays loaded, playing or starting over");
    fuzz_check(mdi_is_playing() || starts_over_at_once(), "a song plays on, starting over at its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SoundSideOptions options;
    options.core = OplCore::mame;  // the lighter core: the sequencer is under test, not the chip
    const std::uint16_t result = song_play_offline({data, size}, options, play_and_look);
    fuzz_check(result == MDI_OK || result == MDI_BAD_SONG, "a song file is played or refused");
    if (size <= MDI_MAX_SONG_BYTES) {
        const bool passes = !mdi_check_song({data, size}).has_value();
        fuzz_check(result == (passes ? MDI_OK : MDI_BAD_SONG), "the player takes exactly the songs its check passes");
    }
    return 0;
}
