// Ending signals taken by a thread of their own with sigwait, so the request to close reaches the main line
// through ordinary code (an atomic flag and the host's wake-up) rather than from inside a signal handler.
#include "platform/hosts/host_signals.h"

#include <pthread.h>

#include <array>

namespace {

constexpr std::array ENDING_SIGNALS = {SIGTERM, SIGHUP, SIGINT};

bool ignored(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

EndingSignals::EndingSignals(std::function<void()> arrived) : arrived_(std::move(arrived)) {
    sigemptyset(&taken_);
    bool any = false;
    for (const int signal : ENDING_SIGNALS) {
        if (!ignored(signal)) {
            sigaddset(&taken_, signal);
            any = true;
        }
    }
    pthread_sigmask(SIG_BLOCK, &taken_, &previous_mask_);
    if (any) {
        waiter_ = std::thread([this] { wait_for_signals(); });
    }
}

EndingSignals::~EndingSignals() {
    if (waiter_.joinable()) {
        stopping_.store(true);
        // Any signal of the set ends the wait; the flag tells the thread it is not a request.
        for (const int signal : ENDING_SIGNALS) {
            if (sigismember(&taken_, signal) == 1) {
                pthread_kill(waiter_.native_handle(), signal);
                break;
            }
        }
        waiter_.join();
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void EndingSignals::wait_for_signals() {
    for (;;) {
        int signal = 0;
        if (sigwait(&taken_, &signal) != 0 || stopping_.load()) {
            return;
        }
        int none = 0;
        received_.compare_exchange_strong(none, signal);
        arrived_();
    }
}
