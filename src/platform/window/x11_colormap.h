#pragma once
// A window on an 8-bit colour-map X display. SDL draws into no window of such a display's default 8-bit visual,
// whose pixels are of a layout it does not know; in the display's colour-map (PseudoColor) visual it gives the
// window 8-bit pixels that the X server shows through the window's own colour map. That colour map then holds
// the frame's colour table, so each frame pixel is sent as the number of its cell and the colours are exact.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The id of an 8-bit colour-map visual of the display that SDL's X11 driver opens (DISPLAY), as
// SDL_HINT_VIDEO_X11_WINDOW_VISUALID takes it; none when the display has none.
std::optional<std::string> window_x11_colormap_visual();

class WindowX11Colormap {
public:
    // Takes every cell of the colour map of `window`, made in the colour-map visual; where no window manager
    // installs that colour map when the window has the focus, the display shows it from now on. None when the
    // window's colour map has not 256 free cells.
    static std::optional<WindowX11Colormap> take(SDL_Window* window);

    // The window pixel that shows colour-table entry i: the number of its cell.
    const std::array<std::uint32_t, 256>& pixels() const { return pixels_; }

    // The cells show `palette` (entries 0xRRGGBB) from now on; only a table that changed is sent.
    void show(const std::array<std::uint32_t, 256>& palette);

private:
    WindowX11Colormap(SDL_Window* window, unsigned long colormap, const std::array<std::uint32_t, 256>& pixels)
        : window_(window), colormap_(colormap), pixels_(pixels) {}

    SDL_Window* window_;
    unsigned long colormap_;  // Xlib's Colormap, which SDL frees with the window
    std::array<std::uint32_t, 256> pixels_;
    std::optional<std::array<std::uint32_t, 256>> shown_;
};
