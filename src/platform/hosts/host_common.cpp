// The host skeleton: starting and stopping a host, the delivery pass that every poll and wait makes, the
// script's end and the one HostQuit.
#include "platform/hosts/host_common.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/cli/command_line.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/files.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video.h"
#include "platform/formats/output_file.h"
#include "platform/hosts/gif_capture.h"
#include "platform/hosts/host_control.h"
#include "platform/hosts/host_kit.h"
#include "platform/hosts/host_signals.h"
#include "platform/hosts/recording.h"
#include "platform/hosts/script.h"

namespace {

struct HostState {
    std::unique_ptr<EndingSignals> signals;  // taken while a host runs
    std::unique_ptr<HostBackend> backend;    // null while no host runs
    std::unique_ptr<Machine> machine;        // the backend as the devices' machine
    ScriptRunner script;
    bool script_ends_run = false;  // a script, or the headless host without one: its end ends the program
    bool ended = false;            // the script ended in an earlier pass
    bool quit_thrown = false;      // HostQuit is thrown once only
    std::uint64_t present_due = MACHINE_NEVER;
    std::unique_ptr<GifCapture> gif;  // --gif: taken every pass, after the display's turn
    std::unique_ptr<Recording> recording;    // --record
    std::optional<std::uint32_t> day_start;  // recorded or replayed: the time of day follows machine time
};

// Never destroyed: an exit() from anywhere (a library's fatal-error path) must not tear the host down from a
// static destructor, behind the program's back and perhaps on a display that is gone.
union UndestroyedHostState {
    HostState state;
    UndestroyedHostState() : state() {}
    ~UndestroyedHostState() {}
};
UndestroyedHostState g_undestroyed;
HostState& g_host = g_undestroyed.state;

// The backend that an ending signal wakes, from the signal thread.
std::atomic<HostBackend*> g_wake_target{nullptr};
int g_quit_signal = 0;

bool host_started() { return g_host.backend != nullptr; }

// One delivery pass: host events, due script commands, mouse events, presentation. True when anything
// happened that the program may want to react to at once. A handler that waits runs passes of its own inside
// this one: keys, script and time go on, and the mouse driver holds its events back until the handler returns.
bool pass(HostBackend& host) {
    if (g_host.ended && !g_host.quit_thrown) {
        g_host.quit_thrown = true;
        throw HostQuit{};
    }
    if (g_host.recording) {
        g_host.recording->pass(host.now_us());
    }
    const MouseWarp warp = pc_mouse_take_warp();
    if (warp.pending) {
        g_host.script.pointer_moved(warp.x, warp.y);
        host.warp_pointer(warp.x, warp.y);
    }
    bool busy = host.take_events();
    if ((host.quit_requested() || g_host.signals->received() != 0) && !g_host.quit_thrown) {
        g_host.quit_thrown = true;
        if (g_host.recording) {
            g_host.recording->quit(host.now_us());
        }
        throw HostQuit{};
    }
    if (g_host.script_ends_run) {
        busy = g_host.script.run_due(host.now_us()) || busy;
        // A recording's quit ends the run in the pass the user closed it in; a drifted replay ends at once.
        if (g_host.script.stopped() && !g_host.quit_thrown) {
            g_host.quit_thrown = true;
            throw HostQuit{};
        }
    }
    busy = pc_mouse_deliver_events() || busy;
    const HostBackend::Presented presented = host.present();
    g_host.present_due = presented.due_us;
    if (g_host.gif) {
        g_host.present_due = std::min(g_host.present_due, g_host.gif->take(host.now_us()));
    }
    busy = busy || presented.changed;
    if (g_host.script_ends_run && !g_host.quit_thrown && g_host.script.finished(host.now_us())) {
        g_host.ended = true;
    }
    return busy;
}

// When the next pass has something to do without a host event.
std::uint64_t next_due(std::uint64_t now) {
    if (g_host.ended && !g_host.quit_thrown) {
        return now;
    }
    std::uint64_t due = std::min(g_host.present_due, pc_mouse_packet_due_us());
    if (g_host.script_ends_run && !g_host.quit_thrown) {
        due = std::min(due, g_host.script.next_due_us());
    }
    return due;
}

// The running host as the devices' machine: every poll and wait is a delivery pass of the host.
class HostMachine final : public Machine {
public:
    explicit HostMachine(HostBackend& host) : host_(host) {}

    std::uint64_t now_us() const override { return host_.now_us(); }
    // A recorded or replayed run counts the time of day from its start in machine time, so the seed drawn
    // from it is the same.
    std::uint32_t seconds_of_day() const override {
        return g_host.day_start ? static_cast<std::uint32_t>((*g_host.day_start + host_.now_us() / 1'000'000) % 86'400)
                                : host_.seconds_of_day();
    }

    // Sleeps only when its first pass changed nothing and nothing that the polling loop reads had changed
    // before it; a host event ends the sleep, and the pass after it brings what came.
    void pump_expecting(std::uint64_t change_us) override {
        host_.poll_step();
        pc_mouse_machine_entered();
        if (pass(host_) || !host_.sleeps_when_idle()) {
            return;
        }
        const std::uint64_t now = host_.now_us();
        const std::uint64_t due = std::min({change_us, next_due(now), pc_mouse_hold_due_us()});
        if (due <= now) {
            return;
        }
        // What a poll waits for (a display refresh, the end of a hold) may come a little late: its sleep ends
        // on a whole millisecond from now, one wakeup where a remainder would take a second.
        host_.sleep_until(due == MACHINE_NEVER ? due : now + (due - now + 999) / 1000 * 1000);
        pass(host_);
    }

    void wait_until(std::uint64_t deadline_us) override {
        pc_mouse_machine_entered();
        pass(host_);
        while (host_.now_us() < deadline_us) {
            host_.sleep_until(std::min(deadline_us, next_due(host_.now_us())));
            pass(host_);
        }
    }

private:
    HostBackend& host_;
};

}  // namespace

std::uint32_t HostBackend::seconds_of_day() const { return host_local_seconds_of_day(); }

void host_start(const HostOptions& options, HostMaker make) {
    pc_host_stop();
    // The whole script is checked before anything opens or runs.
    Script script = options.script ? script_load(*options.script) : Script{};
    if (script.recording && script.recording->mute != options.mute) {
        throw HostScriptError{script.name + ":" + std::to_string(script.recording_line) +
                              (script.recording->mute ? ": recorded with --mute: replay it with --mute"
                                                      : ": recorded without --mute: replay it without")};
    }
    if (options.data_dir) {
        pc_files_set_data_dir(*options.data_dir);
    }
    pc_files_set_player_dir(options.player_dir);
    pc_output_clear_failures();
    pc_devices_reset();
    pc_video_reset();
    pc_mouse_host_set_present(true);

    g_host = HostState{};
    if (script.recording) {
        g_host.day_start = script.recording->start_seconds;
    }
    g_host.script = ScriptRunner(std::move(script));
    g_host.script_ends_run = options.headless || options.script.has_value();
    g_quit_signal = 0;
    // Before the host opens anything, so that the threads of its devices leave the signals to the waiter.
    g_host.signals = std::make_unique<EndingSignals>([] {
        if (HostBackend* target = g_wake_target.load()) {
            target->wake();
        }
    });
    HostOptions opened = options;
    opened.replaying = g_host.script.recording();
    try {
        if (options.gif) {
            g_host.gif = std::make_unique<GifCapture>(*options.gif, options.gif_scale, options.gif_aspect);
        }
        g_host.backend = make(opened);
    } catch (...) {
        g_host = HostState{};
        throw;
    }
    g_wake_target.store(g_host.backend.get());
    if (options.record) {
        if (!g_host.day_start) {
            g_host.day_start = g_host.backend->seconds_of_day();
        }
        g_host.recording = std::make_unique<Recording>(
            *options.record, RecordingHeader{std::string(cli_version()), *g_host.day_start, options.mute});
        if (!g_host.recording->ok()) {
            const std::string message = g_host.recording->message();
            g_wake_target.store(nullptr);
            g_host = HostState{};
            throw std::runtime_error(message);
        }
    }
    g_host.machine = std::make_unique<HostMachine>(*g_host.backend);
    pc_machine_install(g_host.machine.get());
    try {
        g_host.backend->begin();
    } catch (...) {
        pc_host_stop();
        throw;
    }
    // Without a script the headless host has nothing to do: it ends at the first poll.
    g_host.ended = g_host.script_ends_run && g_host.script.finished(g_host.backend->now_us());
}

void pc_host_stop() {
    if (!host_started()) {
        return;
    }
    g_quit_signal = g_host.signals->received();
    g_host.signals.reset();
    if (g_host.recording && !g_host.recording->close(g_host.backend->now_us())) {
        pc_output_report(g_host.recording->message());
    }
    g_wake_target.store(nullptr);
    if (g_host.gif) {
        g_host.gif->finish(g_host.backend->now_us());
    }
    // The host closes its audio device and the sound side while its clock still answers.
    g_host.backend.reset();
    pc_machine_install(nullptr);
    g_host = HostState{};
}

bool pc_host_running() { return host_started(); }

int pc_host_quit_signal() { return g_quit_signal; }

bool host_virtual_time(const HostOptions& options) {
    return options.headless || options.record.has_value() || options.replaying;
}

void host_feed_mouse(std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
    if (g_host.recording) {
        g_host.recording->mouse(g_host.backend->now_us(), buttons, x, y);
    }
    pc_mouse_host_event(buttons, x, y);
}

void host_feed_key(KeyCode code) {
    if (g_host.recording) {
        g_host.recording->press(g_host.backend->now_us(), code);
    }
    pc_kbd_host_key(code);
}

void host_feed_release(std::uint8_t make) {
    if (g_host.recording) {
        g_host.recording->release(g_host.backend->now_us(), make);
    }
    pc_kbd_host_release(make);
}

SoundSideOptions host_sound_options(const HostOptions& options) {
    return {.virtual_time = host_virtual_time(options),
            .core = options.opl,
            .wav = options.wav,
            .opl_log = options.opl_log};
}
