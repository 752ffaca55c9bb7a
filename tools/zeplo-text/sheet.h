#pragma once
// The contact sheet of the built-in fonts: every glyph of every set on its cell, labelled, then syllables
// composed from each set.
#include <filesystem>

// Draws the sheet with the text module and writes it as an indexed PNG in the program palette. Needs mode 13h
// with the program palette on (it uses the visible page as its drawing board). Throws PngError, and
// std::runtime_error for a piece (a label) wider than the page it is drawn on.
void draw_font_sheet(const std::filesystem::path& file);
