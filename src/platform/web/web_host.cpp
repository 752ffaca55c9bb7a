// The web host: the frame through the colour table on the page's canvas, the browser's keys and pointer fed
// into the devices, the sound side rendering the blocks the Web Audio output asks for. The game's busy loops
// never return to the browser, so every wait and now and then a busy poll give the thread back (web_wait) and
// resume where they were; events and audio blocks are handled in those gaps.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/devices/device_feed.h"
#include "platform/devices/files.h"
#include "platform/devices/sound_devices.h"
#include "platform/devices/video.h"
#include "platform/hosts/host_kit.h"
#include "platform/sound/sound_side.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace {

// How often a change in the data directory is looked for, to keep it in the browser's storage.
constexpr std::uint64_t STORE_CHECK_US = 1'000'000;
// The longest the main line sleeps in one turn it gives the page: the page's events end it early, so with
// nothing due it wakes only for the store check. A script's pointer moves are no page events and reach a loop
// that sleeps only when it wakes: a script run wakes often, as the headless host it is compared with polls.
constexpr std::uint64_t IDLE_SLICE_US = STORE_CHECK_US;
constexpr std::uint64_t SCRIPT_IDLE_SLICE_US = 50'000;
// The longest a busy stretch keeps the thread before the page gets a turn to paint and to deliver events and
// audio.
constexpr std::uint64_t BUSY_SLICE_US = 10'000;
// In virtual time (a game recorded, or a recording replayed) machine time runs ahead of
// the page's clock by this much before the host gives the page a turn until the clock has caught up, and by
// more while the game answers a host event; a game that fell behind is let off this much at most.
constexpr std::uint64_t PACE_AHEAD_US = 4'000;
constexpr std::uint64_t PACE_ANSWER_US = 10'000;
constexpr std::uint64_t PACE_SLACK_US = 100'000;
// The most sound rendered ahead of the audio output in virtual time; more (a hidden page's stopped output) is
// dropped.
constexpr std::size_t RENDERED_AHEAD_SAMPLES = OPL_NATIVE_RATE_HZ / 4;
// Samples per audio block: about 41 ms at the chip's rate, which the main line's slices leave room for.
constexpr int AUDIO_BLOCK_SAMPLES = 2048;
// Where the page unpacks the build's data files; the data directory is the browser's storage.
const std::filesystem::path PACKED_DATA_DIR = "/pack";
constexpr std::string_view STAGE_FILE = "zeplo.stg";

// The audio callback's state: set once the browser has started the stream, which from then on clocks the
// sound side.
struct AudioStream {
    bool running = false;
    std::array<std::int16_t, AUDIO_BLOCK_SAMPLES> block{};
    // In virtual time the main line renders the samples as machine time passes; the callback takes them here.
    bool from_main_line = false;
    std::vector<std::int16_t> rendered;
    std::size_t taken = 0;
};
AudioStream audio;

// Copies the build's data files into the data directory, all but a stage file the player already keeps there:
// the pictures and songs follow the build, the stages are the player's.
void web_unpack_data(const std::filesystem::path& data_dir) {
    std::error_code error;
    bool kept_stages = false;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir, error)) {
        kept_stages = kept_stages || pc_files_same_name(entry.path().filename().string(), STAGE_FILE);
    }
    for (const auto& entry : std::filesystem::directory_iterator(PACKED_DATA_DIR, error)) {
        const std::string name = entry.path().filename().string();
        if (kept_stages && pc_files_same_name(name, STAGE_FILE)) {
            continue;
        }
        std::filesystem::copy_file(entry.path(), data_dir / name, std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
}

// The newest change in the data directory, to see when the game has saved its stages.
std::filesystem::file_time_type newest_change(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::file_time_type newest{};
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        newest = std::max(newest, entry.last_write_time(error));
    }
    return newest;
}

std::uint16_t button_mask(int button) {
    switch (button) {
    case 0: return 1;
    case 2: return 2;
    case 1: return 4;
    default: return 0;
    }
}

class WebHost final : public HostBackend {
public:
    explicit WebHost(const HostOptions& options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void begin() override;
    std::uint64_t now_us() const override;
    void poll_step() override;
    bool take_events() override;
    Presented present() override;
    bool sleeps_when_idle() const override { return !virtual_time_; }
    void sleep_until(std::uint64_t due_us) override;
    // A pointer event of the page (web_pointer_event); true when the browser's own handling is to be prevented.
    bool on_pointer(WebPointer kind, int button, double x, double y, double width, double height);

private:
    // A browser event as the callbacks saw it, fed into the devices by the next delivery pass.
    struct Event {
        enum class Kind : std::uint8_t { pointer, key_down, key_up, page_left } kind;
        std::uint16_t buttons;  // pointer: driver mask held
        DriverPoint at;         // pointer
        std::size_t key_id;     // key_down, key_up: the key's HID usage
        HostKey key;            // key_down
    };

    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL on_blur(int type, const EmscriptenFocusEvent* event, void* self);
    static EM_BOOL on_visibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    void leave_page();
    void follow_sound();
    std::uint64_t wall_us() const;
    void advance_virtual_to(std::uint64_t us);
    void give_turn(double ms);
    void check_store();

    double start_ms_ = emscripten_get_now();
    HostOptions options_;
    bool virtual_time_ = host_virtual_time(options_);
    std::uint64_t virtual_us_ = 0;
    std::uint64_t taken_at_us_ = MACHINE_NEVER;
    std::uint64_t answer_until_us_ = 0;  // machine time up to which the game answering a host event runs freely
    std::uint64_t idle_slice_us_ = options_.script ? SCRIPT_IDLE_SLICE_US : IDLE_SLICE_US;
    std::filesystem::path data_dir_;
    bool audio_open_ = false;
    bool sound_open_ = false;
    std::uint64_t last_turn_us_ = 0;

    std::vector<Event> events_;
    std::uint16_t buttons_ = 0;  // as the page's events have them, for which events the page keeps
    bool inside_ = false;        // the pointer is over the screen
    HostInput input_;

    HostDisplay display_;
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(VIDEO_FRAME_BYTES);
    std::string title_;

    std::uint64_t next_store_check_us_ = 0;
    std::filesystem::file_time_type stored_change_{};
};

WebHost::WebHost(const HostOptions& options) : options_(options), data_dir_(options.data_dir.value_or(".")) {
    web_unpack_data(data_dir_);
    stored_change_ = newest_change(data_dir_);
    web_store_sync();
    web_pointer_listen(this);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::on_key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebHost::on_blur);
    emscripten_set_visibilitychange_callback(this, true, &WebHost::on_visibility);
    if (!options_.mute) {
        audio_open_ = web_audio_open(OPL_NATIVE_RATE_HZ, AUDIO_BLOCK_SAMPLES);
    }
}

WebHost::~WebHost() {
    web_pointer_unlisten();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    if (audio_open_) {
        web_audio_close();
        audio.running = false;
    }
    if (sound_open_) {
        pc_sound_close();
    }
    check_store();
    if (options_.script) {
        web_publish_captures();
        web_script_done();
    }
    web_game_ended();
}

void WebHost::begin() {
    // The chip is there from the start, so the game finds it; until the browser lets the audio start (the
    // first click or key) the sound side follows the clock and renders nothing.
    pc_sound_open(host_sound_options(options_), OPL_NATIVE_RATE_HZ, audio_open_);
    sound_open_ = true;
    audio.from_main_line = virtual_time_;
}

std::uint64_t WebHost::wall_us() const {
    return static_cast<std::uint64_t>(std::max(0.0, (emscripten_get_now() - start_ms_) * 1000.0));
}

std::uint64_t WebHost::now_us() const { return virtual_time_ ? virtual_us_ : wall_us(); }

void WebHost::advance_virtual_to(std::uint64_t us) {
    if (us > virtual_us_) {
        virtual_us_ = us;
        if (audio.running) {
            if (audio.rendered.size() - audio.taken > RENDERED_AHEAD_SAMPLES) {
                audio.taken = audio.rendered.size();
            }
            audio.rendered.erase(audio.rendered.begin(), audio.rendered.begin() + static_cast<long>(audio.taken));
            audio.taken = 0;
            pc_sound_advance_rendering(us, audio.rendered);
        } else {
            pc_sound_advance_to(us);
        }
    }
    const std::uint64_t wall = wall_us();
    if (wall > us + PACE_SLACK_US) {
        start_ms_ += static_cast<double>(wall - us - PACE_SLACK_US) / 1000.0;
    }
    if (us > std::max(wall + PACE_AHEAD_US, answer_until_us_)) {
        // A host event (web_wake) ends the turn early.
        give_turn(static_cast<double>(us - wall) / 1000.0);
    } else if (wall_us() - last_turn_us_ >= BUSY_SLICE_US) {
        give_turn(0);
    }
}

void WebHost::give_turn(double ms) {
    web_wait(ms);
    last_turn_us_ = wall_us();
}

void WebHost::poll_step() {
    if (virtual_time_) {
        advance_virtual_to(virtual_us_ + VIRTUAL_POLL_STEP_US);
        return;
    }
    // A loop that keeps finding work would keep the page from painting and from hearing its user.
    if (wall_us() - last_turn_us_ >= BUSY_SLICE_US) {
        give_turn(0);
    }
}

void WebHost::follow_sound() {
    if (!audio.running && !virtual_time_) {
        pc_sound_advance_to(now_us());
    }
}

bool WebHost::take_events() {
    // One take a machine time: a replay feeds what came at the first pass that reaches its time.
    if (virtual_time_ && std::exchange(taken_at_us_, virtual_us_) == virtual_us_) {
        return false;
    }
    follow_sound();
    check_store();
    if (options_.script) {
        web_publish_captures();
    }
    const bool any = !events_.empty();
    for (const Event& event : events_) {
        switch (event.kind) {
        case Event::Kind::pointer: input_.pointer(event.buttons, event.at); break;
        case Event::Kind::key_down: input_.key_down(event.key_id, event.key); break;
        case Event::Kind::key_up: input_.key_up(event.key_id); break;
        case Event::Kind::page_left: input_.release_all(); break;
        }
    }
    events_.clear();
    if (any && virtual_time_) {
        answer_until_us_ = virtual_us_ + PACE_ANSWER_US;
    }
    return any;
}

void WebHost::check_store() {
    const std::uint64_t now = now_us();
    if (now < next_store_check_us_) {
        return;
    }
    next_store_check_us_ = now + STORE_CHECK_US;
    const auto change = newest_change(data_dir_);
    if (change != stored_change_) {
        stored_change_ = change;
        web_store_sync();
    }
}

bool WebHost::on_pointer(WebPointer kind, int button, double x, double y, double width, double height) {
    const std::uint16_t mask = button_mask(button);
    if (kind == WebPointer::press) {
        buttons_ = static_cast<std::uint16_t>(buttons_ | mask);
    } else if (kind == WebPointer::release) {
        if ((buttons_ & mask) == 0) {
            return false;
        }
        buttons_ = static_cast<std::uint16_t>(buttons_ & ~mask);
    }
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    // The page around the screen keeps its pointer unless a button pressed on the screen is still held.
    if (kind == WebPointer::move && !inside && buttons_ == 0 && !inside_) {
        return false;
    }
    inside_ = inside;
    events_.push_back({Event::Kind::pointer, buttons_, host_driver_point(x, y, width, height), 0, {}});
    web_wake();
    // A press on the screen is the game's: no text selection, no dragging, no focus moves.
    return kind != WebPointer::move;
}

EM_BOOL WebHost::on_key(int type, const EmscriptenKeyboardEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    const auto usage = web_usage_from_code(event->code);
    if (!usage || *usage >= HostInput::KEY_IDS) {
        return EM_FALSE;
    }
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        host.events_.push_back({Event::Kind::key_up, 0, {}, *usage, {}});
        web_wake();
        return EM_TRUE;
    }
    const auto key = pc_key_from_web({.code = event->code,
                                      .key = event->key,
                                      .shift = event->shiftKey != 0,
                                      .ctrl = event->ctrlKey != 0,
                                      .alt = event->altKey != 0});
    if (!key) {
        return EM_FALSE;
    }
    host.events_.push_back({Event::Kind::key_down, 0, {}, *usage, *key});
    web_wake();
    // The browser's own meaning of the key (F1's help, Backspace's page back) would take the page away from the
    // game. The page passes on only the keys that are the game's (keys.js).
    return EM_TRUE;
}

void WebHost::leave_page() {
    // The releases of keys and buttons held now go elsewhere: let them go here, or the program would see them
    // held for good.
    buttons_ = 0;
    inside_ = false;
    events_.push_back({Event::Kind::page_left, 0, {}, 0, {}});
    web_wake();
}

EM_BOOL WebHost::on_blur(int /*type*/, const EmscriptenFocusEvent* /*event*/, void* self) {
    static_cast<WebHost*>(self)->leave_page();
    return EM_FALSE;
}

EM_BOOL WebHost::on_visibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* self) {
    if (event->hidden != 0) {
        static_cast<WebHost*>(self)->leave_page();
    }
    return EM_FALSE;
}

HostBackend::Presented WebHost::present() {
    // The page's title is the window's: the stage, the editor, a save.
    const std::string_view caption = pc_video_caption();
    if (const std::string_view title = caption.empty() ? "zeplo" : caption; title != title_) {
        title_ = title;
        web_set_title(title_.c_str());
    }
    return display_.present(now_us(), false, [this] {
        // The canvas takes red, green, blue and alpha bytes in that order: the colour table in that order.
        std::array<std::uint32_t, 256> canvas_palette{};
        std::transform(display_.palette().begin(), display_.palette().end(), canvas_palette.begin(),
                       [](std::uint32_t rgb) {
                           return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
                       });
        // The canvas takes the whole frame each time.
        pc_video_convert_frame(display_.damage().copy(), canvas_palette, rgba_.data(), VIDEO_WIDTH * 4);
        web_show_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
        display_.damage().clear();
    });
}

void WebHost::sleep_until(std::uint64_t due_us) {
    if (virtual_time_) {
        advance_virtual_to(due_us);
        return;
    }
    const std::uint64_t now = now_us();
    const std::uint64_t left = due_us > now ? std::min(due_us - now, idle_slice_us_) : 0;
    give_turn(static_cast<double>(left) / 1000.0);
    follow_sound();
}

}  // namespace

// The audio output's request (web_library.js): the next block of samples, rendered by the sound side. Called
// between the main line's slices, so never while it runs; where it stopped with interrupts disabled, the block
// is silence and the sound side stays where it was.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* web_audio_render(int samples) {
    const auto count = static_cast<std::size_t>(std::clamp(samples, 0, AUDIO_BLOCK_SAMPLES));
    const std::span<std::int16_t> out(audio.block.data(), count);
    if (audio.from_main_line) {
        // What the main line rendered ahead, and silence where it has not got that far.
        audio.running = true;
        const std::size_t have = std::min(count, audio.rendered.size() - audio.taken);
        std::copy_n(audio.rendered.begin() + static_cast<long>(audio.taken), have, out.begin());
        std::fill(out.begin() + static_cast<long>(have), out.end(), std::int16_t{0});
        audio.taken += have;
    } else if (pc_interrupts_disabled_by_main_line()) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
    } else {
        audio.running = true;
        pc_sound_render(out);
    }
    return audio.block.data();
}

// The page's pointer events (web_library.js), with the pointer's place relative to the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE bool web_pointer_event(void* host, int kind, int button, double x, double y,
                                                       double width, double height) {
    return static_cast<WebHost*>(host)->on_pointer(static_cast<WebPointer>(kind), button, x, y, width, height);
}

std::unique_ptr<HostBackend> host_make_web(const HostOptions& options) { return std::make_unique<WebHost>(options); }
