#pragma once
// The ALSA library's messages while SDL looks for an audio device.

// While one lives, the ALSA library prints nothing: without a sound card, SDL's try of ALSA's default device
// makes it print a paragraph of configuration errors. Why the device did not open still reaches the caller
// through SDL's error. Main line; one at a time.
class AlsaMessagesOff {
public:
    AlsaMessagesOff();
    ~AlsaMessagesOff();
    AlsaMessagesOff(const AlsaMessagesOff&) = delete;
    AlsaMessagesOff& operator=(const AlsaMessagesOff&) = delete;
};
