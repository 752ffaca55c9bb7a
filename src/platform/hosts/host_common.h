#pragma once
// Inside the hosts: what a host brings to the virtual PC, and the skeleton that makes any of them the devices'
// machine. Only the hosts include this. Main line only, except now_us, which the sound side's thread may call.
#include <cstdint>
#include <memory>

#include "platform/devices/keyboard_layout.h"
#include "platform/devices/machine.h"
#include "platform/hosts/host_options.h"
#include "platform/sound/sound_side.h"

// One host: where machine time comes from, where host events come from, where the frame goes. What a host has
// nothing to do for has a default.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Called once the host is the running one (its clock answers pc_clock_now_us): opens the sound side and
    // starts the audio device.
    virtual void begin() {}
    // Machine time in microseconds since the host started. Any thread.
    virtual std::uint64_t now_us() const = 0;
    // Whole seconds of the time of day, 0..86,399: by default the host's own clock and time zone.
    virtual std::uint32_t seconds_of_day() const;
    // What a poll costs: the headless host lets 1 ms of machine time pass, the web host gives the page a turn
    // after a busy stretch, the window host does nothing.
    virtual void poll_step() {}
    // Feeds pending host events into the devices. True when any arrived.
    virtual bool take_events() { return false; }
    // The program moved the pointer (driver units): the window host moves the host pointer to match.
    virtual void warp_pointer(std::uint16_t /*x*/, std::uint16_t /*y*/) {}
    // True once the user has asked to close the program (the window's close button).
    virtual bool quit_requested() const { return false; }
    // Ends a sleep_until at once, or the next one if none is under way. Any thread.
    virtual void wake() {}
    // Shows the frame when it or the colour table changed and a display refresh is due.
    struct Presented {
        bool changed;          // the frame or the colour table changed since the previous call: the program draws
        std::uint64_t due_us;  // when a change not yet shown may be shown; MACHINE_NEVER when the display is up to date
    };
    virtual Presented present() { return {false, MACHINE_NEVER}; }
    // True when a poll that found nothing to do may sleep (the window and web hosts).
    virtual bool sleeps_when_idle() const { return false; }
    // Lets machine time run until `due_us` or the next host event, whichever comes first (the window host
    // wakes at least every 10 s, the web host gives the page turns of at most 50 ms); keeps the sound side up
    // to date where no audio device drives it.
    virtual void sleep_until(std::uint64_t due_us) = 0;
};

// Makes a host for the options. Each opens its window and audio device in its constructor, the sound side in
// begin(), and closes all in its destructor; a window that cannot be opened throws std::runtime_error with a
// one-line message.
using HostMaker = std::unique_ptr<HostBackend> (*)(const HostOptions& options);
std::unique_ptr<HostBackend> host_make_headless(const HostOptions& options);

// Starts a host made by `make`: checks the script, sets the data directory, resets the devices, makes the
// host and installs it as the devices' machine. What pc_host_start does once it has chosen the host.
void host_start(const HostOptions& options, HostMaker make);

// The sound side's options as the host options give them.
SoundSideOptions host_sound_options(const HostOptions& options);

// True when the host keeps virtual machine time, as the headless host does: always headless, and in any host
// while a game is recorded or a recording replays, so that the replay makes the same passes at the same machine
// times.
bool host_virtual_time(const HostOptions& options);

// What every host feeds into the devices goes through these, so --record writes it, whichever host runs.
void host_feed_mouse(std::uint16_t buttons, std::uint16_t x, std::uint16_t y);  // pc_mouse_host_event
void host_feed_key(KeyCode code);                                               // pc_kbd_host_key
void host_feed_release(std::uint8_t make);                                      // pc_kbd_host_release
