// Chooses the host the options ask for.
#include "platform/host.h"

#include "platform/hosts/host_common.h"
#include "platform/window/window_host.h"

void pc_host_start(const HostOptions& options) {
    host_start(options, options.headless ? host_make_headless : host_make_window);
}
