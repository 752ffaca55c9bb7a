/*
 * Converts run-time text in two passes: johab_length checks and measures it, then johab_convert
 * fills a string of exactly that size.
 */
#include "text/johab.h"

std::optional<std::string> johab_from_utf8(std::string_view utf8) {
    const std::optional<std::size_t> length = johab_length(utf8);
    if (!length) {
        return std::nullopt;
    }
    std::string johab(*length, '\0');
    johab_convert(utf8, johab.begin());
    return johab;
}
