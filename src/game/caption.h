#pragma once
// The window's title tells the player where they are: "zeplo — stage N", with "— editor" while the editor
// runs and "— saved to FILE" for a few seconds after F2 has written the stages to FILE (under the home folder
// as ~/...). Only the window shows it; nothing on
// the emulated screen changes, and the headless host ignores it. Main line only.
#include <filesystem>
#include <optional>
#include <string>

inline constexpr int CAPTION_SAVED_TICKS = 55;  // BIOS ticks "— saved" stays: about 3 seconds

// No stage named yet; the window shows "zeplo".
void game_caption_init();
// Stage current_stage is on the board, in play mode or in the editor.
void game_caption_show(bool editor);
// F2 has written the stages to `file`.
void game_caption_saved(const std::filesystem::path& file);
// Once a pass of the play and editor loops: "— saved" ends when its time is up.
void game_caption_tick();

// The title for a stage, mode and the file just saved to.
std::string game_caption_text(int stage, bool editor, const std::optional<std::string>& saved_to);
