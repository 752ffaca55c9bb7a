// Every file a program reads goes through one open that waits for nothing: a FIFO without a writer, a socket,
// a device, a directory or a file far beyond what its format can use ends the run with one line that names
// the program, and a failing status, at once. Each program and input runs under a timeout, so a program that
// would hang is killed and named, not waited for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "program_run.h"

namespace {

constexpr auto REFUSAL_TIMEOUT = std::chrono::seconds(1);

struct Input {
    const char* name;
    bool regular;  // a regular file, refused for its size; the others for what they are
};
const Input INPUTS[] = {{"fifo", false}, {"socket", false}, {"zero", false}, {"directory", false}, {"huge", true}};

// One program and one of its input options; "@" stands for the input, "OUT" for a file in the test's folder.
struct Reader {
    std::string name;
    const char* program;
    std::vector<std::string> args;
};

const std::string DATA = ZEPLO_TEST_DATA_DIR;

const Reader READERS[] = {
    {"zeplo_stages", ZEPLO_PROGRAM, {"--headless", "--mute", "--data", DATA, "--stages", "@"}},
    {"zeplo_script", ZEPLO_PROGRAM, {"--headless", "--mute", "--data", DATA, "--script", "@"}},
    {"gpg_info", ZEPLO_GPG, {"info", "@"}},
    {"gpg_unpack", ZEPLO_GPG, {"unpack", "@", "OUT"}},
    {"gpg_pack", ZEPLO_GPG, {"pack", "OUT", "@"}},
    {"gpg_view", ZEPLO_GPG, {"view", "--headless", "--mute", "@"}},
    {"gpg_view_script", ZEPLO_GPG, {"view", "--headless", "--mute", "--script", "@", DATA + "/zeplo.gpg"}},
    {"stages_build", ZEPLO_STAGES, {"build", "@", "OUT"}},
    {"stages_dump", ZEPLO_STAGES, {"dump", "@"}},
    {"stages_check", ZEPLO_STAGES, {"check", "@"}},
    {"stages_show", ZEPLO_STAGES, {"show", "@", "0"}},
    {"stages_import", ZEPLO_STAGES, {"import", "@"}},
    {"stages_export", ZEPLO_STAGES, {"export", "@", "0", "--as", "non", "OUT"}},
    {"song_convert", ZEPLO_SONG, {"convert", "@", "OUT"}},
    {"song_render", ZEPLO_SONG, {"render", "@", "OUT", "--seconds", "1"}},
    {"song_dump", ZEPLO_SONG, {"dump", "@"}},
    {"text_screen", ZEPLO_TEXT, {"screen", "@", "OUT"}},
};

class InputRefusal : public ::testing::TestWithParam<Reader> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::path(::testing::TempDir()) / ("zeplo-inputs-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "directory");
        ASSERT_EQ(::mkfifo(input("fifo").c_str(), 0600), 0);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socket = input("socket");
        ASSERT_LT(socket.size(), sizeof address.sun_path);
        std::copy(socket.begin(), socket.end(), address.sun_path);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(listener);
        // A GiB of nothing (a sparse file): beyond the bound of every format.
        std::ofstream(input("huge")).put('\0');
        std::filesystem::resize_file(input("huge"), std::uintmax_t{1} << 30);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string input(const std::string& name) const {
        return name == "zero" ? "/dev/zero" : (folder_ / name).string();
    }

    std::filesystem::path folder_;
};

TEST_P(InputRefusal, EachInputThatIsNoFileOfItsFormatGetsOneLineAndAFailingStatusAtOnce) {
    const Reader& reader = GetParam();
    const std::string name = std::filesystem::path(reader.program).filename().string();
    for (const Input& kind : INPUTS) {
        SCOPED_TRACE(kind.name);
        const std::filesystem::path out = folder_ / "out";
        std::vector<std::string> argv{reader.program};
        for (const std::string& arg : reader.args) {
            argv.push_back(arg == "@" ? input(kind.name) : arg == "OUT" ? out.string() : arg);
        }
        const ProgramRun run = run_program(argv, folder_, REFUSAL_TIMEOUT);
        EXPECT_FALSE(run.timed_out) << "still running after a second";
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind(name + ": ", 0), 0U) << run.err;
        if (!kind.regular) {
            EXPECT_NE(run.err.find(", not a regular file\n"), std::string::npos) << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists(out)) << "an output was made";
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, InputRefusal, ::testing::ValuesIn(READERS),
                         [](const auto& test) { return test.param.name; });

// The game's own data files are passed over when they are no regular files, as a missing one is (the game runs
// on without them): a FIFO or a directory named zeplo.stg, zeplo.gpg or a song never holds the start.
TEST(DataFileRefusal, ADataFileThatIsNoRegularFileIsPassedOverAsAMissingOne) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("zeplo-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(DATA, folder);
    for (const char* file : {"zeplo.stg", "zeplo.gpg", "zeplo0.mdi"}) {
        std::filesystem::remove(folder / file);
    }
    ASSERT_EQ(::mkfifo((folder / "zeplo.stg").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "zeplo.gpg");
    std::filesystem::create_symlink("/dev/zero", folder / "zeplo0.mdi");
    std::ofstream(folder / "play.script") << "wait 500\nkey Enter\nwait 500\n";
    const ProgramRun run = run_program(
        {ZEPLO_PROGRAM, "--headless", "--data", folder.string(), "--script", (folder / "play.script").string()}, {},
        REFUSAL_TIMEOUT);
    EXPECT_FALSE(run.timed_out) << "still running after a second";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::filesystem::remove_all(folder);
}

}  // namespace
