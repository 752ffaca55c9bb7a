// The game's command line (the arguments each ended by a NUL in the input): it parses, or it is refused with a
// usage error that says why; nothing else escapes.
#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "game/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz_text(data, size);
    std::vector<std::string_view> args;
    for (std::size_t at = 0; at < input.size() && args.size() < 16;) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        args.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    try {
        const GameOptions options = game_parse_options(args);
        fuzz_check(options.host.scale >= 0 && options.host.scale <= 16, "a scale is 1..16, or 0 for one that fits");
    } catch (const CliUsageError& error) {
        fuzz_check(!error.message.empty(), "a usage error says why");
    }
    return 0;
}
