#include "platform/window/x11_colormap.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/window/x11_display.h"

namespace {

constexpr int COLORMAP_DEPTH = 8;
constexpr int COLORMAP_CELLS = 256;

// X colour values are 16 bits a component: 8-bit v is v * 257, so that 255 is full.
constexpr unsigned short X_COMPONENT_SCALE = 257;

Display* display_of(SDL_Window* window, Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    *xwindow = info.info.x11.window;
    return info.info.x11.display;
}

}  // namespace

std::optional<std::string> window_x11_colormap_visual() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    XVisualInfo visual{};
    const bool found = XMatchVisualInfo(display, DefaultScreen(display), COLORMAP_DEPTH, PseudoColor, &visual) != 0;
    XCloseDisplay(display);
    if (!found) {
        return std::nullopt;
    }
    return std::to_string(visual.visualid);
}

std::optional<WindowX11Colormap> WindowX11Colormap::take(SDL_Window* window) {
    Window xwindow = 0;
    Display* display = display_of(window, &xwindow);
    XWindowAttributes attributes{};
    if (display == nullptr || XGetWindowAttributes(display, xwindow, &attributes) == 0 ||
        attributes.visual->c_class != PseudoColor || attributes.depth != COLORMAP_DEPTH) {
        SDL_SetError("the window is not in an 8-bit colour-map visual");
        return std::nullopt;
    }
    std::array<unsigned long, COLORMAP_CELLS> cells{};
    if (XAllocColorCells(display, attributes.colormap, False, nullptr, 0, cells.data(), COLORMAP_CELLS) == 0) {
        SDL_SetError("its colour map has not %d free cells", COLORMAP_CELLS);
        return std::nullopt;
    }
    if (!window_x11_managed(window)) {
        XInstallColormap(display, attributes.colormap);
    }
    std::array<std::uint32_t, 256> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint32_t>(cells[i]);
    }
    return WindowX11Colormap(window, attributes.colormap, pixels);
}

void WindowX11Colormap::show(const std::array<std::uint32_t, 256>& palette) {
    if (shown_ == palette) {
        return;
    }
    Window xwindow = 0;
    Display* display = display_of(window_, &xwindow);
    if (display == nullptr) {
        return;
    }
    std::array<XColor, COLORMAP_CELLS> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t rgb = palette[i];
        colours[i].pixel = pixels_[i];
        colours[i].red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * X_COMPONENT_SCALE);
        colours[i].green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * X_COMPONENT_SCALE);
        colours[i].blue = static_cast<unsigned short>((rgb & 0xFF) * X_COMPONENT_SCALE);
        colours[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, colormap_, colours.data(), COLORMAP_CELLS);
    shown_ = palette;
}
