/*
 * Holds the values the game's screens share and a pseudo-random generator whose state stays
 * private here, so only seeding, drawing and the reset change it.
 */
#include "game/game_state.h"

std::int16_t game_buttons = 0;
std::int16_t game_pointer_x = 0;
std::int16_t game_pointer_y = 0;
std::int16_t game_quit_answer = 0;
std::array<ImageBlock, 3> cell_sprites{};
std::array<ImageBlock, DIGIT_COUNT> digit_sprites{};

namespace {

constinit std::uint32_t random_state = 1;

}  // namespace

void game_state_init() {
    game_buttons = 0;
    game_pointer_x = 0;
    game_pointer_y = 0;
    game_quit_answer = 0;
    for (ImageBlock& sprite : cell_sprites) sprite.reset();
    for (ImageBlock& sprite : digit_sprites) sprite.reset();
    random_state = 1;
}

void game_srand(std::uint16_t seed) { random_state = seed; }

std::int16_t game_rand() {
    random_state = random_state * 1103515245u + 12345u;
    // Drops the weak low 16 bits: after seed 1 the state is 1103527590, which gives 16838.
    return static_cast<std::int16_t>((random_state / 65536u) % 32768u);
}
