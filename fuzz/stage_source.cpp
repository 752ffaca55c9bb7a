// The stage source: a source the parser accepts, written again, parses to the same stages, titles and count.
#include "fuzz_support.h"
#include "game/stage_text.h"

// Checks the parsed source first, then writes it and parses that text again; a refused input stops
// before either.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StageSourceResult parsed = game_stage_text_parse(fuzz_text(data, size));
    if (!parsed.ok) {
        fuzz_check(parsed.error_line >= 1 && !parsed.error.empty(), "a refusal names its line and the fault");
        return 0;
    }
    fuzz_check(game_stage_text_is_source(fuzz_text(data, size)), "what parses as a source begins as one");
    // A negative result means no unwritable byte was found, which must hold before the stages are
    // written out.
    fuzz_check(game_stage_text_unwritable_byte(parsed.source.stages) < 0, "a parsed source has only 0, 1 and 2");
    const std::string text = game_stage_text_write(parsed.source);
    const StageSourceResult again = game_stage_text_parse(text);
    // Comes before the comparisons, so a refused text is reported as such and not as a differing
    // count.
    fuzz_check(again.ok, "a written source parses");
    fuzz_check(again.source.count == parsed.source.count, "the stage count round-trips");
    fuzz_check(again.source.stages == parsed.source.stages, "the stages round-trip");
    fuzz_check(again.source.titles == parsed.source.titles, "the titles round-trip");
    return 0;
}
