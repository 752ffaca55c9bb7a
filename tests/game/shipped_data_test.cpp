// The game without --data, as installed: it finds its data beside its own executable, refuses a data folder that
// lacks its files in one line, and F2 saves in the player's own folder, never over the shipped stages. The
// program is copied into a folder laid out as an install prefix; as root the runs are made as nobody, so that the
// shipped files are another user's as they are on a real install.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/stages.h"
#include "game_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedData : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) / ("zeplo-shipped-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(home());
        fs::copy_file(ZEPLO_PROGRAM, root_ / "bin/zeplo");
        for (const auto& entry : fs::directory_iterator(ZEPLO_TEST_DATA_DIR)) {
            fs::create_directories(root_ / "share/zeplo");
            fs::copy_file(entry.path(), root_ / "share/zeplo" / entry.path().filename());
        }
    }
    void TearDown() override {
        std::error_code error;
        fs::permissions(root_ / "share/zeplo", fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(root_);
    }

    fs::path home() const { return root_ / "home"; }
    fs::path player_copy() const { return home() / ".local/share/zeplo/zeplo.stg"; }

    // Runs the program headless from `current` with `script` and `options`, HOME set to home() and XDG_DATA_HOME
    // unset, as nobody when `as_nobody`; its exit status and what it wrote.
    std::pair<int, std::string> run(const fs::path& program, std::string_view script, const fs::path& current,
                                    bool as_nobody = false, const std::string& options = "") const {
        const fs::path script_file = root_ / "script.txt";
        std::ofstream(script_file) << script;
        const fs::path out = root_ / "out.txt";
        const std::string command = "cd " + quoted(current) + " && env -u XDG_DATA_HOME HOME=" + quoted(home()) +
                                    (as_nobody ? " setpriv --reuid=nobody --regid=nogroup --clear-groups " : " ") +
                                    quoted(program) + " --headless --mute --seed 1 " + options + " --script " +
                                    quoted(script_file) + " >" + quoted(out) + " 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out)};
    }

    fs::path root_;
};

const std::string SAVE_STAGE_0_PLAIN = std::string(TO_PLAY) + "key a\nwait 100\nkey 3\nwait 60\nkey F2\nwait 100\n";
const std::string SAVE_STAGE_1_MARKED =
    std::string(TO_PLAY) + "key a\nwait 100\nkey Right\nwait 60\nkey 2\nwait 60\nkey F2\nwait 100\n";

struct Refusal {
    const char* name;
    const char* removed;  // under root_
    const char* missing;  // the file the line names
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class ShippedDataRefused : public ShippedData, public ::testing::WithParamInterface<Refusal> {};

// A stray zeplo.stg in the current folder is no data folder.
TEST_P(ShippedDataRefused, InOneLineNamingTheFolderAndTheFile) {
    const Refusal& refusal = GetParam();
    fs::remove_all(root_ / refusal.removed);
    std::ofstream(home() / "zeplo.stg") << std::string(STAGE_FILE_BYTES, '\2');
    const auto [status, out] = run(root_ / "bin/zeplo", std::string(TO_PLAY), home());
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out, "zeplo: cannot find " + std::string(refusal.missing) + " in the game's data folder " +
                       (root_ / "share/zeplo").string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippedDataRefused,
                         ::testing::Values(Refusal{"NothingBesideTheProgram", "share", "zeplo.stg"},
                                           Refusal{"NoPictures", "share/zeplo/zeplo.gpg", "zeplo.gpg"},
                                           Refusal{"ASongMissing", "share/zeplo/zeplo_iv.mdi", "zeplo_iv.mdi"}),
                         [](const auto& param_info) { return std::string{param_info.param.name}; });

TEST_F(ShippedData, FoundInEitherInstalledPlace) {
    for (const char* place : {"share/zeplo", "share/games/zeplo"}) {
        if (fs::path(place) != "share/zeplo") {
            fs::create_directories(root_ / "share/games");
            fs::rename(root_ / "share/zeplo", root_ / place);
        }
        const fs::path shot = root_ / "shot.png";
        fs::remove(shot);
        const auto [status, out] =
            run(root_ / "bin/zeplo", std::string(TO_PLAY) + "shot " + shot.string() + "\n", home());
        EXPECT_EQ(status, 0) << place << ": " << out;
        EXPECT_EQ(out, "") << place;
        EXPECT_TRUE(fs::exists(shot)) << place;
    }
}

TEST_F(ShippedData, F2SavesInThePlayersFolderAndTheGameReadsItFirst) {
    const bool as_nobody = ::geteuid() == 0;
    const fs::path shipped = root_ / "share/zeplo/zeplo.stg";
    // As installed: the data and the program are not the player's to write.
    if (as_nobody) {
        ASSERT_EQ(::chown(home().c_str(), NOBODY, NOGROUP), 0);
    } else {
        fs::permissions(shipped, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(shipped.parent_path(), fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
    }
    const std::string before = read_text(shipped);
    ASSERT_EQ(before.size(), STAGE_FILE_BYTES);

    const auto [first_status, first_out] = run(root_ / "bin/zeplo", SAVE_STAGE_0_PLAIN, home(), as_nobody);
    EXPECT_EQ(first_status, 0) << first_out;
    EXPECT_EQ(first_out, "");
    EXPECT_EQ(read_text(shipped), before);
    std::string expected = before;
    expected.replace(0, GRID_CELLS, std::string(GRID_CELLS, static_cast<char>(CELL_PLAIN)));
    EXPECT_EQ(read_text(player_copy()), expected);
    struct stat first {};
    ASSERT_EQ(::stat(player_copy().c_str(), &first), 0);
    EXPECT_EQ(first.st_uid, as_nobody ? NOBODY : ::geteuid());
    EXPECT_EQ(fs::status(player_copy().parent_path()).permissions(), fs::perms::owner_all);

    // The second run reads the copy (stage 0 stays plain) and its save replaces the copy by rename.
    const auto [second_status, second_out] = run(root_ / "bin/zeplo", SAVE_STAGE_1_MARKED, home(), as_nobody);
    EXPECT_EQ(second_status, 0) << second_out;
    EXPECT_EQ(read_text(shipped), before);
    expected.replace(GRID_CELLS, GRID_CELLS, std::string(GRID_CELLS, static_cast<char>(CELL_MARKED)));
    EXPECT_EQ(read_text(player_copy()), expected);
    struct stat second {};
    ASSERT_EQ(::stat(player_copy().c_str(), &second), 0);
    EXPECT_NE(second.st_ino, first.st_ino);
    EXPECT_EQ(std::distance(fs::directory_iterator(player_copy().parent_path()), fs::directory_iterator{}), 1);
}

// A folder named with --data is read alone and saved to, the player's copy left out.
TEST_F(ShippedData, DataGivenIsUsedAsItIs) {
    const fs::path given = root_ / "share/zeplo/zeplo.stg";
    std::string expected = read_text(given);
    fs::create_directories(player_copy().parent_path());
    const std::string copy(STAGE_FILE_BYTES, static_cast<char>(CELL_FILLED));
    std::ofstream(player_copy(), std::ios::binary) << copy;
    const auto [status, out] =
        run(root_ / "bin/zeplo", SAVE_STAGE_1_MARKED, home(), false, "--data " + quoted(given.parent_path()));
    EXPECT_EQ(status, 0) << out;
    expected.replace(GRID_CELLS, GRID_CELLS, std::string(GRID_CELLS, static_cast<char>(CELL_MARKED)));
    EXPECT_EQ(read_text(given), expected);
    EXPECT_EQ(read_text(player_copy()), copy);
}

// The build tree's program plays the build's data, and F2 leaves the build's generated stages alone.
TEST_F(ShippedData, TheBuildTreesGameSavesInThePlayersFolderToo) {
    const fs::path built = fs::path(ZEPLO_TEST_DATA_DIR) / "zeplo.stg";
    const std::string before = read_text(built);
    const auto [status, out] = run(ZEPLO_PROGRAM, SAVE_STAGE_0_PLAIN, home());
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_text(built), before);
    EXPECT_EQ(read_text(player_copy()),
              std::string(GRID_CELLS, static_cast<char>(CELL_PLAIN)) + before.substr(GRID_CELLS));
}

}  // namespace
