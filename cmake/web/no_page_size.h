#pragma once
// Included first in every file of the browser build. Emscripten's C library defines PAGE_SIZE (its memory
// page) for GNU sources; the screen module names its frame size so.
#include <climits>
#undef PAGE_SIZE
