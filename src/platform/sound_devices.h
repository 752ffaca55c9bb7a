#pragma once
// Inside the sound side: how the timer, speaker and FM chip devices meet the sound side that clocks them.
// Only timer.cpp, speaker.cpp, fm_chip.cpp and sound_side.cpp include this.
#include <cstdint>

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

// Machine time (clock.h) as the calling context sees it, in microseconds: the interrupt's own sample time in
// interrupt context, the sound side's clock where it follows virtual time, else the host's clock.
std::uint64_t pc_sound_now_us();
// Channel 0 was reprogrammed: the count restarts, so the next interrupt comes one full period from now.
// With the lock held.
void pc_sound_timer_restarted();
// The speaker's channel 2 divisor or gate changed at machine time `at_us`; the change sounds at the matching
// sample position. With the lock held.
void pc_sound_speaker_change(std::uint64_t at_us, std::uint16_t divisor, std::uint8_t gate);
// A register write that reaches the chip: the emulator and the --opl-log capture. With the lock held.
void pc_sound_chip_write(std::uint8_t reg, std::uint8_t value);
// True when the sound side runs an FM chip emulator.
bool pc_sound_has_chip();
// Power-on state of the chip's ports and timers, and of the speaker, when the sound side opens.
void pc_fm_reset_device();
void pc_speaker_reset_device();
