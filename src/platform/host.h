#pragma once
// The host: which machine runs the virtual PC, and the command-line options every program that opens the
// screen shares. Main line only.
//
// Two contexts, never interleaved:
// - the main line: the program's own code. It polls; every device call that may take time (a state query,
//   a key poll, a wait, the retrace) first runs pc_host_pump.
// - interrupt context: mouse events, delivered on the main line inside pc_host_pump, one at a time and never
//   while a handler (or a hook it calls) is still running; and timer interrupts, run by the sound side with
//   the interrupt lock held (timer.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class OplCore : std::uint8_t { nuked, mame };

struct HostOptions {
    bool headless = false;                          // --headless: no window and no audio device, virtual time
    std::optional<std::filesystem::path> script;    // --script FILE: timed input (either host)
    std::optional<std::filesystem::path> data_dir;  // --data DIR
    int scale = 0;                                  // --scale N: window scale; 0 picks one that fits the display
    bool fullscreen = false;                        // --fullscreen
    bool aspect = true;                             // --no-aspect turns the 4:3 correction off
    bool mute = false;                              // --mute: no audio device, no FM chip
    OplCore opl = OplCore::nuked;                   // --opl nuked|mame
    std::optional<std::filesystem::path> wav;       // --wav FILE: everything sounded, 16-bit PCM
    std::optional<std::filesystem::path> opl_log;   // --opl-log FILE: every chip register write
};

// Parses the host option at args[0] (with its value at args[1] when it takes one). Returns how many arguments
// it used: 0 when args[0] is not a host option. A bad or missing value throws HostOptionError.
struct HostOptionError {
    std::string message;  // one line, for stderr
};
int pc_parse_host_option(std::span<const std::string_view> args, HostOptions& options);
// The host options, one per line, for --help texts.
std::string_view pc_host_options_help();

// Thrown out of pc_host_pump (and so out of any device call that waits or polls) when the user closes the
// window or the script has ended. The program catches it at its entry and runs its normal shut-down; no
// device call throws it again after it was thrown once.
struct HostQuit {};

// Starts the chosen host: reads and checks the script (a malformed line throws HostScriptError), sets the data
// directory, opens the window and audio device (window host). Stop it once, after the program's shut-down.
struct HostScriptError {
    std::string message;  // "FILE:LINE: what is wrong"
};
// Before the first start and after a stop (module tests), the devices run on a headless virtual clock that
// has no script and never ends.
void pc_host_start(const HostOptions& options);
void pc_host_stop();
bool pc_host_running();

// Delivers pending host events (keys, mouse events, window events), runs due script commands, presents the
// frame when it or the colour table changed (at most once per display refresh) and, in the headless host,
// lets 1 ms of virtual time pass, so busy loops make progress. Throws HostQuit (see above), and
// HostScriptError "FILE:LINE: ..." when a script's shot or dump cannot be written.
void pc_host_pump();
// Lets machine time run until `deadline_us` (clock.h), delivering events meanwhile. The window host blocks in
// its event wait; the headless host advances virtual time. Throws HostQuit.
void pc_host_wait_until(std::uint64_t deadline_us);

// Writes the visible screen as a 320 x 200 RGB PNG through the colour table (6-bit values widened to 8 bits)
// and the raw capture (64,000 frame bytes, then the 768 colour-table bytes). Both throw std::runtime_error
// with a one-line message when the file cannot be written.
void pc_capture_png(const std::filesystem::path& file);
void pc_capture_dump(const std::filesystem::path& file);
