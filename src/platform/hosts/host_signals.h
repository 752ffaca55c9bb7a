#pragma once
// The signals that ask a program to end (SIGTERM at logout or from a service manager, SIGHUP when the terminal
// or session goes, SIGINT for Ctrl+C) as a request to close, like the window's close button: the program then
// shuts down the normal way. Only the hosts include this.
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class EndingSignals {
public:
    // Takes over the ending signals that the process does not ignore (a signal ignored on start, as nohup does
    // with SIGHUP, stays ignored): blocks them in this thread and so in every thread started afterwards, and
    // starts a thread that waits for them and calls `arrived` on it. Main line, before the host opens its
    // devices and their threads.
    explicit EndingSignals(std::function<void()> arrived);
    // Stops the waiting thread and unblocks the signals again; one that came meanwhile then acts as usual.
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // The first ending signal that arrived, 0 while none did. Any thread.
    int received() const { return received_.load(); }

private:
    void wait_for_signals();

    std::function<void()> arrived_;
    sigset_t taken_{};
    sigset_t previous_mask_{};
    std::atomic<int> received_{0};
    std::atomic<bool> stopping_{false};
    std::thread waiter_;
};
