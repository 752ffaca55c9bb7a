// The keyboard BIOS device and the keyboard module: the type-ahead buffer, translation, the planted key and
// the raw hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "input/keyboard.h"
#include "platform/devices/clock.h"
#include "platform/devices/device_feed.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/keyboard_layout.h"
#include "platform/host.h"

namespace {

// Feeds keys in from the host's side and reads them back through the keyboard module or straight
// from the BIOS device. Normally keys queue in a type-ahead buffer, from which some calls return
// translated keys and others the raw codes. Once the hook is installed, the same host calls update
// a table of held keys, their count and the last scan code instead. This state is global, so the
// first fixture resets the devices before a test and removes the hook after it. The second runs a
// headless host whose script presses keys while a call waits.
constexpr KeyCode ENTER = 0x1C0D;
constexpr KeyCode ESC = 0x011B;
constexpr KeyCode LETTER_A = 0x1E61;
constexpr KeyCode F2 = 0x3C00;
constexpr KeyCode CURSOR_LEFT = 0x4B00;
constexpr KeyCode CURSOR_RIGHT = 0x4D00;
constexpr KeyCode DIGIT_1 = 0x0231;
constexpr KeyCode DIGIT_2 = 0x0332;

// A full keystroke. The release is given as a make code, not a KeyCode, hence the conversion; it
// adds nothing to the buffer.
void type(KeyCode code) {
    pc_kbd_host_key(code);
    pc_kbd_host_release(pc_key_make_code(code));
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { pc_devices_reset(); }
    // Runs even where no hook was installed, so removal has to be harmless then. A hook left
    // behind would keep the next test's keys out of the buffer.
    void TearDown() override { kbd_remove_hook(); }
};

TEST_F(KeyboardTest, PollTakesEveryWaitingKeyAndReturnsTheLast) {
    type(DIGIT_1);
    type(DIGIT_2);
    type(CURSOR_RIGHT);
    EXPECT_EQ(kbd_poll(), KEY_RIGHT);
    EXPECT_FALSE(pc_kbd_key_waiting());
    // 0 is the answer when nothing waits.
    EXPECT_EQ(kbd_poll(), 0);
}

TEST_F(KeyboardTest, KeysTranslateToCharacterOrScanCode) {
    struct Case {
        KeyCode typed;
        KeyCode read;
    };
    // 1E61h loses its scan code and reads as 0061h. The last case reads as 0, just like an empty
    // buffer, so only the check for a waiting key before the poll proves that it arrived.
    for (const Case c : {Case{ENTER, KEY_ENTER}, Case{ESC, KEY_ESC}, Case{LETTER_A, 0x0061}, Case{F2, KEY_F2},
                         Case{CURSOR_LEFT, KEY_LEFT}, Case{0x0000, 0x0000}}) {
        type(c.typed);
        ASSERT_TRUE(pc_kbd_key_waiting()) << std::hex << c.typed;
        EXPECT_EQ(kbd_poll(), c.read) << std::hex << c.typed;
        EXPECT_FALSE(pc_kbd_key_waiting());
    }
}

TEST_F(KeyboardTest, StuffReplacesWhateverWaited) {
    type(DIGIT_1);
    type(DIGIT_2);
    kbd_stuff_key(KEY_ENTER);
    EXPECT_EQ(kbd_poll(), KEY_ENTER);
    EXPECT_EQ(kbd_poll(), 0);
    // The buffer goes on from the planted slot: later keys queue behind it as usual.
    kbd_stuff_key(KEY_LEFT);
    type(LETTER_A);
    // Taken from the device directly, past the module's translation, so the planted value shows as
    // it lies in the buffer and the letter still has its scan code.
    EXPECT_EQ(pc_kbd_take(), KEY_LEFT);
    EXPECT_EQ(pc_kbd_take(), LETTER_A);
}

TEST_F(KeyboardTest, FlushDiscardsEveryWaitingKey) {
    type(DIGIT_1);
    type(ESC);
    kbd_flush();
    EXPECT_FALSE(pc_kbd_key_waiting());
}

TEST_F(KeyboardTest, FullBufferKeepsFifteenKeysDropsTheRestAndBeepsOnce) {
    // A ring of 16 slots holds 15 keys, because with all slots used full would look the same as
    // empty. The codes 1E00h to 1E0Eh differ so that their order can be checked.
    for (int i = 0; i < KBD_BUFFER_SLOTS - 1; ++i) {
        pc_kbd_host_key(static_cast<KeyCode>(0x1E00 + i));
    }
    const std::uint64_t before = pc_clock_now_us();
    EXPECT_TRUE(pc_kbd_key_waiting());
    EXPECT_LT(pc_clock_now_us() - before, 100'000u);  // nothing dropped yet, no beep
    pc_kbd_host_key(ENTER);
    pc_kbd_host_key(ESC);
    // Losing a key does not beep at once; the next query from the main line does. The time is
    // therefore taken after both keys are lost and before that query.
    const std::uint64_t dropped_at = pc_clock_now_us();
    EXPECT_TRUE(pc_kbd_key_waiting());
    // The beep holds the main line for its quarter second once for the whole burst of lost keys.
    const std::uint64_t after_beep = pc_clock_now_us();
    EXPECT_GE(after_beep - dropped_at, 250'000u);
    EXPECT_TRUE(pc_kbd_key_waiting());
    EXPECT_LT(pc_clock_now_us() - after_beep, 100'000u);
    for (int i = 0; i < KBD_BUFFER_SLOTS - 1; ++i) {
        // The oldest keys survive in order; it is the late Enter and Esc that were lost.
        EXPECT_EQ(pc_kbd_take(), 0x1E00 + i);
    }
    EXPECT_FALSE(pc_kbd_key_waiting());
}

// Thirty keys pass through in batches of ten, fewer than the buffer holds, so none is lost
// although the positions must wrap.
TEST_F(KeyboardTest, BufferWrapsAroundItsSixteenSlots) {
    std::vector<KeyCode> read;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            pc_kbd_host_key(static_cast<KeyCode>(0x1000 * round + i + 1));
        }
        while (pc_kbd_key_waiting()) {
            read.push_back(pc_kbd_take());
        }
    }
    ASSERT_EQ(read.size(), 30u);
    // Index 12 is round 1, i = 2: 1000h + 2 + 1 = 1003h. Index 29 is round 2, i = 9, giving 200Ah.
    EXPECT_EQ(read[12], 0x1003);
    EXPECT_EQ(read[29], 0x200A);
}

TEST_F(KeyboardTest, HookCountsMakeAndBreakCodes) {
    kbd_install_hook();
    ASSERT_EQ(kbd_hook_installed, 1);
    pc_kbd_host_key(LETTER_A);
    EXPECT_EQ(kbd_key_down[0x1E], 1);
    EXPECT_EQ(kbd_keys_down, 1);
    EXPECT_EQ(kbd_last_scan, 0x1E);
    pc_kbd_host_key(ENTER);     // a second key
    pc_kbd_host_key(LETTER_A);  // host auto-repeat: only the last scan changes
    // Counting the repeat would leave the count above zero after every key was released. Enter had
    // set the last scan code to 1Ch, so 1Eh below shows that the repeat was still noticed.
    EXPECT_EQ(kbd_keys_down, 2);
    EXPECT_EQ(kbd_last_scan, 0x1E);
    pc_kbd_host_release(0x1E);
    EXPECT_EQ(kbd_key_down[0x1E], 0);
    EXPECT_EQ(kbd_keys_down, 1);
    pc_kbd_host_release(0x30);  // a key that is not down
    EXPECT_EQ(kbd_keys_down, 1);
    // While the hook is installed no key reaches the buffer.
    EXPECT_FALSE(pc_kbd_key_waiting());
}

TEST_F(KeyboardTest, InstallClearsTheTableAndRemoveGivesKeysBackToTheBuffer) {
    kbd_install_hook();
    pc_kbd_host_key(LETTER_A);
    kbd_install_hook();  // a second install changes nothing
    EXPECT_EQ(kbd_keys_down, 1);
    kbd_remove_hook();
    kbd_remove_hook();
    EXPECT_EQ(kbd_hook_installed, 0);
    type(ESC);
    EXPECT_EQ(kbd_poll(), KEY_ESC);
    // The letter was still down when the hook was removed and its release was never seen, so
    // installing has to clear the table or the key would seem held for good.
    kbd_install_hook();
    EXPECT_EQ(kbd_keys_down, 0);
    EXPECT_EQ(kbd_key_down[0x1E], 0);
}

TEST_F(KeyboardTest, ShiftedFunctionKeyReachesTheHookAsItsKeysMakeCode) {
    kbd_install_hook();
    pc_kbd_host_key(0x5500);  // Shift+F2
    EXPECT_EQ(kbd_last_scan, 0x3C);
    EXPECT_EQ(kbd_key_down[0x3C], 1);
}

// Keys that a script types while the main line waits.
class ScriptedKeysTest : public ::testing::Test {
protected:
    // The script file is written and closed before the host starts, since the host is given only
    // its path.
    void start(const char* script_text) {
        script_ = std::filesystem::temp_directory_path() / ("zeplo-input-keys-" + std::to_string(::getpid()));
        std::ofstream(script_) << script_text;
        HostOptions options;
        options.headless = true;
        options.mute = true;
        options.script = script_;
        pc_host_start(options);
    }
    void TearDown() override {
        pc_host_stop();
        std::filesystem::remove(script_);
    }

private:
    std::filesystem::path script_;
};

TEST_F(ScriptedKeysTest, WaitKeyDiscardsWhatWaitedAndReturnsTheNextKeyUntranslated) {
    // The final wait keeps the script's end, at which the host quits, 20 ms behind the key that
    // the call is to return.
    start("wait 20\nkey Enter\nwait 20\n");
    type(DIGIT_1);
    type(DIGIT_2);
    type(ESC);
    EXPECT_EQ(kbd_wait_key(), ENTER);
    // Returning one of the three earlier keys would need no waiting, so the clock confirms that
    // the script's Enter was the key read.
    EXPECT_GE(pc_clock_now_us(), 20'000u);
}

TEST_F(ScriptedKeysTest, GetKeyWaitsForAKeyAndTranslatesIt) {
    start("wait 30\nkey a\nwait 20\n");
    // Unlike kbd_wait_key, this call drops the scan code: the script's 'a' arrives as 1E61h and is
    // returned as 0061h.
    EXPECT_EQ(kbd_get_key(), 0x0061);
    EXPECT_GE(pc_clock_now_us(), 30'000u);
}

}  // namespace
