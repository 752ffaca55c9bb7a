#pragma once
// Speaker device: PIT channel 2 and the gate bits of port 61h. Main line (or interrupt context).
// Changes are stamped with machine time and sound at the matching sample positions one fixed latency
// later, so a 10 ms step lasts 10 ms in the output.
#include <cstdint>

inline constexpr std::uint8_t SPEAKER_GATE_TIMER = 0x01;  // port 61h bit 0: channel 2 counts
inline constexpr std::uint8_t SPEAKER_GATE_DATA = 0x02;   // port 61h bit 1: the speaker follows channel 2

// Control word B6h, then the divisor: a square wave of 1,193,182 / divisor Hz (0 stands for 65,536).
void pc_speaker_set_divisor(std::uint16_t divisor);
// Port 61h bits 0 and 1; other bits are ignored. The speaker sounds while both are set.
void pc_speaker_set_gate(std::uint8_t bits);
std::uint8_t pc_speaker_gate();
