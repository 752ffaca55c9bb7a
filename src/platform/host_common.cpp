// The host skeleton: starting and stopping a host, the delivery pass that every poll and wait makes, the
// script's end and the one HostQuit.
#include "platform/host_common.h"

#include <algorithm>
#include <atomic>

#include "platform/device_feed.h"
#include "platform/files.h"
#include "platform/mouse_driver.h"
#include "platform/script.h"
#include "platform/video.h"

namespace {

struct HostState {
    std::unique_ptr<HostBackend> backend;  // null while no host runs
    ScriptRunner script;
    bool script_ends_run = false;  // a script, or the headless host without one: its end ends the program
    bool ended = false;            // the script ended in an earlier pass
    bool quit_thrown = false;      // HostQuit is thrown once only
    std::uint64_t present_due = HOST_NEVER;
};

HostState g_host;
// The running host, for the clock, which the sound side's thread reads too.
std::atomic<HostBackend*> g_active{nullptr};

HostBackend& backend() {
    if (HostBackend* active = g_active.load(std::memory_order_acquire)) {
        return *active;
    }
    // Module tests call the devices without a host: they get virtual time that never ends.
    static const std::unique_ptr<HostBackend> untimed = host_make_headless(HostOptions{}, false);
    return *untimed;
}

bool host_started() { return g_host.backend != nullptr; }

// One delivery pass: host events, due script commands, mouse events, presentation. True when anything
// happened that the program may want to react to at once. A handler that waits runs passes of its own inside
// this one: keys, script and time go on, and the mouse driver holds its events back until the handler returns.
bool pass(HostBackend& host) {
    if (g_host.ended && !g_host.quit_thrown) {
        g_host.quit_thrown = true;
        throw HostQuit{};
    }
    const MouseWarp warp = pc_mouse_take_warp();
    if (warp.pending) {
        g_host.script.pointer_moved(warp.x, warp.y);
        host.warp_pointer(warp.x, warp.y);
    }
    bool busy = host.take_events();
    if (host.quit_requested() && !g_host.quit_thrown) {
        g_host.quit_thrown = true;
        throw HostQuit{};
    }
    if (g_host.script_ends_run) {
        busy = g_host.script.run_due(host.now_us()) || busy;
    }
    pc_mouse_deliver_events();
    const HostBackend::Presented presented = host.present();
    g_host.present_due = presented.due_us;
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
    std::uint64_t due = g_host.present_due;
    if (g_host.script_ends_run && !g_host.quit_thrown) {
        due = std::min(due, g_host.script.next_due_us());
    }
    return due;
}

}  // namespace

std::uint64_t host_now_us() { return backend().now_us(); }

std::uint32_t host_seconds_of_day() { return backend().seconds_of_day(); }

std::array<std::uint32_t, 256> host_visible_palette() {
    std::array<std::uint32_t, 256> palette{};
    if (pc_video_shows_frame()) {
        const auto dac = pc_dac_table();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = std::uint32_t{pc_dac_to_8bit(dac[i * 3])} << 16 |
                         std::uint32_t{pc_dac_to_8bit(dac[i * 3 + 1])} << 8 | pc_dac_to_8bit(dac[i * 3 + 2]);
        }
    }
    return palette;
}

void host_convert_frame(std::span<const std::uint8_t, VIDEO_FRAME_BYTES> frame,
                        const std::array<std::uint32_t, 256>& palette, void* rows, int pitch_bytes) {
    const auto pitch = static_cast<std::size_t>(pitch_bytes);
    for (std::size_t y = 0; y < VIDEO_HEIGHT; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(rows) + y * pitch);
        const std::uint8_t* source = frame.data() + y * VIDEO_WIDTH;
        for (std::size_t x = 0; x < VIDEO_WIDTH; ++x) {
            row[x] = palette[source[x]];
        }
    }
}

void pc_host_start(const HostOptions& options) {
    pc_host_stop();
    // The whole script is checked before anything opens or runs.
    Script script = options.script ? script_load(*options.script) : Script{};
    if (options.data_dir) {
        pc_files_set_data_dir(*options.data_dir);
    }
    pc_devices_reset();
    pc_video_reset();
    pc_mouse_host_set_present(true);

    g_host = HostState{};
    g_host.script = ScriptRunner(std::move(script));
    g_host.script_ends_run = options.headless || options.script.has_value();
    g_host.backend = options.headless ? host_make_headless(options, true) : host_make_window(options);
    g_active.store(g_host.backend.get(), std::memory_order_release);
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
    // The host closes its audio device and the sound side while its clock still answers.
    g_host.backend.reset();
    g_active.store(nullptr, std::memory_order_release);
    g_host = HostState{};
}

bool pc_host_running() { return host_started(); }

void host_pump_expecting(std::uint64_t change_us) {
    HostBackend& host = backend();
    host.poll_step();
    if (pass(host) || !host.sleeps_when_idle()) {
        return;
    }
    host.sleep_until(std::min(change_us, next_due(host.now_us())));
    pass(host);
}

void pc_host_pump() { host_pump_expecting(HOST_NEVER); }

void pc_host_wait_until(std::uint64_t deadline_us) {
    HostBackend& host = backend();
    pass(host);
    while (host.now_us() < deadline_us) {
        host.sleep_until(std::min(deadline_us, next_due(host.now_us())));
        pass(host);
    }
}
