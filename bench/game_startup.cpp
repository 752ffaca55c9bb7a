// From exec to the title screen's first frame: the program started headless with a script that captures the
// screen 60 ms into the title (the line opens with a space, so its first syllable comes after one 50 ms
// letter delay) and ends, so the process ends there after its normal shut-down.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

std::filesystem::path program() {
    // The benchmarks live in <build>/bench, the program in <build>/src.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "zeplo";
}

void BM_ExecToTitleFirstFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "zeplo-bench-startup";
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "script.txt").string();
    std::ofstream(script) << "wait 60\ndump " << (dir / "title.dump").string() << "\n";
    const std::string exe = program().string();
    const std::string data = ZEPLO_TEST_DATA_DIR;
    char* args[] = {const_cast<char*>(exe.c_str()),
                    const_cast<char*>("--headless"),
                    const_cast<char*>("--data"),
                    const_cast<char*>(data.c_str()),
                    const_cast<char*>("--script"),
                    const_cast<char*>(script.c_str()),
                    nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExecToTitleFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
