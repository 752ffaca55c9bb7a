// The headless host: no window, no audio device, virtual time. A wait jumps to its deadline, a poll lets 1 ms
// pass; the clock starts at midnight, so the same input always gives the same run.
#include <memory>

#include "platform/hosts/host_common.h"
#include "platform/sound/sound_side.h"

namespace {

class HeadlessHost final : public HostBackend {
public:
    explicit HeadlessHost(const HostOptions& options) : options_(options) {}
    ~HeadlessHost() override {
        if (sound_open_) {
            pc_sound_close();
        }
    }
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    void begin() override {
        pc_sound_open(host_sound_options(options_), OPL_NATIVE_RATE_HZ, !options_.mute);
        sound_open_ = true;
    }

    std::uint64_t now_us() const override { return now_us_; }
    std::uint32_t seconds_of_day() const override { return pc_virtual_seconds_of_day(now_us_); }
    void poll_step() override { advance_to(now_us_ + VIRTUAL_POLL_STEP_US); }
    void sleep_until(std::uint64_t due_us) override { advance_to(due_us); }

private:
    void advance_to(std::uint64_t us) {
        if (us <= now_us_) {
            return;
        }
        now_us_ = us;
        if (sound_open_) {
            pc_sound_advance_to(now_us_);
        }
    }

    HostOptions options_;
    bool sound_open_ = false;
    std::uint64_t now_us_ = 0;
};

}  // namespace

std::unique_ptr<HostBackend> host_make_headless(const HostOptions& options) {
    return std::make_unique<HeadlessHost>(options);
}
