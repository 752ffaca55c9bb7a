#pragma once
// The host: which machine runs the virtual PC, as the program sees it. Main line only.
//
// Two contexts, never interleaved:
// - the main line: the program's own code. It polls; every device call that may take time (a state query,
//   a key poll, a wait, the retrace) first runs a pass of the machine's event delivery.
// - interrupt context: mouse events, delivered on the main line inside that pass, one at a time and never
//   while a handler (or a hook it calls) is still running; and timer interrupts, run by the sound side with
//   the interrupt lock held (devices/timer.h).
#include "platform/devices/machine.h"
#include "platform/hosts/capture.h"
#include "platform/hosts/host_control.h"
#include "platform/hosts/host_options.h"

// Starts the chosen host: reads and checks the script (a malformed line throws HostScriptError), sets the data
// directory, opens the window and audio device (window host; a window that cannot open throws
// std::runtime_error with a one-line message) or runs headless in virtual time. Any device call that polls or
// waits then throws HostQuit (devices/machine.h) once the window is closed or the script has ended.
void pc_host_start(const HostOptions& options);
