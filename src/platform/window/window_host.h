#pragma once
// The window host on SDL2 (host_window.cpp).
#include <memory>

#include "platform/hosts/host_common.h"

std::unique_ptr<HostBackend> host_make_window(const HostOptions& options);
