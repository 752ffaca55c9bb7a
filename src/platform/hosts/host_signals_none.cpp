// Ending signals where there are none to take (the browser page, which the browser ends by itself).
#include "platform/hosts/host_signals.h"

EndingSignals::EndingSignals(std::function<void()> /*arrived*/) {}

EndingSignals::~EndingSignals() = default;
