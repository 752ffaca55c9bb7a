/*
 * Hands out ZEPLO_VERSION as a view, without copying its text.
 */
#include "game/version.h"

std::string_view game_version() { return ZEPLO_VERSION; }
