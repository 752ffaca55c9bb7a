#pragma once
#include <string_view>

// The program's version, as --version prints it.
std::string_view game_version();
