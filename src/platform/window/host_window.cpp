// The window host on SDL2: the frame through the colour table in a window, host keys and pointer fed into
// the devices, the sound side in the audio callback. SDL is included only in this folder.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cli/command_line.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/video.h"
#include "platform/hosts/host_kit.h"
#include "platform/hosts/window_frame.h"
#include "platform/sound/sound_side.h"
#include "platform/window/alsa_quiet.h"
#include "platform/window/window_host.h"
#include "platform/window/window_keys.h"
#include "platform/window/x11_colormap.h"
#include "platform/window/x11_display.h"

namespace {

// The longest the host sleeps with nothing due. SDL keeps the screen saver off by resetting it from its event
// pump every 30 s, so the pump must run now and then even when nothing happens.
constexpr std::uint64_t LONGEST_SLEEP_US = 10'000'000;
constexpr std::uint16_t AUDIO_BUFFER_SAMPLES = 1024;
// In virtual time the host lets machine time run ahead of the wall clock by this much before it holds the game
// back, and then until the wall clock has caught up, unless a host event comes first: the game's polls cost no
// wall time. After a pass that took host events it lets the game run on for longer, so that the answer to a
// press comes as fast as without virtual time; no longer than half a mouse packet, so that a second button
// pressed a moment after the first still comes within the packet's time in machine time. A game that fell
// behind (a stalled process) is let off this much at most, not run flat out until it has caught up.
constexpr std::uint64_t PACE_AHEAD_US = 4'000;
constexpr std::uint64_t PACE_ANSWER_US = 10'000;
constexpr std::uint64_t PACE_SLACK_US = 100'000;
// The audio queued ahead while the sound side follows machine time.
constexpr std::uint64_t QUEUE_LEAD_US = 60'000;

struct Layout {
    PixelRect dest;  // where the frame goes, in window surface pixels
    double window_to_output_x;
    double window_to_output_y;
};

// Owners of what SDL hands out, so a host that fails half-way through opening closes what it opened.
struct SdlDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDestroy>;

class SdlSubsystem {
public:
    explicit SdlSubsystem(Uint32 flags) : flags_(flags), open_(SDL_InitSubSystem(flags) == 0) {}
    ~SdlSubsystem() {
        if (open_) {
            SDL_QuitSubSystem(flags_);
        }
    }
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    bool open() const { return open_; }

private:
    Uint32 flags_;
    bool open_;
};

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    void open(SDL_AudioDeviceID id) { id_ = id; }
    void close() {
        if (id_ != 0) {
            SDL_CloseAudioDevice(id_);
            id_ = 0;
        }
    }
    SDL_AudioDeviceID id() const { return id_; }

private:
    SDL_AudioDeviceID id_ = 0;
};

class WindowHost final : public HostBackend {
public:
    // `driver_named`: the user chose SDL's video driver (SDL_VIDEODRIVER), which may then be one that shows nothing.
    WindowHost(const HostOptions& options, bool driver_named);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void begin() override;
    std::uint64_t now_us() const override;
    void poll_step() override;
    bool take_events() override;
    void warp_pointer(std::uint16_t x, std::uint16_t y) override;
    bool quit_requested() const override { return quit_; }
    void wake() override;
    Presented present() override;
    bool sleeps_when_idle() const override { return !virtual_time_; }
    void sleep_until(std::uint64_t due_us) override;

private:
    static void audio_callback(void* unused, Uint8* stream, int bytes);
    void follow_sound();
    std::uint64_t wall_us() const;
    void advance_virtual_to(std::uint64_t us);
    void queue_sound(std::uint64_t us);
    void handle(const SDL_Event& event);
    DriverPoint driver_point(int window_x, int window_y) const;
    void toggle_fullscreen();
    void open_audio();
    Layout layout() const;
    SDL_Surface* canvas_for(SDL_Surface* surface);
    void draw();

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    HostOptions options_;
    // Virtual machine time (a recorded game): it advances as the headless host's does, and the wall clock
    // only paces it; host events are taken at the first pass of each machine time.
    bool virtual_time_ = host_virtual_time(options_);
    std::atomic<std::uint64_t> virtual_us_{0};
    std::uint64_t taken_at_us_ = MACHINE_NEVER;
    std::uint64_t answer_until_us_ = 0;  // machine time up to which the game answering a host event runs freely
    std::atomic<bool> woken_{false};
    std::vector<std::int16_t> queued_;  // samples on their way to the audio device's queue
    bool quit_ = false;
    SdlSubsystem video_{SDL_INIT_VIDEO};
    Uint32 wake_event_ = SDL_RegisterEvents(1);
    SdlPtr<SDL_Window> window_;
    std::optional<SdlSubsystem> audio_system_;
    AudioDevice audio_;
    std::uint32_t rate_ = OPL_NATIVE_RATE_HZ;  // the audio device's sample rate
    bool sound_open_ = false;

    // What the last pass saw, and what of it the window does not show yet.
    HostDisplay display_;
    bool repaint_ = true;          // the whole window, letterbox and all: a new colour table, size or surface
    bool expose_ = false;          // the window system lost what the window showed: send the surface again
    std::string title_ = "zeplo";  // the window's title as last set
    // The window surface drawn last; and where its pixels are neither 32 bits wide nor colour-map cells, a 32-bit
    // copy drawn first.
    SDL_Surface* surface_ = nullptr;
    SdlPtr<SDL_Surface> canvas_;
    std::array<std::uint32_t, 256> canvas_palette_{};  // the display's colour table as the canvas's pixel values
    std::optional<WindowX11Colormap> colormap_;        // the window's own colour map, on an 8-bit colour-map display

    HostInput input_;
    bool key_unread_ = false;             // a key went into the keyboard since the last sleep
    std::optional<SDL_Point> warped_to_;  // the motion event our own warp causes is not the user's
    bool x11_ = false;                    // SDL's X11 driver runs the window
    std::optional<SDL_Rect> covering_;    // the window's place before it was made to cover the display itself
};

// The line for a window that finds no display, naming the one the environment points at: a display that is not
// there (a server gone, a stale DISPLAY in a terminal) then shows as what it is.
std::runtime_error no_display() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            named += (named.empty() ? "" : " or ") + std::string(variable) + "=" + cli_quoted(value);
        }
    }
    const std::string what =
        named.empty() ? "no display (DISPLAY is not set; " : "no display answers at " + named + " (";
    return std::runtime_error("cannot open the window: " + what + "--headless runs without one)");
}

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("cannot open the window: ") + what + ": " + SDL_GetError());
}

// "the display's 30-bit pixels", for a line that says why the window cannot be drawn.
std::string display_pixels(SDL_Window* window) {
    const int depth = window_x11_depth(window);
    return depth > 0 ? "the display's " + std::to_string(depth) + "-bit pixels" : "the display's pixels";
}

// The largest integer scale at which the window fits the display, at least 1.
int fitting_scale(bool aspect) {
    SDL_Rect usable{0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double height = pc_window_frame_height(aspect);
    // Leave room for the window's frame and title bar.
    const int across = static_cast<int>(usable.w * 0.95 / VIDEO_WIDTH);
    const int down = static_cast<int>(usable.h * 0.9 / height);
    return std::max(1, std::min(across, down));
}

std::uint16_t button_mask(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

WindowHost::WindowHost(const HostOptions& options, bool driver_named) : options_(options) {
    // Without a display SDL falls back to drivers that show nothing, and the program would seem to hang.
    // They serve only when asked for by name (SDL_VIDEODRIVER=dummy, as the tests do).
    if (!video_.open() && !driver_named) {
        throw no_display();
    }
    if (!video_.open()) {
        fail("no video");
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !driver_named) {
        throw no_display();
    }
    x11_ = driver == "x11";
    if (x11_) {
        window_end_on_display_loss();
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frame goes to the window as pixels that the host scales itself: under X11 SDL's window surface is
    // shared memory that the X server reads, with no GL stack loaded (tens of megabytes, and slow to start
    // where the GL is software). Elsewhere SDL chooses how the window surface reaches the screen.
    if (driver == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        display_.set_refresh_us(1'000'000 / static_cast<std::uint64_t>(mode.refresh_rate));
    }
    const int scale = options.scale > 0 ? options.scale : fitting_scale(options_.aspect);
    const int width = VIDEO_WIDTH * scale;
    const int height = static_cast<int>(std::lround(pc_window_frame_height(options_.aspect) * scale));
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // SDL knows no pixel layout for the display's own visual on an 8-bit X display: the window takes the
    // display's colour-map visual then, whose colours the host sets itself.
    const std::optional<std::string> colormap_visual =
        x11_ && mode.format == SDL_PIXELFORMAT_UNKNOWN ? window_x11_colormap_visual() : std::nullopt;
    if (colormap_visual) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, colormap_visual->c_str());
    }
    window_.reset(SDL_CreateWindow("zeplo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
    if (colormap_visual) {
        SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    }
    if (!window_) {
        fail("no window");
    }
    const SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr) {
        fail(("no window surface for " + display_pixels(window_.get())).c_str());
    }
    if (colormap_visual) {
        colormap_ = WindowX11Colormap::take(window_.get());
    }
    // Indexed pixels are drawn only as the cells of the window's own colour map; any other layout through the
    // 32-bit canvas, which SDL converts.
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && !colormap_) {
        fail(("no colour map for " + display_pixels(window_.get())).c_str());
    }
    // Smaller than the screen at scale 1 the clues cannot be read.
    SDL_SetWindowMinimumSize(window_.get(), VIDEO_WIDTH,
                             static_cast<int>(std::lround(pc_window_frame_height(options_.aspect))));
    // The program draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();

    if (!options.mute) {
        open_audio();
    }
}

void WindowHost::open_audio() {
    {
        const AlsaMessagesOff quiet;
        audio_system_.emplace(SDL_INIT_AUDIO);
        if (audio_system_->open()) {
            SDL_AudioSpec want{};
            want.freq = static_cast<int>(OPL_NATIVE_RATE_HZ);
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = AUDIO_BUFFER_SAMPLES;
            // In virtual time the main line renders the samples as machine time passes and queues them, at
            // the rate the replay renders them at.
            want.callback = virtual_time_ ? nullptr : &WindowHost::audio_callback;
            SDL_AudioSpec have{};
            audio_.open(
                SDL_OpenAudioDevice(nullptr, 0, &want, &have, virtual_time_ ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE));
            if (audio_.id() != 0) {
                rate_ = static_cast<std::uint32_t>(have.freq);
                return;
            }
        }
    }
    // The one line the player sees; SDL's reason says which device was tried and why it failed.
    std::fprintf(stderr, "zeplo: no audio device: playing silently (%s)\n", SDL_GetError());
}

WindowHost::~WindowHost() {
    // The callback stops before the sound side closes.
    audio_.close();
    if (sound_open_) {
        pc_sound_close();
    }
}

void WindowHost::begin() {
    // No audio device means no FM chip: the program runs silent, as it does on a machine without a sound card.
    // In virtual time the chip is there unless muted, as in the headless host that replays the game.
    pc_sound_open(host_sound_options(options_), rate_, virtual_time_ ? !options_.mute : audio_.id() != 0);
    if (virtual_time_ && audio_.id() != 0) {
        queue_sound(0);
    }
    sound_open_ = true;
    start_ = std::chrono::steady_clock::now();
    if (audio_.id() != 0) {
        SDL_PauseAudioDevice(audio_.id(), 0);
    }
}

void WindowHost::audio_callback(void* /*unused*/, Uint8* stream, int bytes) {
    pc_sound_render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                            static_cast<std::size_t>(bytes) / sizeof(std::int16_t)));
}

std::uint64_t WindowHost::wall_us() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

std::uint64_t WindowHost::now_us() const { return virtual_time_ ? virtual_us_.load() : wall_us(); }

void WindowHost::poll_step() {
    if (virtual_time_) {
        advance_virtual_to(virtual_us_.load() + VIRTUAL_POLL_STEP_US);
    }
}

void WindowHost::advance_virtual_to(std::uint64_t us) {
    if (us > virtual_us_.load()) {
        virtual_us_.store(us);
        queue_sound(us);
    }
    const std::uint64_t wall = wall_us();
    if (wall > us + PACE_SLACK_US) {
        start_ += std::chrono::microseconds(wall - us - PACE_SLACK_US);
    }
    if (us <= std::max(wall + PACE_AHEAD_US, answer_until_us_)) {
        return;
    }
    for (std::uint64_t now = wall; now < us && !woken_.load(); now = wall_us()) {
        const std::uint64_t left = us - now;
        if (left < 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(left));
        } else if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint64_t>(left / 1000, 10))) == 1) {
            break;
        }
    }
}

void WindowHost::queue_sound(std::uint64_t us) {
    if (audio_.id() == 0) {
        pc_sound_advance_to(us);
        return;
    }
    queued_.clear();
    // A game that fell behind the device finds it short: silence keeps the lead, and the sound later.
    const std::uint64_t samples_ahead = SDL_GetQueuedAudioSize(audio_.id()) / sizeof(std::int16_t);
    const std::uint64_t lead_samples = QUEUE_LEAD_US * rate_ / 1'000'000;
    if (samples_ahead < lead_samples) {
        queued_.resize(lead_samples - samples_ahead);
    }
    pc_sound_advance_rendering(us, queued_);
    SDL_QueueAudio(audio_.id(), queued_.data(), static_cast<Uint32>(queued_.size() * sizeof(std::int16_t)));
}

void WindowHost::wake() {
    woken_.store(true);
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event);
}

void WindowHost::follow_sound() {
    if (audio_.id() == 0) {
        pc_sound_advance_to(now_us());
    }
}

bool WindowHost::take_events() {
    woken_.store(false);
    if (virtual_time_) {
        // One take a machine time: a replay feeds what came at the first pass that reaches its time.
        if (std::exchange(taken_at_us_, virtual_us_.load()) == virtual_us_.load()) {
            return false;
        }
    }
    follow_sound();
    // One look at the window system a pass; SDL_PollEvent would ask it again for every event it hands out.
    SDL_PumpEvents();
    bool any = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        handle(event);
        any = true;
    }
    if (any && virtual_time_) {
        answer_until_us_ = virtual_us_.load() + PACE_ANSWER_US;
    }
    return any;
}

void WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            quit_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            expose_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            repaint_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                   event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // The releases of keys and buttons held now go to another window, or nowhere: let them go here, or
            // the program would see them held for good.
            input_.release_all();
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            input_.release_buttons();
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
            if (event.key.repeat == 0) {
                toggle_fullscreen();
            }
            break;
        }
        if (const auto host_key = pc_key_from_sdl(key.scancode, key.mod)) {
            input_.key_down(static_cast<std::size_t>(key.scancode), *host_key);
            key_unread_ = true;
        }
        break;
    }
    case SDL_KEYUP: input_.key_up(static_cast<std::size_t>(event.key.keysym.scancode)); break;
    case SDL_MOUSEMOTION:
        if (warped_to_ && warped_to_->x == event.motion.x && warped_to_->y == event.motion.y) {
            warped_to_.reset();
            break;
        }
        input_.pointer(input_.buttons(), driver_point(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const std::uint16_t mask = button_mask(event.button.button);
        if (mask == 0) {
            break;
        }
        input_.button(mask, event.type == SDL_MOUSEBUTTONDOWN, driver_point(event.button.x, event.button.y));
        break;
    }
    default: break;
    }
}

Layout WindowHost::layout() const {
    int window_w = 1;
    int window_h = 1;
    int output_w = 1;
    int output_h = 1;
    SDL_GetWindowSize(window_.get(), &window_w, &window_h);
    // The window surface has the window's size in pixels.
    SDL_GetWindowSizeInPixels(window_.get(), &output_w, &output_h);
    return {pc_window_letterbox(output_w, output_h, options_.aspect), double(output_w) / std::max(1, window_w),
            double(output_h) / std::max(1, window_h)};
}

DriverPoint WindowHost::driver_point(int window_x, int window_y) const {
    const Layout at = layout();
    return host_driver_point(window_x * at.window_to_output_x - at.dest.x, window_y * at.window_to_output_y - at.dest.y,
                             at.dest.w, at.dest.h);
}

void WindowHost::warp_pointer(std::uint16_t x, std::uint16_t y) {
    // Only a pointer that is over our window follows the program; elsewhere it belongs to the user.
    if (SDL_GetMouseFocus() != window_.get()) {
        return;
    }
    const Layout at = layout();
    const HostPoint in_frame = host_point_of({x, y}, at.dest.w, at.dest.h);
    const SDL_Point to{static_cast<int>((at.dest.x + in_frame.x) / at.window_to_output_x),
                       static_cast<int>((at.dest.y + in_frame.y) / at.window_to_output_y)};
    SDL_WarpMouseInWindow(window_.get(), to.x, to.y);
    warped_to_ = to;
}

void WindowHost::toggle_fullscreen() {
    SDL_Window* window = window_.get();
    repaint_ = true;
    if (covering_) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, covering_->w, covering_->h);
        SDL_SetWindowPosition(window, covering_->x, covering_->y);
        covering_.reset();
        return;
    }
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (fullscreen || !x11_ || window_x11_managed(window)) {
        SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Without a window manager nobody makes the window fullscreen, while SDL would take the display's size for
    // the window's: the window covers the display itself, and the sizes SDL reports stay the real ones.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) {
        return;
    }
    SDL_Rect before{};
    SDL_GetWindowPosition(window, &before.x, &before.y);
    SDL_GetWindowSize(window, &before.w, &before.h);
    covering_ = before;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
}

HostBackend::Presented WindowHost::present() {
    const std::string_view caption = pc_video_caption();
    if (const std::string_view title = caption.empty() ? "zeplo" : caption; title != title_) {
        title_ = title;
        SDL_SetWindowTitle(window_.get(), title_.c_str());
        if (x11_) {
            window_x11_set_title(window_.get(), title_);
        }
    }
    return display_.present(now_us(), repaint_ || expose_, [this] { draw(); });
}

SDL_Surface* WindowHost::canvas_for(SDL_Surface* surface) {
    if (surface->format->BytesPerPixel == 4 || colormap_) {
        canvas_.reset();
        return surface;
    }
    if (!canvas_ || canvas_->w != surface->w || canvas_->h != surface->h) {
        canvas_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
    }
    return canvas_.get();
}

// Scales what changed into the window surface and sends only that to the window system.
void WindowHost::draw() {
    SDL_Surface* const surface = SDL_GetWindowSurface(window_.get());
    SDL_Surface* const canvas = surface != nullptr ? canvas_for(surface) : nullptr;
    if (canvas == nullptr) {
        // Nothing to draw into: what changed until now is dropped; the next size change repaints.
        display_.damage().take_rects();
        return;
    }
    // A new surface (the window's size changed) holds nothing yet.
    if (surface != surface_) {
        surface_ = surface;
        repaint_ = true;
    }
    if (colormap_) {
        colormap_->show(display_.palette());
        canvas_palette_ = colormap_->pixels();
    } else {
        for (std::size_t i = 0; i < canvas_palette_.size(); ++i) {
            const std::uint32_t rgb = display_.palette()[i];
            canvas_palette_[i] = SDL_MapRGB(canvas->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        }
    }
    if (repaint_) {
        display_.damage().mark_all();
        // All 256 cells of a colour map are the frame's: its letterbox shows colour 0, as a VGA's border does.
        SDL_FillRect(canvas, nullptr, colormap_ ? canvas_palette_[0] : SDL_MapRGB(canvas->format, 0, 0, 0));
    }
    const PixelRect box = pc_window_letterbox(surface->w, surface->h, options_.aspect);
    std::vector<SDL_Rect> drawn;
    if (SDL_LockSurface(canvas) == 0) {
        for (const PixelRect& part : display_.damage().take_rects()) {
            const PixelRect at = pc_window_draw_part(display_.damage().copy(), canvas_palette_, box, part,
                                                     canvas->pixels, canvas->pitch, canvas->format->BytesPerPixel);
            if (at.w > 0 && at.h > 0) {
                drawn.push_back({at.x, at.y, at.w, at.h});
            }
        }
        SDL_UnlockSurface(canvas);
    }
    if (repaint_) {
        drawn.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (canvas != surface) {
        for (const SDL_Rect& rect : drawn) {
            SDL_Rect to = rect;
            SDL_BlitSurface(canvas, &rect, surface, &to);
        }
    }
    if (expose_) {
        drawn.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    }
    if (!drawn.empty()) {
        SDL_UpdateWindowSurfaceRects(window_.get(), drawn.data(), static_cast<int>(drawn.size()));
    }
    repaint_ = false;
    expose_ = false;
}

void WindowHost::sleep_until(std::uint64_t due_us) {
    if (virtual_time_) {
        advance_virtual_to(due_us);
        return;
    }
    // A key just typed is read by the main line's next keyboard poll, which may come after a poll of another
    // device: that one must not sleep first.
    if (std::exchange(key_unread_, false)) {
        follow_sound();
        return;
    }
    const std::uint64_t now = now_us();
    if (due_us > now) {
        const std::uint64_t left = std::min(due_us - now, LONGEST_SLEEP_US);
        if (left >= 1000) {
            // Whole milliseconds in the event wait, so a host event ends the sleep at once; the rest below.
            SDL_WaitEventTimeout(nullptr, static_cast<int>(left / 1000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(left));
        }
    }
    follow_sound();
}

}  // namespace

std::unique_ptr<HostBackend> host_make_window(const HostOptions& options) {
    const bool driver_named = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    // libwayland says in a line of its own that it finds no socket without XDG_RUNTIME_DIR (under su, in a
    // container), and SDL goes on to X11 anyway: X11 alone, then.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool x11_only =
        !driver_named && std::getenv("XDG_RUNTIME_DIR") == nullptr && (wayland == nullptr || wayland[0] != '/');
    if (x11_only) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    // Ending signals are the host skeleton's: a request to close, like the close button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::unique_ptr<HostBackend> host;
    try {
        host = std::make_unique<WindowHost>(options, driver_named);
    } catch (...) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        throw;
    }
    // The choice was for this start only; the user's own is still SDL_VIDEODRIVER.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return host;
}
