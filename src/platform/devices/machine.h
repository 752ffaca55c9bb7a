#pragma once
// What the devices ask of the machine that runs them: its clock, a pass of its event delivery, a wait. The
// running host installs itself here (platform/hosts); the devices never know which host it is. Without one
// (module tests) the devices run on a machine of their own: virtual time that lets 1 ms pass per poll, jumps
// to a wait's deadline and never ends.
#include <cstdint>
#include <limits>

inline constexpr std::uint64_t MACHINE_NEVER = std::numeric_limits<std::uint64_t>::max();

// Virtual time, as the devices' own machine and the headless host keep it: a poll lets 1 ms pass, and the clock
// starts at midnight, so the same input always gives the same run.
inline constexpr std::uint64_t VIRTUAL_POLL_STEP_US = 1'000;
constexpr std::uint32_t pc_virtual_seconds_of_day(std::uint64_t now_us) {
    return static_cast<std::uint32_t>(now_us / 1'000'000 % 86'400);
}

// Thrown out of any device call that polls or waits when the user closes the window or the script has ended.
// The program catches it at its entry and runs its normal shut-down; no device call throws it again after it
// was thrown once.
struct HostQuit {};

class Machine {
public:
    virtual ~Machine() = default;
    // Machine time in microseconds since the machine started. Any thread.
    virtual std::uint64_t now_us() const = 0;
    // Whole seconds of the time of day, 0..86,399.
    virtual std::uint32_t seconds_of_day() const = 0;
    // One delivery pass for a busy loop: host events, mouse events, the frame shown. `change_us` is when what
    // the loop polls next changes (MACHINE_NEVER when it does not know; 0 when it has changed already and the
    // main line has not read it yet): an idle machine may sleep until then, and never while anything changed
    // that the main line has not yet had a chance to see.
    virtual void pump_expecting(std::uint64_t change_us) = 0;
    // Lets machine time run until `deadline_us`, delivering events meanwhile.
    virtual void wait_until(std::uint64_t deadline_us) = 0;
};

// The running host installs its machine when it starts and removes it (nullptr) when it stops.
void pc_machine_install(Machine* machine);
// The devices' own machine has no host to deliver events: the mouse driver plants its event delivery here
// once it has events queued, and every pass of that machine runs it, `entering` for the first pass of a call of
// the main line. A host's machine delivers them itself.
void pc_machine_plant_delivery(void (*deliver)(bool entering));

// The installed machine's calls; main line only, except pc_machine_now_us, which any thread may call.
std::uint64_t pc_machine_now_us();
std::uint32_t pc_machine_seconds_of_day();
void pc_machine_pump();
void pc_machine_pump_expecting(std::uint64_t change_us);
void pc_machine_wait_until(std::uint64_t deadline_us);
