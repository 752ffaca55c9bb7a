// The script of timed input: it parses into commands in time order with positions on the screen, or is refused
// with one short line naming the line.
#include "platform/hosts/script.h"
#include "fuzz_support.h"
#include "platform/hosts/host_control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Script script = script_parse("fuzz.script", fuzz_text(data, size));
        std::uint64_t last_us = 0;
        for (const ScriptCommand& command : script.commands) {
            fuzz_check(command.at_us >= last_us && command.at_us <= script.end_us, "commands run in time order");
            fuzz_check(command.action != ScriptAction::move || (command.x < 320 && command.y < 200),
                       "a move stays on the screen");
            last_us = command.at_us;
        }
    } catch (const HostScriptError& error) {
        fuzz_check(error.message.starts_with("fuzz.script:"), "a refusal names the script and its line");
        fuzz_check(error.message.find('\n') == std::string::npos, "a refusal is one line");
        // The quoted word keeps at most 80 bytes, each shown in at most 4 characters; the rest is the parser's own.
        fuzz_check(error.message.size() < 100 + 80 * 4, "a refusal quotes no more than 80 bytes of the line");
    }
    return 0;
}
