#include "platform/window/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace {

void say_nothing(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/, const char* /*format*/,
                 ...) {}

}  // namespace

AlsaMessagesOff::AlsaMessagesOff() { snd_lib_error_set_handler(say_nothing); }

// Back to the library's own handler, so that ALSA's errors while the game plays are seen.
AlsaMessagesOff::~AlsaMessagesOff() { snd_lib_error_set_handler(nullptr); }
