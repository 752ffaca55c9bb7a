#pragma once
// Runs a program as a user runs it, with no shell between: its path and arguments reach it as they are, spaces,
// quotes and all.
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct ProgramRun {
    int status;  // the exit status, or -1 when a signal ended it or it could not start
    std::string out;
    std::string err;
    long peak_kib;           // its peak resident memory
    bool timed_out = false;  // it was still running when the time given ran out, and was killed
};

// Runs `argv[0]` (found on PATH when it names no folder) with the rest as its arguments, in `folder` when one is
// given, and with stdin from /dev/null; what it writes to stdout and stderr is caught apart. With a `timeout`,
// a program still running when it ends is killed (status -1, timed_out).
inline ProgramRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder = {},
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
    std::array<int, 2> out_pipe{};
    std::array<int, 2> err_pipe{};
    if (::pipe2(out_pipe.data(), O_CLOEXEC) != 0) return {-1, "", "pipe failed", 0};
    if (::pipe2(err_pipe.data(), O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return {-1, "", "pipe failed", 0};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);

    ProgramRun run{-1, "", "", 0};
    // Both pipes are read as they fill: a program that writes much to one would stall on it otherwise.
    std::array<pollfd, 2> reading{pollfd{out_pipe[0], POLLIN, 0}, pollfd{err_pipe[0], POLLIN, 0}};
    std::array<std::string*, 2> into{&run.out, &run.err};
    std::array<char, 4096> buffer{};
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds::zero());
    while (reading[0].fd >= 0 || reading[1].fd >= 0) {
        int wait_ms = -1;
        if (timeout && spawned == 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 && !run.timed_out) {
                // The pipes close when it dies, and the loop ends as for any other end.
                ::kill(child, SIGKILL);
                run.timed_out = true;
            }
            wait_ms = run.timed_out ? -1 : static_cast<int>(left.count());
        }
        if (::poll(reading.data(), reading.size(), wait_ms) < 0) continue;
        for (std::size_t i = 0; i < reading.size(); ++i) {
            if (reading[i].fd < 0 || reading[i].revents == 0) continue;
            const ssize_t got = ::read(reading[i].fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                into[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else {
                ::close(reading[i].fd);
                reading[i].fd = -1;
            }
        }
    }
    if (spawned != 0) {
        run.err = argv[0] + ": cannot start it: " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_kib = usage.ru_maxrss;
    return run;
}
