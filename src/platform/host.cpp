// Chooses the host the options ask for: headless, or the build's interactive host.
#include "platform/host.h"

#include "platform/hosts/host_common.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_host.h"
#else
#include "platform/window/window_host.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
constexpr HostMaker interactive_host = host_make_web;
#else
constexpr HostMaker interactive_host = host_make_window;
#endif

}  // namespace

void pc_host_start(const HostOptions& options) {
    host_start(options, options.headless ? host_make_headless : interactive_host);
}
