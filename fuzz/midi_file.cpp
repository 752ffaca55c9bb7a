// The MIDI file: the converter turns a MIDI file into a song the player accepts, or refuses it in one line.
#include "convert.h"
#include "fuzz_support.h"
#include "sound/mdi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without the level step, which plays each song through both chip cores for seconds: it only scales the
    // volumes of a song already made.
    const ConvertResult result = convert_midi({data, size}, ConvertOptions{.set_level = false});
    if (!result.error.empty()) {
        fuzz_check(result.mdi.empty(), "a refused file gives no song");
        fuzz_check(result.error.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    fuzz_check(result.mdi.size() <= MDI_MAX_SONG_BYTES, "a converted song fits the player");
    fuzz_check(!mdi_check_song(result.mdi).has_value(), "the player's check passes a converted song");
    return 0;
}
