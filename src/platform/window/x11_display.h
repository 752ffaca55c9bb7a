#pragma once
// The X display under the window host (SDL's X11 driver).
#include <SDL2/SDL.h>

#include <string_view>

// From now on a lost connection to the X server (logout, a crashed server, an ssh -X session that drops) ends
// the program at once with one line on stderr and exit status 1. Xlib's own handler calls exit(), whose exit
// handlers and destructors would talk to the display that is gone and may never return.
void window_end_on_display_loss();

// Whether a window manager runs on the display of `window` (it then answers requests for fullscreen).
bool window_x11_managed(SDL_Window* window);

// The depth of the pixels of `window` on its X display (8, 16, 24, 30...); 0 when it is not an X window.
int window_x11_depth(SDL_Window* window);

// Sets the title of `window` on its X display as UTF-8 text, whatever the C library's locale: SDL converts the
// title by that locale, and in the default "C" one anything beyond ASCII comes out garbled or not at all.
void window_x11_set_title(SDL_Window* window, std::string_view title);
