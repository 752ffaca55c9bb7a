// The keyboard module: keys from the BIOS type-ahead buffer, the planted key, and the raw keyboard hook.
#include "input/keyboard.h"

#include "gfx/screen.h"

constinit std::uint16_t kbd_hook_installed = 0;
constinit std::array<std::uint8_t, KBD_MAKE_CODES> kbd_key_down{};
constinit std::uint16_t kbd_keys_down = 0;
constinit std::uint8_t kbd_last_scan = 0;
constinit KeyboardInterruptHandler kbd_saved_vector = nullptr;

namespace {

constexpr std::uint8_t BREAK_BIT = 0x80;

// A key with a character counts by its character alone; a key without one by its scan code.
KeyCode translate(KeyCode key) { return (key & 0x00FF) != 0 ? static_cast<KeyCode>(key & 0x00FF) : key; }

}  // namespace

void kbd_flush() {
    // Asking first lets keys the host has seen but not yet handed over land, so they are discarded too.
    if (pc_kbd_key_waiting()) {
        pc_kbd_discard_all();
    }
}

void kbd_stuff_key(KeyCode key) { pc_kbd_replace(key); }

KeyCode kbd_get_key() {
    // Only the last of the keys typed since the last read counts; the earlier ones are lost. Kept on purpose:
    // keys pressed while the game is busy do not pile up and play out afterwards.
    KeyCode key = pc_kbd_take();
    while (pc_kbd_key_waiting()) {
        key = pc_kbd_take();
    }
    return translate(key);
}

KeyCode kbd_poll() { return pc_kbd_key_waiting() ? kbd_get_key() : KeyCode{0}; }

KeyCode kbd_wait_key() {
    kbd_flush();
    return pc_kbd_take();
}

void kbd_install_hook() {
    if (kbd_hook_installed != 0) {
        return;
    }
    kbd_hook_installed = 1;
    gfx_plant_text_mode_hook(TextModeSlot::keyboard, kbd_remove_hook);
    kbd_keys_down = 0;
    kbd_key_down.fill(0);
    kbd_saved_vector = pc_kbd_get_vector();
    pc_kbd_set_vector(kbd_interrupt_handler);
}

void kbd_remove_hook() {
    if (kbd_hook_installed == 0) {
        return;
    }
    kbd_hook_installed = 0;
    pc_kbd_set_vector(kbd_saved_vector);
}

void kbd_interrupt_handler() {
    // Every byte counts as a make or a break code: prefix bytes (E0h, E1h) act as breaks of 60h and 61h, and
    // the handler does not chain to the BIOS, so no key reaches the buffer while it is installed.
    const std::uint8_t byte = pc_kbd_read_data();
    if ((byte & BREAK_BIT) == 0) {
        kbd_last_scan = byte;
        if (kbd_key_down[byte] == 0) {
            kbd_key_down[byte] = 1;
            ++kbd_keys_down;
        }
    } else {
        const std::uint8_t make = byte & static_cast<std::uint8_t>(~BREAK_BIT);
        if (kbd_key_down[make] != 0) {
            kbd_key_down[make] = 0;
            --kbd_keys_down;
        }
    }
    pc_kbd_acknowledge();
}
