/*
 * Works out the target stage from the key and current stage by bounds checks alone, changing no
 * state.
 */
#include "game/stage_keys.h"

#include "game/stages.h"

std::optional<std::int16_t> game_stage_after_key(KeyCode key, std::int16_t stage) {
    constexpr std::int16_t last = STAGE_COUNT - 1;
    switch (key) {
    case KEY_HOME: return 0;
    case KEY_END: return last;
    case KEY_RIGHT:
    case KEY_UP: return stage < last ? std::optional<std::int16_t>(stage + 1) : std::nullopt;
    case KEY_LEFT:
    case KEY_DOWN: return stage > 0 ? std::optional<std::int16_t>(stage - 1) : std::nullopt;
    // A ten-stage jump past either end is refused, not clamped: with last = 99, stage 89 leads to
    // 99 but 90 gives nothing.
    case KEY_PGUP: return stage < last - 9 ? std::optional<std::int16_t>(stage + 10) : std::nullopt;
    case KEY_PGDN: return stage > 9 ? std::optional<std::int16_t>(stage - 10) : std::nullopt;
    default: return std::nullopt;
    }
}
