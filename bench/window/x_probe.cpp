// Measures a program's window from outside, as an X client: how soon its first pixel shows, how soon a button
// press shows, what pointer motion costs it and how often it wakes when idle. bench/window/window_bench.sh drives
// it under Xvfb. The program under test is any X program (zeplo, or another game to compare with); the probe
// finds its top-level window by its title, or a title that goes on after it with a space.
//
//   x_probe first-pixel NAME -- COMMAND...   start COMMAND; ms until its window shows a pixel that is not black
//                                             (prints "first_pixel_ms PID MS"; the program keeps running)
//   x_probe press NAME BOX_W BOX_H X,Y...    for each window point: move there, press button 1, ms until the
//                                             box around the point changes on screen, release
//   x_probe motion NAME PID SECONDS [drag]   the pointer circles over the window 100 times a second (button 1
//                                             held with drag): CPU of PID, all threads, in % of one core
//   x_probe idle PID SECONDS                  CPU and wakeups (voluntary context switches, all threads) a second
//   x_probe keys NAME KEYSYM...               types the keys into the window, 400 ms apart
//   x_probe move NAME X,Y                     moves the pointer to the window point
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleep_ms(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

// A window that goes away between two requests is not a fault of the probe.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct Placed {
    Window window;
    int x, y;  // top-left on the root window
    int width, height;
};

// The first viewable window called `name` under `under`.
std::optional<Window> find_named(Display* display, Window under, const char* name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        XTextProperty title{};
        // The name's bytes as they are: ASCII reads the same in every encoding a window may declare.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XGetWMName(display, children[i], &title) != 0 && title.value != nullptr) {
            const std::string_view shown(reinterpret_cast<const char*>(title.value), title.nitems);
            // A title may say more after the name ("zeplo — stage 12").
            if (shown == name ||
                (shown.size() > std::strlen(name) && shown.starts_with(name) && shown[std::strlen(name)] == ' ')) {
                found = children[i];
            }
            XFree(title.value);
        }
        if (!found) {
            found = find_named(display, children[i], name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

std::optional<Placed> place(Display* display, const char* name) {
    const auto window = find_named(display, DefaultRootWindow(display), name);
    XWindowAttributes attributes{};
    if (!window || XGetWindowAttributes(display, *window, &attributes) == 0) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Placed{*window, x, y, attributes.width, attributes.height};
}

Placed wait_for_window(Display* display, const char* name) {
    const auto start = Clock::now();
    while (ms_since(start) < 10'000) {
        if (const auto placed = place(display, name)) {
            return *placed;
        }
        sleep_ms(5);
    }
    std::fprintf(stderr, "x_probe: no window named %s\n", name);
    std::exit(1);
}

// The pixels of a box of the screen, as the X server has them now.
std::vector<unsigned long> grab(Display* display, int x, int y, int width, int height) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool any_lit(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    // Only the colour bits count: a 32-bit pixel's fourth byte may hold anything (GL writes alpha there).
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    bool lit = false;
    for (int row = 0; row < image->height && !lit; ++row) {
        for (int column = 0; column < image->width && !lit; ++column) {
            lit = (XGetPixel(image, column, row) & colour) != 0;
        }
    }
    XDestroyImage(image);
    return lit;
}

int first_pixel(Display* display, const char* name, char** command) {
    // A window of that name still open would show through the new one before it draws: let it go first.
    const auto asked = Clock::now();
    while (find_named(display, DefaultRootWindow(display), name) && ms_since(asked) < 3'000) {
        sleep_ms(20);
    }
    if (find_named(display, DefaultRootWindow(display), name)) {
        std::fprintf(stderr, "x_probe: a window named %s is open already\n", name);
        return 1;
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's output is not the probe's: whoever reads the probe's output reads until it ends.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(command[0], command);
        std::perror("x_probe: exec");
        std::_Exit(127);
    }
    std::optional<Window> window;
    while (ms_since(start) < 10'000) {
        if (!window) {
            window = find_named(display, DefaultRootWindow(display), name);
        }
        if (window && any_lit(display, *window)) {
            std::printf("first_pixel_ms %d %.1f\n", static_cast<int>(pid), ms_since(start));
            return 0;
        }
        sleep_ms(0.5);
    }
    std::printf("first_pixel_ms %d timeout\n", static_cast<int>(pid));
    kill(pid, SIGKILL);
    return 1;
}

void move_to(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void button(Display* display, bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

int press(Display* display, const char* name, int box_w, int box_h, int count, char** points) {
    const Placed at = wait_for_window(display, name);
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i) {
        int x = 0;
        int y = 0;
        if (std::sscanf(points[i], "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "x_probe: not a point: %s\n", points[i]);
            return 2;
        }
        x += at.x;
        y += at.y;
        move_to(display, x, y);
        sleep_ms(250);
        const int left = x - box_w / 2;
        const int top = y - box_h / 2;
        const auto before = grab(display, left, top, box_w, box_h);
        const auto start = Clock::now();
        button(display, true);
        double latency = -1;
        while (ms_since(start) < 1'000) {
            if (grab(display, left, top, box_w, box_h) != before) {
                latency = ms_since(start);
                break;
            }
        }
        button(display, false);
        std::printf("press %d,%d %s\n", x - at.x, y - at.y,
                    latency < 0 ? "no change" : std::to_string(latency).c_str());
        if (latency >= 0) {
            latencies.push_back(latency);
        }
        sleep_ms(150);
    }
    if (latencies.empty()) {
        return 1;
    }
    std::printf("press_ms median %.1f p90 %.1f of %zu\n", percentile(latencies, 0.5), percentile(latencies, 0.9),
                latencies.size());
    return 0;
}

// Nanoseconds on a CPU and voluntary context switches, summed over the threads of `pid`.
struct Usage {
    double cpu_ns = 0;
    long switches = 0;
};

Usage usage_of(int pid) {
    Usage usage;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(tasks.c_str()), closedir);
    if (!dir) {
        return usage;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = tasks + "/" + entry->d_name;
        double ns = 0;
        if (std::ifstream(task + "/schedstat") >> ns) {
            usage.cpu_ns += ns;
        }
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                usage.switches += std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
            }
        }
    }
    return usage;
}

int motion(Display* display, const char* name, int pid, double seconds, bool drag) {
    const Placed at = wait_for_window(display, name);
    const double cx = at.x + at.width / 2.0;
    const double cy = at.y + at.height / 2.0;
    const double radius = 0.3 * std::min(at.width, at.height);
    move_to(display, static_cast<int>(cx + radius), static_cast<int>(cy));
    if (drag) {
        button(display, true);
    }
    sleep_ms(200);
    const Usage before = usage_of(pid);
    const auto start = Clock::now();
    for (int step = 0; ms_since(start) < seconds * 1000; ++step) {
        // One turn in two seconds.
        const double angle = step * 2 * M_PI / 200;
        move_to(display, static_cast<int>(cx + radius * std::cos(angle)),
                static_cast<int>(cy + radius * std::sin(angle)));
        const auto next = start + std::chrono::microseconds((step + 1) * 10'000);
        std::this_thread::sleep_until(next);
    }
    const double elapsed_ns = ms_since(start) * 1e6;
    const Usage after = usage_of(pid);
    if (drag) {
        button(display, false);
    }
    std::printf("%s_cpu_percent %.2f\n", drag ? "drag" : "motion", (after.cpu_ns - before.cpu_ns) / elapsed_ns * 100);
    return 0;
}

int idle(int pid, double seconds) {
    const Usage before = usage_of(pid);
    const auto start = Clock::now();
    sleep_ms(seconds * 1000);
    const double elapsed_s = ms_since(start) / 1000;
    const Usage after = usage_of(pid);
    std::printf("idle_cpu_percent %.3f wakeups_per_s %.1f\n", (after.cpu_ns - before.cpu_ns) / (elapsed_s * 1e9) * 100,
                static_cast<double>(after.switches - before.switches) / elapsed_s);
    return 0;
}

int keys(Display* display, const char* name, int count, char** names) {
    const Placed at = wait_for_window(display, name);
    XSetInputFocus(display, at.window, RevertToParent, CurrentTime);
    for (int i = 0; i < count; ++i) {
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(names[i]));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        sleep_ms(400);
    }
    return 0;
}

int move_command(Display* display, const char* name, const char* point) {
    const Placed at = wait_for_window(display, name);
    int x = 0;
    int y = 0;
    if (std::sscanf(point, "%d,%d", &x, &y) != 2) {
        std::fprintf(stderr, "x_probe: not a point: %s\n", point);
        return 2;
    }
    move_to(display, at.x + x, at.y + y);
    return 0;
}

int usage_error() {
    std::fprintf(stderr, "usage: x_probe first-pixel|press|motion|idle|keys|move ... (see the source's first lines)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage_error();
    }
    const std::string what = argv[1];
    if (what == "idle") {
        return idle(std::atoi(argv[2]), argc > 3 ? std::atof(argv[3]) : 10);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_probe: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    if (what == "first-pixel" && argc > 4 && std::strcmp(argv[3], "--") == 0) {
        return first_pixel(display, argv[2], argv + 4);
    }
    if (what == "press" && argc > 5) {
        return press(display, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argc - 5, argv + 5);
    }
    if (what == "motion" && argc > 4) {
        return motion(display, argv[2], std::atoi(argv[3]), std::atof(argv[4]),
                      argc > 5 && std::strcmp(argv[5], "drag") == 0);
    }
    if (what == "move" && argc > 3) {
        return move_command(display, argv[2], argv[3]);
    }
    if (what == "keys") {
        return keys(display, argv[2], argc - 3, argv + 3);
    }
    return usage_error();
}
