#pragma once
// What the web host asks of the page it runs in (web_library.js). Main line only, except where a function says
// otherwise.
#include <cstdint>

enum class WebPointer : int { press = 0, move = 1, release = 2 };

extern "C" {
// Gives the thread back to the browser for up to `ms` milliseconds (0: one turn of its event loop); a host event
// (web_wake) ends the wait early. The main line resumes where it stopped.
void web_wait(double ms);
// Ends the current web_wait soon after the event being handled. Event callbacks only.
void web_wake();
// Puts a 320 x 200 frame of RGBA bytes (rows from the top) on the page's canvas.
void web_show_frame(const std::uint8_t* rgba);
// Calls web_pointer_event (web_host.cpp) with `host` for each pointer event of the page: a press on the screen
// element (the canvas and its letterbox, not the page's switch on it), a move or a release anywhere, with the
// pointer's place relative to the canvas and the canvas's size, in CSS pixels. Pointer events, unlike mouse
// events, give the place in fractions of a CSS pixel, as fine as the display's own pixels. Touches are left to
// the page: it feeds them as buttons through Module.zeploFeed.send(kind, button, clientX, clientY) while the host
// listens.
void web_pointer_listen(void* host);
void web_pointer_unlisten();
// Makes the audio output: `rate_hz` mono samples per second, blocks of `block_samples` that web_audio_render
// (web_host.cpp) renders whenever the output (an AudioWorklet, page/audio_worklet.js) asks for one, between the
// main line's slices. Browsers start it only at the user's first click or key. False when the browser has no
// audio output at that rate.
bool web_audio_open(std::uint32_t rate_hz, int block_samples);
void web_audio_close();
// Puts every file of the current folder on the page as <pre class="capture" data-name="NAME">BASE64</pre>,
// in name order, and removes it.
void web_publish_captures();
// Writes the data folder back to the browser's storage.
void web_store_sync();
// Makes `title` (UTF-8) the page's title.
void web_set_title(const char* title);
// Tells the page that the script has run out: its title becomes "zeplo: script done".
void web_script_done();
// Tells the page that the game has ended and its host has let go of the page (Module.onGameEnded).
void web_game_ended();
}
