#pragma once
// How the timer, speaker and FM chip devices meet the sound side that clocks them. The devices tell the sound
// side what changed through the SoundLink it installs; the sound side runs the devices' interrupt and reset
// calls. Only the three devices and the sound side include this.
#include <cstdint>

// What the sound side does with the devices' changes. Every call comes with the interrupt lock held.
class SoundLink {
public:
    virtual ~SoundLink() = default;
    // Machine time as the calling context sees it, in microseconds: the interrupt's own sample time in
    // interrupt context, the sound side's clock where it follows virtual time, else the machine's clock.
    virtual std::uint64_t now_us() const = 0;
    // Channel 0 was reprogrammed: the count restarts, so the next interrupt comes one full period from now.
    virtual void timer_restarted() = 0;
    // The speaker's channel 2 divisor or gate changed at machine time `at_us`; it sounds at the matching sample.
    virtual void speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate) = 0;
    // A register write that reaches the chip: the emulator and the --opl-log capture.
    virtual void chip_write(std::uint8_t reg, std::uint8_t value) = 0;
    // True when the sound side runs an FM chip emulator.
    virtual bool has_chip() const = 0;
};

// The sound side installs itself when it first opens and stays the devices' link from then on. Before that
// the devices run on the machine's clock, with no chip and a silent speaker.
void pc_sound_link_install(SoundLink* link);

// The devices' side of the link (sound_link.cpp): the installed link's calls, or what the devices do without one.
std::uint64_t pc_sound_now_us();
void pc_sound_timer_restarted();
void pc_sound_speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate);
void pc_sound_chip_write(std::uint8_t reg, std::uint8_t value);
bool pc_sound_has_chip();

// The interrupt lock itself. The sound side holds it while it runs handlers and renders; the main line takes
// it through pc_interrupts_disable (timer.h).
void pc_sound_lock();
void pc_sound_unlock();
// True while the main line holds the lock (interrupts disabled); asked on the main line only.
bool pc_interrupts_disabled_by_main_line();
// Delivers one timer interrupt (INT 08h) in interrupt context, unless the previous one was never acknowledged,
// as the interrupt controller holds back a line that is still in service. Sound side, with the lock held.
void pc_timer_raise_interrupt();
// Forgets a pending end of interrupt and resets the BIOS tick counter, when the sound side opens.
void pc_timer_reset_device();
// Power-on state of the chip's ports and timers, and of the speaker, when the sound side opens.
void pc_fm_reset_device();
void pc_speaker_reset_device();
