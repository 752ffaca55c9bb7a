// Power-on state of the devices the hosts feed.
#include "platform/devices/device_feed.h"

void pc_devices_reset() {
    pc_mouse_device_reset();
    pc_kbd_device_reset();
}
