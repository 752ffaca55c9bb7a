#include "platform/window/x11_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <string_view>

namespace {

// Xlib calls this when the connection breaks; it must not return, and nothing may touch the display again.
int display_lost(Display* /*display*/) {
    constexpr std::string_view LINE = "zeplo: the connection to the display was lost\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, LINE.data(), LINE.size());
    _exit(1);
}

}  // namespace

void window_end_on_display_loss() { XSetIOErrorHandler(display_lost); }
