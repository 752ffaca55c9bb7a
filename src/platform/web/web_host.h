#pragma once
// The web host: the game in a browser page, on emscripten's html5.h and Web Audio (web_host.cpp, with the
// page's side in web_library.js and web_pre.js).
#include <memory>

#include "platform/hosts/host_common.h"

// The data directory (--data) must lie in the browser's storage that web_pre.js mounts; the build's data files
// are unpacked into it, all but a stage file the player keeps there.
std::unique_ptr<HostBackend> host_make_web(const HostOptions& options);
