// The timer service: the count-down that calls the sequencer, and the chaining that keeps the BIOS clock.
#include <functional>
#include <vector>

#include "platform/devices/clock.h"
#include "sound/timer.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

// The sequencer under test: what it does on each call is up to the case.
std::function<std::uint16_t()> sequencer_body;
std::uint16_t test_sequencer() { return sequencer_body(); }

class TimerTest : public SoundRig {
protected:
    void SetUp() override {
        SoundRig::SetUp();
        open(false);
        timer_set_countdown(0);
        timer_install(test_sequencer);
    }
    void TearDown() override {
        timer_remove();
        sequencer_body = nullptr;
        SoundRig::TearDown();
    }
    // Lets `n` interrupts at the base rate pass (each of them reaches the BIOS handler).
    static void base_rate_interrupts(std::uint64_t n) {
        pc_sound_advance_to(interrupt_us(pc_clock_bios_ticks() + n, 65'536) + 1);
    }
};

TEST_F(TimerTest, InstallHooksAndRemoveRestores) {
    EXPECT_EQ(pc_timer_get_vector(), &timer_interrupt_handler);
    timer_remove();
    EXPECT_EQ(pc_timer_get_vector(), &pc_timer_bios_handler);
    timer_install(test_sequencer);
}

TEST_F(TimerTest, TheSequencerRunsWhenTheCountDownRunsOut) {
    std::vector<std::uint16_t> calls;
    sequencer_body = [&] {
        calls.push_back(pc_clock_bios_ticks());
        return std::uint16_t{96};
    };
    timer_set_countdown(3);
    base_rate_interrupts(200);
    EXPECT_EQ(calls, (std::vector<std::uint16_t>{3, 99, 195}));
}

TEST_F(TimerTest, InterruptsDuringTheCallShortenTheNextWait) {
    std::vector<std::uint16_t> calls;
    std::vector<std::uint16_t> answers{5, 2, 10};
    sequencer_body = [&] {
        calls.push_back(pc_clock_bios_ticks());
        if (calls.size() == 1 || calls.size() == 2) {
            // Two interrupts arrive while the sequencer runs.
            timer_interrupt_handler();
            timer_interrupt_handler();
        }
        const std::uint16_t answer = calls.size() <= answers.size() ? answers[calls.size() - 1] : 1000;
        return answer;
    };
    timer_set_countdown(3);
    base_rate_interrupts(30);
    // Call 1 at interrupt 3 takes two more and returns 5: the next call 3 interrupts later, at 8. That call
    // also takes two (to 10) and returns 2: due at once, and the count starts again from 0 (10 + 10 = 20).
    EXPECT_EQ(calls, (std::vector<std::uint16_t>{3, 8, 10, 20}));
}

TEST_F(TimerTest, TheSequencerIsNeverEnteredTwice) {
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    sequencer_body = [&] {
        ++calls;
        ++depth;
        deepest = std::max(deepest, depth);
        if (calls == 1) {
            // An interrupt that takes the count-down to 0 during the call.
            timer_set_countdown(1);
            timer_interrupt_handler();
        }
        --depth;
        return std::uint16_t{50};
    };
    timer_set_countdown(1);
    base_rate_interrupts(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deepest, 1);
}

TEST_F(TimerTest, AnUnarmedCountDownWaitsAWholeCycle) {
    int calls = 0;
    sequencer_body = [&] {
        ++calls;
        return std::uint16_t{1};
    };
    // From 0 the first interrupt takes the count-down to FFFFh.
    base_rate_interrupts(65'535);
    EXPECT_EQ(calls, 0);
    base_rate_interrupts(1);
    EXPECT_EQ(calls, 1);
}

struct ChainCase {
    std::uint16_t divisor;
    std::uint64_t interrupts;
    std::uint16_t bios_ticks;
};

TEST_F(TimerTest, TheBiosClockKeepsItsAverageRate) {
    sequencer_body = [] { return std::uint16_t{0xFFFF}; };
    constexpr ChainCase CASES[] = {
        {4975, 65'536, 4975},  // 4975 of every 65,536 interrupts reach the BIOS handler
        {0, 1000, 1000},       // the base rate passes every interrupt on
        {1193, 10'000, 182},   // about 1 kHz: 18.2 BIOS ticks a second still
    };
    for (const ChainCase& c : CASES) {
        timer_remove();
        pc_sound_close();
        open(false);
        timer_install(test_sequencer);
        timer_set_countdown(0);
        timer_set_rate(c.divisor);
        EXPECT_EQ(timer_current_divisor(), c.divisor);
        const std::uint64_t clocks = c.divisor == 0 ? 65'536 : c.divisor;
        pc_sound_advance_to(interrupt_us(c.interrupts, clocks) + 1);
        EXPECT_EQ(pc_clock_bios_ticks(), c.bios_ticks) << "divisor " << c.divisor;
    }
}

}  // namespace
}  // namespace sound_test
