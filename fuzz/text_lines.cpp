// The lines file of zeplo-text screen: a file the parser accepts holds only lines in range whose texts Johab
// stores, a refusal names its line, and every accepted line draws as the tool draws it.
#include "fuzz_screen.h"
#include "fuzz_support.h"
#include "lines.h"
#include "text/johab.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_screen_once();
    const TextLinesResult parsed = text_lines_parse(fuzz_text(data, size));
    if (!parsed.ok) {
        fuzz_check(parsed.error_line >= 1 && !parsed.error.empty(), "a refusal names its line and the fault");
        return 0;
    }
    for (const TextLine& line : parsed.lines) {
        fuzz_check(line.x >= -32768 && line.x <= 32767 && line.y >= -32768 && line.y <= 32767, "X and Y in range");
        fuzz_check(line.colour && *line.colour >= 0 && *line.colour <= 255, "a colour 0..255");
        const std::optional<std::string> johab = johab_from_utf8(line.text);
        fuzz_check(johab.has_value(), "an accepted text converts to Johab");
        text_line_draw(line, *johab);
    }
    return 0;
}
