#pragma once
// Stopping the running host and asking whether one runs; what a script's checks throw. Main line only.
#include <string>

// A script that cannot be read or has a malformed line, found when the host starts.
struct HostScriptError {
    std::string message;  // "FILE:LINE: what is wrong"
};

// Stops the running host once, after the program's shut-down: closes its window, audio device and sound side.
// Does nothing when no host runs. Afterwards (and before the first start) the devices run on their own
// virtual clock that has no script and never ends.
void pc_host_stop();
bool pc_host_running();
// The signal (SIGTERM, SIGHUP or SIGINT) that asked the last host to close, once it has stopped; 0 when none
// did. Such a signal is a request to close like the window's close button: polls and waits throw HostQuit.
int pc_host_quit_signal();
