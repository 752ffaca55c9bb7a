#pragma once
// FM chip device: an OPL2 (YM3812) at ports 388h (address/status) and 389h (data).
// Either context; the calls take the interrupt lock themselves for the span of one access.
#include <cstdint>

// Port 388h write: select a register (00h..FFh).
void pc_fm_write_address(std::uint8_t reg);
// Port 389h write: write the selected register. Timer registers (02h, 03h, 04h) drive the status below; every
// write reaches the emulator and the register log (host.h) with its machine time.
void pc_fm_write_data(std::uint8_t value);
// Port 388h read: bit 7 any timer flag, bit 6 timer 1 expired, bit 5 timer 2 expired; the timers are modelled
// from the register writes and machine time. Without a chip (muted, or no audio device) it reads FFh, as an
// empty port does, and detection fails.
std::uint8_t pc_fm_read_status();
// True when a chip is present (the host has an emulator running).
bool pc_fm_present();
