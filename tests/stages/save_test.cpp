// Saving the stage file: it is replaced as a whole, keeps what the old file held beyond the stages and its
// permissions, is never created, and a failure leaves the old file with one line on stderr.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/stages.h"
#include "platform/devices/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class Save : public ::testing::Test {
protected:
    void SetUp() override {
        game_stages_init();
        directory_ = std::filesystem::path(::testing::TempDir()) /
                     ("save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        pc_files_set_data_dir(directory_);
        file_ = directory_ / "zeplo.stg";
    }
    void TearDown() override {
        pc_files_set_data_dir(".");
        std::filesystem::remove_all(directory_);
    }

    static void write(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A store whose every stage is filled with the value.
    static Bytes store_of(std::uint8_t value) {
        for (current_stage = 0; current_stage < STAGE_COUNT; ++current_stage) {
            game_fill_stage(value);
        }
        current_stage = 0;
        return Bytes(STAGE_FILE_BYTES, value);
    }
    std::size_t files_in_directory() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(directory_), std::filesystem::directory_iterator{}));
    }

    std::filesystem::path directory_;
    std::filesystem::path file_;
};

TEST_F(Save, ReplacesTheStagesAndKeepsTheTailAndThePermissions) {
    Bytes old(STAGE_FILE_BYTES, CELL_PLAIN);
    const Bytes tail = {'k', 'e', 'e', 'p', 0, 255};
    old.insert(old.end(), tail.begin(), tail.end());
    write(file_, old);
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
    Bytes expected = store_of(CELL_MARKED);
    current_stage = 5;
    game_set_stage_cell(2, 3, CELL_FILLED);
    expected[5 * GRID_CELLS + 2 * GRID_SIZE + 3] = CELL_FILLED;
    expected.insert(expected.end(), tail.begin(), tail.end());

    ::testing::internal::CaptureStderr();
    game_save_stages();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read(file_), expected);
    EXPECT_EQ(std::filesystem::status(file_).permissions(), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_write |
                                                                std::filesystem::perms::group_read);
    EXPECT_EQ(files_in_directory(), 1U);  // no temporary file left behind
}

TEST_F(Save, WritesIntoAShortFileAndThroughALink) {
    write(directory_ / "real.stg", Bytes(100, CELL_PLAIN));
    std::filesystem::create_symlink("real.stg", file_);
    const Bytes expected = store_of(CELL_FILLED);
    game_save_stages();
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    EXPECT_EQ(read(directory_ / "real.stg"), expected);
}

TEST_F(Save, WithoutAFileNothingIsWrittenOrSaid) {
    store_of(CELL_PLAIN);
    ::testing::internal::CaptureStderr();
    game_save_stages();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(files_in_directory(), 0U);
}

// Failures are made in a child process with a resource limit, so they happen for real, also for root.
struct Failure {
    const char* name;
    int resource;
    int extra;           // descriptors beyond the lowest free one, or file bytes allowed
    const char* reason;  // as the message gives it
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class SaveFailure : public Save, public ::testing::WithParamInterface<Failure> {};

TEST_P(SaveFailure, LeavesTheOldFileAndSaysWhyInOneLine) {
    const Failure failure = GetParam();
    Bytes old(STAGE_FILE_BYTES + 3, CELL_MARKED);
    write(file_, old);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        store_of(CELL_FILLED);
        std::signal(SIGXFSZ, SIG_IGN);
        rlim_t limit = static_cast<rlim_t>(failure.extra);
        if (failure.resource == RLIMIT_NOFILE) {
            const int lowest_free = ::dup(0);
            ::close(lowest_free);
            limit += static_cast<rlim_t>(lowest_free);
        }
        const rlimit value{limit, limit};
        ::setrlimit(failure.resource, &value);
        game_save_stages();
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string said;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
        said.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(read(file_), old);
    EXPECT_EQ(files_in_directory(), 1U);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(file_.filename().string()), std::string::npos) << said;
    EXPECT_NE(said.find(failure.reason), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailure,
                         ::testing::Values(Failure{"DiskFull", RLIMIT_FSIZE, 4096, "cannot write: File too large"},
                                           Failure{"NoDescriptorLeft", RLIMIT_NOFILE, 0,
                                                   "cannot read the old file: Too many open files"}),
                         [](const auto& param_info) { return std::string{param_info.param.name}; });

TEST_F(Save, KilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    // Two versions with distinct bytes everywhere, and a tail that both keep.
    const Bytes tail = {1, 2, 3, 4};
    Bytes version_a(STAGE_FILE_BYTES, CELL_MARKED);
    Bytes version_b(STAGE_FILE_BYTES, CELL_PLAIN);
    version_a.insert(version_a.end(), tail.begin(), tail.end());
    version_b.insert(version_b.end(), tail.begin(), tail.end());
    write(file_, version_a);

    std::mt19937 random(2024);
    int interrupted_saves = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (std::uint8_t value = CELL_PLAIN;; value = value == CELL_PLAIN ? CELL_MARKED : CELL_PLAIN) {
                store_of(value);
                game_save_stages();
            }
        }
        ::usleep(static_cast<useconds_t>(200 + random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const Bytes now = read(file_);
        ASSERT_TRUE(now == version_a || now == version_b) << "round " << round << ": " << now.size() << " bytes";
        // A temporary file left behind shows that the kill came in the middle of a save.
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            if (entry.path() != file_) {
                ++interrupted_saves;
                std::filesystem::remove(entry.path());
            }
        }
    }
    RecordProperty("interrupted_saves", interrupted_saves);
    EXPECT_GT(interrupted_saves, 0);
}

}  // namespace
