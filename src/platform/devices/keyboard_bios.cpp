// The keyboard BIOS device: the type-ahead buffer with its head and tail, and the keyboard interrupt through
// which host keys reach it (or reach a raw handler that someone installed instead).
#include <array>

#include "platform/devices/device_feed.h"
#include "platform/devices/keyboard_bios.h"
#include "platform/devices/keyboard_layout.h"
#include "platform/devices/machine.h"
#include "platform/devices/video.h"

namespace {

void bios_keyboard_handler();

struct KeyboardDevice {
    std::array<KeyCode, KBD_BUFFER_SLOTS> slots{};
    int head = 0;  // the slot read next
    int tail = 0;  // the slot written next; head == tail is empty, so one slot always stays free
    KeyboardInterruptHandler vector = bios_keyboard_handler;
    std::uint8_t data = 0;   // port 60h during one interrupt
    KeyCode translated = 0;  // the BIOS's own reading of that byte (the host translated the key already)
    bool bell_due = false;   // a key was dropped since the last beep
    bool ringing = false;
};

constinit KeyboardDevice keyboard{};

int next_slot(int slot) { return (slot + 1) % KBD_BUFFER_SLOTS; }

// The BIOS handler buffers make codes; break codes change only shift states, which the host keeps.
void bios_keyboard_handler() {
    if ((keyboard.data & 0x80) == 0) {
        const int next = next_slot(keyboard.tail);
        if (next == keyboard.head) {
            // The BIOS beeps from inside its interrupt and holds the machine for the length of the beep. Here the
            // key arrives inside the host's event processing, where waiting is no option, so the beep is rung on
            // the main line's next keyboard call, once for a whole burst of lost keys.
            if (!keyboard.ringing) {
                keyboard.bell_due = true;
            }
        } else {
            keyboard.slots[static_cast<std::size_t>(keyboard.tail)] = keyboard.translated;
            keyboard.tail = next;
        }
    }
    pc_kbd_acknowledge();
}

void ring_due_bell() {
    if (!keyboard.bell_due || keyboard.ringing) {
        return;
    }
    keyboard.bell_due = false;
    keyboard.ringing = true;
    struct Done {
        ~Done() { keyboard.ringing = false; }
    } const done;
    pc_video_bell();
}

// What a poll of the buffer expects: a key that waits already is news the main line has not read.
std::uint64_t buffer_change_us() { return keyboard.head != keyboard.tail ? 0 : MACHINE_NEVER; }

void interrupt(std::uint8_t data, KeyCode translated) {
    keyboard.data = data;
    keyboard.translated = translated;
    keyboard.vector();
}

}  // namespace

bool pc_kbd_key_waiting() {
    pc_machine_pump_expecting(buffer_change_us());
    ring_due_bell();
    return keyboard.head != keyboard.tail;
}

KeyCode pc_kbd_take() {
    // An idle pump sleeps until the next host event or display refresh, so a typed key ends the wait at once.
    do {
        pc_machine_pump_expecting(buffer_change_us());
        ring_due_bell();
    } while (keyboard.head == keyboard.tail);
    const KeyCode key = keyboard.slots[static_cast<std::size_t>(keyboard.head)];
    keyboard.head = next_slot(keyboard.head);
    return key;
}

void pc_kbd_discard_all() { keyboard.head = keyboard.tail; }

void pc_kbd_replace(KeyCode key) {
    // Host keys arrive only inside a machine pump, so these three writes cannot be split by one.
    keyboard.slots[0] = key;
    keyboard.head = 0;
    keyboard.tail = 1;
}

KeyboardInterruptHandler pc_kbd_get_vector() { return keyboard.vector; }

void pc_kbd_set_vector(KeyboardInterruptHandler handler) {
    keyboard.vector = handler != nullptr ? handler : bios_keyboard_handler;
}

std::uint8_t pc_kbd_read_data() { return keyboard.data; }

void pc_kbd_acknowledge() {}

void pc_kbd_host_key(KeyCode code) { interrupt(pc_key_make_code(code), code); }

void pc_kbd_host_release(std::uint8_t make_code) { interrupt(static_cast<std::uint8_t>(make_code | 0x80), 0); }

void pc_kbd_device_reset() { keyboard = KeyboardDevice{}; }
