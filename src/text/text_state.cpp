/*
 * Holds the two text settings, zero from program start and again after text_init.
 */
#include "text/text.h"

constinit std::uint16_t text_char_delay_ms = 0;
constinit std::uint16_t text_shadow_colour = 0;

void text_init() {
    text_char_delay_ms = 0;
    text_shadow_colour = 0;
}
