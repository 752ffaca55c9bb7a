// Clue descriptions: one that parses, written again, parses to the same clues; a refusal is one line.
#include "description.h"
#include "fuzz_support.h"

// The clue text comes from the raw input bytes, and a refused text ends the run before its clues
// are looked at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DescriptionResult parsed = description_parse(fuzz_text(data, size));
    if (!parsed.ok) {
        fuzz_check(!parsed.error.empty() && parsed.error.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    for (const auto* lines : {&parsed.clues.columns, &parsed.clues.rows}) {
        for (const LineClue& line : *lines) {
            for (std::size_t k = 0; k < line.runs.size(); ++k) {
                // With a count of 2, runs[0] and runs[1] must each be 1..11 and every later slot
                // 0.
                fuzz_check(k < line.count ? line.runs[k] >= 1 && line.runs[k] <= GRID_SIZE : line.runs[k] == 0,
                           "a line holds its runs of 1..11, then zeros");
            }
        }
    }
    // Only the clues are compared, not the texts, so the writer may lay them out differently from
    // the input.
    const DescriptionResult again = description_parse(description_write(parsed.clues));
    fuzz_check(again.ok && again.clues == parsed.clues, "a written description parses to the same clues");
    return 0;
}
