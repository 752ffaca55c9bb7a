// Saving the stage file: it keeps the file as the player set it (owner, group, mode, links, what it holds
// beyond the stages), replaces it as a whole where that keeps all of it, is never created, and a refusal or
// failure leaves the old file with one line on stderr.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "game/stages.h"
#include "platform/cli/command_line.h"
#include "platform/devices/files.h"
#include "program_run.h"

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
        pc_files_set_player_dir(std::nullopt);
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

TEST_F(Save, WithoutAFileNothingIsWrittenAndOneLineSaysWhy) {
    store_of(CELL_PLAIN);
    ::testing::internal::CaptureStderr();
    game_save_stages();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot save " + cli_quoted(file_.string()) + ": there is no such file, and a save never makes one\n");
    EXPECT_EQ(files_in_directory(), 0U);
}

// A game on the data it ships reads the player's own folder first, and F2 writes there, never the shipped file.
class SaveForThePlayer : public Save {
protected:
    void SetUp() override {
        Save::SetUp();
        shipped_ = directory_ / "zeplo.stg";
        player_ = directory_ / "home/.local/share/zeplo";
        pc_files_set_player_dir(player_);
    }
    std::filesystem::path shipped_;
    std::filesystem::path player_;
};

TEST_F(SaveForThePlayer, ReadsThePlayersCopyFirst) {
    write(shipped_, Bytes(STAGE_FILE_BYTES, CELL_MARKED));
    game_load_stages();
    EXPECT_EQ(game_stage(0)[0], CELL_MARKED);
    std::filesystem::create_directories(player_);
    write(player_ / "ZEPLO.STG", Bytes(STAGE_FILE_BYTES, CELL_PLAIN));  // found whatever its case
    game_load_stages();
    EXPECT_EQ(game_stage(0)[0], CELL_PLAIN);
    EXPECT_EQ(pc_files_find("zeplo.stg"), player_ / "ZEPLO.STG");
}

TEST_F(SaveForThePlayer, TheFirstSaveMakesTheCopyAndLaterOnesReplaceIt) {
    Bytes old(STAGE_FILE_BYTES, CELL_MARKED);
    const Bytes tail = {'k', 'e', 'e', 'p'};
    old.insert(old.end(), tail.begin(), tail.end());
    write(shipped_, old);
    const auto shipped_time = std::filesystem::last_write_time(shipped_);

    Bytes expected = store_of(CELL_FILLED);
    expected.insert(expected.end(), tail.begin(), tail.end());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(game_save_stages(), player_ / "zeplo.stg");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read(shipped_), old);
    EXPECT_EQ(std::filesystem::last_write_time(shipped_), shipped_time);
    EXPECT_EQ(read(player_ / "zeplo.stg"), expected);
    for (const auto& made : {player_, player_.parent_path(), player_.parent_path().parent_path()}) {
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;
    }

    struct stat first {};
    ASSERT_EQ(::stat((player_ / "zeplo.stg").c_str(), &first), 0);
    expected = store_of(CELL_PLAIN);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(game_save_stages(), player_ / "zeplo.stg");
    struct stat second {};
    ASSERT_EQ(::stat((player_ / "zeplo.stg").c_str(), &second), 0);
    EXPECT_EQ(read(player_ / "zeplo.stg"), expected);
    EXPECT_EQ(read(shipped_), old);
    // The copy holds more than the stages, so the saving rules write it in place.
    EXPECT_EQ(second.st_ino, first.st_ino);
}

TEST_F(SaveForThePlayer, WithoutAShippedFileNothingIsMade) {
    store_of(CELL_PLAIN);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(game_save_stages(), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot save " + cli_quoted(shipped_.string()) + ": there is no such file, and a save never makes one\n");
    EXPECT_FALSE(std::filesystem::exists(player_));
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
                                                   "cannot find it: Too many open files"}),
                         [](const auto& param_info) { return std::string{param_info.param.name}; });

TEST_F(Save, KilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    // Two versions with distinct bytes everywhere. A file of the stages alone is replaced by rename; one with
    // more bytes is written in place, where Linux may stop a killed write between pages.
    const Bytes version_a(STAGE_FILE_BYTES, CELL_MARKED);
    const Bytes version_b(STAGE_FILE_BYTES, CELL_PLAIN);
    write(file_, version_a);

    std::mt19937 random(2024);
    int left_names = 0;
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
        // The new file has a name only between its link and its rename.
        left_names += static_cast<int>(files_in_directory()) - 1;
    }
    RecordProperty("names_left_by_kills", left_names);
    // A later save removes such a name once it is a minute old.
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
        if (entry.path() != file_) {
            std::filesystem::last_write_time(entry.path(),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
        }
    }
    store_of(CELL_PLAIN);
    game_save_stages();
    EXPECT_EQ(read(file_), version_b);
    EXPECT_EQ(files_in_directory(), 1U);
}

TEST_F(Save, RemovesTemporaryFilesThatAnEarlierSaveLeftButNothingElse) {
    write(file_, Bytes(STAGE_FILE_BYTES, CELL_MARKED));
    const auto minutes_ago = [](int minutes) {
        return std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes);
    };
    const auto plant = [&](const char* name, int minutes) {
        write(directory_ / name, Bytes(10, 0));
        std::filesystem::last_write_time(directory_ / name, minutes_ago(minutes));
    };
    plant(".zeplo.stg.saving-0123abcd", 2);  // left by a save that died
    plant(".zeplo.stg.saving-89abcdef", 0);  // too young to be surely stale
    plant(".zeplo.stg.saving-0123abc", 2);
    plant(".zeplo.stg.saving-0123ABCD", 2);
    plant("zeplo.stg.saving-0123abcd", 2);
    plant(".zeplo.stg.Ab3xYz", 2);
    store_of(CELL_FILLED);
    game_save_stages();
    EXPECT_FALSE(std::filesystem::exists(directory_ / ".zeplo.stg.saving-0123abcd"));
    EXPECT_EQ(files_in_directory(), 6U);
}

// The file as its owner set it up, met by root and by a user other than root: the game's save runs in a helper,
// under setpriv for nobody.
namespace permissions {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;
constexpr uid_t STRANGER = 12345;  // a third user, owning only what a case gives them
constexpr std::uint8_t OLD_VALUE = CELL_MARKED;
// What each saver writes; a case with one saver writes the first.
constexpr std::array<std::uint8_t, 2> SAVER_VALUES = {CELL_FILLED, CELL_PLAIN};
constexpr int ROUNDS_AT_ONCE = 300;                  // saves by each saver where two save at once
constexpr off_t LONG_FILE_BYTES = off_t{256} << 20;  // sparse: reading it whole would show in the memory
constexpr std::string_view TAIL = "the tail";

enum class Way : std::uint8_t { replaced, in_place, untouched };

struct Case {
    const char* name;
    bool as_nobody;  // else as root
    void (*arrange)(const fs::path& base);
    const char* checked;  // the name, under `base`, whose content and status are checked
    Way way;
    const char* said = "";  // part of the one line on stderr, or "" for none
    int names = 1;          // entries in the data directory afterwards
    int savers = 1;         // savers at once, each saving ROUNDS_AT_ONCE times when more than one
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void make_file(const fs::path& path, uid_t owner, gid_t group, mode_t mode) {
    std::ofstream(path, std::ios::binary) << std::string(STAGE_FILE_BYTES, static_cast<char>(OLD_VALUE));
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

void make_dir(const fs::path& path, mode_t mode, uid_t owner = NOBODY) {
    fs::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : NOGROUP), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

void make_link(const fs::path& target, const fs::path& link, uid_t owner) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), owner, owner == 0 ? 0 : NOGROUP), 0);
}

// The data folder and in it the stage file, both nobody's.
void make_nobodys_file(const fs::path& base, mode_t mode = 0644) {
    make_dir(base / "data", 0755);
    make_file(base / "data/zeplo.stg", NOBODY, NOGROUP, mode);
}

// nobody's file elsewhere/real.stg, and data/zeplo.stg a link to it made by `owner`.
void make_link_to_nobodys_file(const fs::path& base, uid_t owner) {
    make_dir(base / "data", 0755);
    make_dir(base / "elsewhere", 0755);
    make_file(base / "elsewhere/real.stg", NOBODY, NOGROUP, 0600);
    make_link("../elsewhere/real.stg", base / "data/zeplo.stg", owner);
}

// An access ACL as the file system keeps it in system.posix_acl_access: a version, then entries of tag,
// permissions and id in the order of the tags, each little-endian.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint32_t NO_ID = 0xffffffff;
constexpr std::array<AclEntry, 5> PLAYERS_ACL = {{
    {0x01, 6, NO_ID},     // user::rw-
    {0x02, 6, STRANGER},  // user:12345:rw-
    {0x04, 4, NO_ID},     // group::r--
    {0x10, 6, NO_ID},     // mask::rw-
    {0x20, 0, NO_ID},     // other::---
}};

std::string acl_bytes(std::span<const AclEntry> entries) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

void set_attribute(const fs::path& path, const char* name, std::string_view value) {
    ASSERT_EQ(::setxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << name << ": " << std::strerror(errno);
}

// Every extended attribute of the file, ACLs included, by name.
std::map<std::string, std::string> attributes_of(const fs::path& path) {
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t listed = ::listxattr(path.c_str(), names.data(), names.size());
    for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
        const std::string name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        attributes[name] = value;
        at += name.size() + 1;
    }
    return attributes;
}

// A small file system of its own, mounted over the data folder, full but for the stage file's own blocks.
void make_full_disk(const fs::path& base) {
    fs::create_directories(base / "data");
    if (::mount("tmpfs", (base / "data").c_str(), "tmpfs", 0, "size=64k,mode=0755,uid=65534,gid=65534") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    }
    make_file(base / "data/zeplo.stg", NOBODY, NOGROUP, 0644);
    const int filler = ::open((base / "data/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(filler, 0);
    const std::array<char, 4096> block{};
    while (::write(filler, block.data(), block.size()) > 0) {}
    const int reason = errno;
    ::close(filler);
    ASSERT_EQ(reason, ENOSPC);
}

// A file of the player's own that happens to start like the stage file's name, untouched for two hours.
void make_notes_beside(const fs::path& base, uid_t owner) {
    make_nobodys_file(base);
    const fs::path notes = base / "data/.zeplo.stg.notes1";
    std::ofstream(notes) << "my notes\n";
    ASSERT_EQ(::chown(notes.c_str(), owner, owner == 0 ? 0 : NOGROUP), 0);
    fs::last_write_time(notes, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

const Case CASES[] = {
    {"OwnerGroupAndSetIdModeKept", true,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_file(base / "data/zeplo.stg", NOBODY, NOGROUP, 06640);
     },
     "data/zeplo.stg", Way::replaced},
    {"RootSavingAnotherUsersFileKeepsItTheirs", false,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_file(base / "data/zeplo.stg", NOBODY, NOGROUP, 04750);
     },
     "data/zeplo.stg", Way::replaced},
    {"FileOfAnotherOwnerWrittenInPlace", true,
     [](const fs::path& base) {
         make_dir(base / "data", 0777);
         make_file(base / "data/zeplo.stg", 0, 0, 0666);
     },
     "data/zeplo.stg", Way::in_place},
    {"ReadOnlyFileRefused", true, [](const fs::path& base) { make_nobodys_file(base, 0444); }, "data/zeplo.stg",
     Way::untouched, "zeplo.stg': cannot open it for writing: Permission denied"},
    {"ReadOnlyFileRefusedAsRoot", false,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_file(base / "data/zeplo.stg", 0, 0, 0444);
     },
     "data/zeplo.stg", Way::untouched, "zeplo.stg': cannot open it for writing: Permission denied"},
    {"ReadOnlyDirectorySavedInPlace", true,
     [](const fs::path& base) {
         make_nobodys_file(base);
         ASSERT_EQ(::chmod((base / "data").c_str(), 0555), 0);
     },
     "data/zeplo.stg", Way::in_place},
    {"HardLinkSeesTheNewStages", true,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_file(base / "data/other.stg", NOBODY, NOGROUP, 0644);
         fs::create_hard_link(base / "data/other.stg", base / "data/zeplo.stg");
     },
     "data/other.stg", Way::in_place, "", 2},
    {"OwnLinkFollowed", true, [](const fs::path& base) { make_link_to_nobodys_file(base, NOBODY); },
     "elsewhere/real.stg", Way::replaced},
    {"OwnLinkFollowedAsRoot", false, [](const fs::path& base) { make_link_to_nobodys_file(base, 0); },
     "elsewhere/real.stg", Way::replaced},
    {"LinkOfTheFilesOwnerFollowedAsRoot", false, [](const fs::path& base) { make_link_to_nobodys_file(base, NOBODY); },
     "elsewhere/real.stg", Way::replaced},
    {"LinkPlantedByAStrangerRefused", true, [](const fs::path& base) { make_link_to_nobodys_file(base, STRANGER); },
     "elsewhere/real.stg", Way::untouched, "zeplo.stg': the link was made by another user"},
    // Whoever may write the data folder may plant a link there to a file only root may read.
    {"LinkPlantedByAnotherUserRefusedAsRoot", false,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_dir(base / "secret", 0700, 0);
         make_file(base / "secret/root-only", 0, 0, 0600);
         make_link("../secret/root-only", base / "data/zeplo.stg", NOBODY);
     },
     "secret/root-only", Way::untouched, "zeplo.stg': the link was made by another user"},
    {"AclKept", true,
     [](const fs::path& base) {
         make_nobodys_file(base, 0660);
         set_attribute(base / "data/zeplo.stg", "system.posix_acl_access", acl_bytes(PLAYERS_ACL));
     },
     "data/zeplo.stg", Way::replaced},
    {"AclKeptAsRoot", false,
     [](const fs::path& base) {
         make_nobodys_file(base, 0660);
         set_attribute(base / "data/zeplo.stg", "system.posix_acl_access", acl_bytes(PLAYERS_ACL));
     },
     "data/zeplo.stg", Way::replaced},
    {"AttributesKept", true,
     [](const fs::path& base) {
         make_nobodys_file(base);
         set_attribute(base / "data/zeplo.stg", "user.zeplo.note", "drawn on the train");
         set_attribute(base / "data/zeplo.stg", "user.colour", "blue");
     },
     "data/zeplo.stg", Way::replaced},
    {"AttributesKeptAsRoot", false,
     [](const fs::path& base) {
         make_nobodys_file(base);
         set_attribute(base / "data/zeplo.stg", "user.zeplo.note", "drawn on the train");
     },
     "data/zeplo.stg", Way::replaced},
    {"FullDiskWrittenInPlace", true, make_full_disk, "data/zeplo.stg", Way::in_place, "", 2},
    {"FullDiskWrittenInPlaceAsRoot", false, make_full_disk, "data/zeplo.stg", Way::in_place, "", 2},
    {"TwoSaversAtOnce", true, [](const fs::path& base) { make_nobodys_file(base); }, "data/zeplo.stg", Way::replaced,
     "", 1, 2},
    {"TwoSaversAtOnceAsRoot", false, [](const fs::path& base) { make_nobodys_file(base); }, "data/zeplo.stg",
     Way::replaced, "", 1, 2},
    {"UsersNotesBesideKept", true, [](const fs::path& base) { make_notes_beside(base, NOBODY); }, "data/zeplo.stg",
     Way::replaced, "", 2},
    {"UsersNotesBesideKeptAsRoot", false, [](const fs::path& base) { make_notes_beside(base, 0); }, "data/zeplo.stg",
     Way::replaced, "", 2},
    {"LongFilesTailKeptUnread", true,
     [](const fs::path& base) {
         make_nobodys_file(base);
         const int fd = ::open((base / "data/zeplo.stg").c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         const auto at = LONG_FILE_BYTES - static_cast<off_t>(TAIL.size());
         ASSERT_EQ(::pwrite(fd, TAIL.data(), TAIL.size(), at), static_cast<ssize_t>(TAIL.size()));
         ::close(fd);
     },
     "data/zeplo.stg", Way::in_place},
    {"DirectoryInTheWay", true,
     [](const fs::path& base) {
         make_dir(base / "data", 0755);
         make_dir(base / "data/zeplo.stg", 0755);
     },
     "data/zeplo.stg", Way::untouched, "zeplo.stg': not a regular file"},
};

struct Saved {
    int status;
    std::string said;
    long peak_kib;
};

// Runs the save helper on base/data, or on a stage pack, as nobody or as root, and collects its exit status,
// its stderr and its peak memory.
Saved run_save(const fs::path& base, bool as_nobody, std::uint8_t value, int rounds, const fs::path& pack = {}) {
    std::vector<std::string> argv;
    if (as_nobody) argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    argv.insert(argv.end(),
                {ZEPLO_SAVE_HELPER, (base / "data").string(), std::to_string(int{value}), std::to_string(rounds)});
    if (!pack.empty()) argv.push_back(pack.string());
    const ProgramRun run = run_program(argv);
    return {run.status, run.err, run.peak_kib};
}

// A save that was to succeed said nothing; one that was to be refused said one line holding `said`.
void expect_outcome(const Saved& saved, const char* said) {
    if (*said == '\0') {
        EXPECT_EQ(saved.status, 0);
        EXPECT_EQ(saved.said, "");
    } else {
        EXPECT_EQ(saved.status, 1);
        EXPECT_EQ(std::count(saved.said.begin(), saved.said.end(), '\n'), 1) << saved.said;
        EXPECT_TRUE(saved.said.starts_with("cannot save ")) << saved.said;
        EXPECT_NE(saved.said.find(said), std::string::npos) << saved.said;
    }
}

std::string head_of(const fs::path& path, std::size_t bytes, off_t at = 0) {
    std::string text(bytes, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd >= 0 ? ::pread(fd, text.data(), bytes, at) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

template <typename Param>
class AsUser : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root: it makes files for nobody and runs the save as nobody";
        }
        if (::access("/usr/bin/setpriv", X_OK) != 0 && ::access("/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "needs setpriv to run the save as nobody";
        }
        base_ = fs::path(::testing::TempDir()) / ("save-as-user-" + std::string(this->GetParam().name));
        fs::remove_all(base_);
        make_dir(base_, 0755);
    }
    void TearDown() override {
        if (base_.empty()) {
            return;
        }
        // A case with a disk of its own mounted it over the data folder.
        struct stat base {};
        struct stat data {};
        if (::stat(base_.c_str(), &base) == 0 && ::stat((base_ / "data").c_str(), &data) == 0 &&
            base.st_dev != data.st_dev) {
            ::umount2((base_ / "data").c_str(), MNT_DETACH);
        }
        fs::remove_all(base_);
    }
    fs::path base_;
};

using SaveAsUser = AsUser<Case>;

TEST_P(SaveAsUser, KeepsTheFileAsThePlayerSetIt) {
    const Case& c = GetParam();
    c.arrange(base_);
    ASSERT_FALSE(HasFatalFailure());
    if (IsSkipped()) {
        return;
    }
    const fs::path checked = base_ / c.checked;
    struct stat before {};
    ASSERT_EQ(::stat(checked.c_str(), &before), 0);
    const std::map<std::string, std::string> attributes = attributes_of(checked);
    const bool was_link = fs::is_symlink(base_ / "data/zeplo.stg");

    const int rounds = c.savers == 1 ? 1 : ROUNDS_AT_ONCE;
    std::vector<std::future<Saved>> savers;
    for (int saver = 0; saver < c.savers; ++saver) {
        savers.push_back(std::async(std::launch::async, run_save, base_, c.as_nobody,
                                    SAVER_VALUES[static_cast<std::size_t>(saver)], rounds, fs::path{}));
    }
    for (std::future<Saved>& saver : savers) {
        const Saved saved = saver.get();
        expect_outcome(saved, c.said);
        // The save reads nothing beyond the stages: a whole long file would take far more.
        EXPECT_LT(saved.peak_kib, 64 * 1024);
    }

    struct stat after {};
    ASSERT_EQ(::stat(checked.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(attributes_of(checked), attributes);
    EXPECT_EQ(fs::is_symlink(base_ / "data/zeplo.stg"), was_link);
    if (c.way != Way::replaced) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "expected the same file";
        EXPECT_LE(after.st_blocks, before.st_blocks) << "bytes beyond the stages were written";
    } else if (c.savers == 1) {
        // After many saves the file system may give the newest file the first one's inode number again.
        EXPECT_NE(after.st_ino, before.st_ino) << "expected a new file renamed over the old one";
    }
    if (S_ISREG(before.st_mode)) {
        // The last save wins whole: every byte is one saver's.
        const std::string head = head_of(checked, STAGE_FILE_BYTES);
        const auto whole = [&head](std::uint8_t value) {
            return head == std::string(STAGE_FILE_BYTES, static_cast<char>(value));
        };
        if (c.way == Way::untouched) {
            EXPECT_TRUE(whole(OLD_VALUE));
        } else {
            EXPECT_TRUE(std::any_of(SAVER_VALUES.begin(), SAVER_VALUES.begin() + c.savers, whole));
        }
        if (before.st_size > static_cast<off_t>(STAGE_FILE_BYTES)) {
            EXPECT_EQ(head_of(checked, TAIL.size(), before.st_size - static_cast<off_t>(TAIL.size())), TAIL);
        }
    } else {
        EXPECT_TRUE(fs::is_empty(checked));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "data"), fs::directory_iterator{}), c.names)
        << "a file was left beside the stage file, or one beside it removed";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveAsUser, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) { return std::string{param_info.param.name}; });

// A stage pack named with --stages is saved by the same rules; a source is written whole, so one written in
// place is cut to its new length.
struct PackCase {
    const char* name;
    bool as_nobody;
    uid_t owner;
    mode_t mode;
    mode_t directory_mode;
    bool hard_link;  // a second name, data/other.txt, for the pack
    Way way;
    const char* said;
};

void PrintTo(const PackCase& c, std::ostream* out) { *out << c.name; }

const PackCase PACK_CASES[] = {
    {"PackOfAnotherUserKeepsOwnerAndMode", false, NOBODY, 04750, 0755, false, Way::replaced, ""},
    {"ReadOnlyPackRefused", true, NOBODY, 0444, 0755, false, Way::untouched,
     "pack.txt': cannot open it for writing: Permission denied"},
    {"PackInAReadOnlyDirectoryWrittenInPlace", true, NOBODY, 0644, 0555, false, Way::in_place, ""},
    {"PackOfAnotherOwnerWrittenInPlace", true, 0, 0666, 0777, false, Way::in_place, ""},
    {"PacksHardLinkSeesTheNewSource", true, NOBODY, 0644, 0755, true, Way::in_place, ""},
};

using SavePackAsUser = AsUser<PackCase>;

TEST_P(SavePackAsUser, WritesTheSourceWholeUnderTheSameRules) {
    const PackCase& c = GetParam();
    const fs::path pack = base_ / "data/pack.txt";
    std::string old_rows, new_rows;
    for (int row = 0; row < GRID_SIZE; ++row) {
        old_rows += "xxxxxxxxxxx\n";
        new_rows += "###########\n";
    }
    // The comment is not written back, so the new source is shorter than the old one.
    const std::string old_text = "# drawn by hand\nstage 0: Old\n" + old_rows;
    const std::string expected = "stage 0: Old\n" + new_rows;
    make_dir(base_ / "data", 0755);
    std::ofstream(pack, std::ios::binary) << old_text;
    ASSERT_EQ(::chown(pack.c_str(), c.owner, c.owner == 0 ? 0 : NOGROUP), 0);
    ASSERT_EQ(::chmod(pack.c_str(), c.mode), 0);
    if (c.hard_link) {
        fs::create_hard_link(pack, base_ / "data/other.txt");
    }
    ASSERT_EQ(::chmod((base_ / "data").c_str(), c.directory_mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(pack.c_str(), &before), 0);

    const Saved saved = run_save(base_, c.as_nobody, SAVER_VALUES[0], 1, pack);
    expect_outcome(saved, c.said);
    struct stat after {};
    ASSERT_EQ(::stat(pack.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino != before.st_ino, c.way == Way::replaced);
    const std::string now = head_of(pack, old_text.size() + 1);
    EXPECT_EQ(now, c.way == Way::untouched ? old_text : expected);
    if (c.hard_link) {
        EXPECT_EQ(head_of(base_ / "data/other.txt", old_text.size() + 1), now);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "data"), fs::directory_iterator{}), c.hard_link ? 2 : 1)
        << "a file was left beside the pack";
}

INSTANTIATE_TEST_SUITE_P(Cases, SavePackAsUser, ::testing::ValuesIn(PACK_CASES),
                         [](const auto& param_info) { return std::string{param_info.param.name}; });

}  // namespace permissions

}  // namespace
