// The page's side of the web host (web_page.h): waits that give the thread back, the canvas, Web Audio, the
// captures of a script run and the browser's storage.
mergeInto(LibraryManager.library, {
  web_wait__deps: ['$callUserCallback'],
  web_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var timer = 0;
      var finish = function() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        Module.zeploWake = null;
        callUserCallback(wakeUp);
      };
      timer = setTimeout(finish, ms);
      // The event that wakes the main line is finished first: it must not run inside its handler.
      Module.zeploWake = function() { Promise.resolve().then(finish); };
    });
  },

  web_wake: function() {
    if (Module.zeploWake) Module.zeploWake();
  },

  web_show_frame: function(rgba) {
    var screen = Module.zeploScreen;
    if (!screen) {
      var context = Module.canvas.getContext('2d');
      screen = Module.zeploScreen = {context: context, image: context.createImageData(320, 200)};
    }
    screen.image.data.set(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
    screen.context.putImageData(screen.image, 0, 0);
  },

  web_pointer_listen: function(host) {
    var screen = document.getElementById('screen');
    // event.buttons has the middle and the secondary button the other way round from event.button.
    var BUTTON_BITS = [1, 4, 2];
    var PRESS = 0, MOVE = 1, RELEASE = 2;
    // The screen is the canvas and its letterbox; the page's own controls on it are not.
    var onScreen = function(target) { return target === screen || target === Module.canvas; };
    var place = function(kind, button, clientX, clientY) {
      var box = Module.canvas.getBoundingClientRect();
      return Module['_web_pointer_event'](host, kind, button, clientX - box.left, clientY - box.top, box.width,
                                          box.height);
    };
    var send = function(kind, event) {
      if (place(kind, event.button, event.clientX, event.clientY)) event.preventDefault();
    };
    // Fingers are the page's (touch.js): it makes their gestures into buttons, through this.
    var isTouch = function(event) { return event.pointerType === 'touch'; };
    var listeners = {
      pointerdown: function(event) {
        if (!isTouch(event) && onScreen(event.target)) send(PRESS, event);
      },
      // A button pressed or released while another is held is a move with that button.
      pointermove: function(event) {
        if (isTouch(event)) return;
        var bit = BUTTON_BITS[event.button];
        if (!bit) {
          send(MOVE, event);
        } else if (!(event.buttons & bit)) {
          send(RELEASE, event);
        } else if (onScreen(event.target)) {
          send(PRESS, event);
        }
      },
      pointerup: function(event) {
        if (!isTouch(event)) send(RELEASE, event);
      },
      // The browser took the pointer over: what it held is let go.
      pointercancel: function(event) {
        if (isTouch(event)) return;
        [0, 1, 2].forEach(function(button) { place(RELEASE, button, event.clientX, event.clientY); });
      },
    };
    Object.keys(listeners).forEach(function(type) { document.addEventListener(type, listeners[type], true); });
    Module.zeploPointer = listeners;
    Module.zeploFeed = {onScreen: onScreen, send: place};
  },

  web_pointer_unlisten: function() {
    var listeners = Module.zeploPointer;
    if (!listeners) return;
    Object.keys(listeners).forEach(function(type) { document.removeEventListener(type, listeners[type], true); });
    Module.zeploPointer = null;
    Module.zeploFeed = null;
  },

  web_audio_open: function(rate, block) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    var context;
    try {
      // Longer device buffers than the default's: fewer wakeups of the audio threads, and the game's music
      // and sounds need no shorter.
      context = new Context({sampleRate: rate, latencyHint: 'playback'});
    } catch (error) {
      return false;
    }
    if (context.sampleRate !== rate || !context.audioWorklet) {
      context.close();
      return false;
    }
    var start = function() {
      if (context.state === 'suspended') context.resume();
    };
    var gestures = ['pointerdown', 'mousedown', 'keydown', 'touchstart'];
    gestures.forEach(function(type) { document.addEventListener(type, start, true); });
    var audio = Module.zeploAudio = {context: context, node: null, start: start, gestures: gestures, underruns: 0};
    // The sound side renders each block the output asks for, between the main line's slices, as the desktop's
    // audio callback does: the stream clocks the timer.
    context.audioWorklet.addModule('audio_worklet.js').then(function() {
      if (Module.zeploAudio !== audio) return;
      var node = audio.node = new AudioWorkletNode(context, 'zeplo-output',
                                                   {numberOfInputs: 0, outputChannelCount: [1]});
      node.port.onmessage = function(event) {
        if (event.data.underruns) audio.underruns = event.data.underruns;
        if (!event.data.more || Module.zeploAudio !== audio) return;
        var from = Module['_web_audio_render'](block) >> 1;
        var samples = HEAP16.slice(from, from + block);
        node.port.postMessage(samples, [samples.buffer]);
      };
      node.connect(context.destination);
    }, function(error) {
      err('zeplo: no sound: ' + error);
    });
    return true;
  },

  web_audio_close: function() {
    var audio = Module.zeploAudio;
    if (!audio) return;
    audio.gestures.forEach(function(type) { document.removeEventListener(type, audio.start, true); });
    if (audio.node) audio.node.disconnect();
    audio.context.close();
    Module.zeploAudio = null;
  },

  web_publish_captures: function() {
    var names = FS.readdir('.').filter(function(name) { return name !== '.' && name !== '..'; }).sort();
    names.forEach(function(name) {
      var bytes = FS.readFile(name);
      var text = '';
      for (var at = 0; at < bytes.length; at += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      }
      var pre = document.createElement('pre');
      pre.className = 'capture';
      pre.setAttribute('data-name', name);
      pre.textContent = btoa(text);
      document.body.appendChild(pre);
      FS.unlink(name);
    });
  },

  web_store_sync: function() {
    FS.syncfs(false, function(error) {
      if (error) err('zeplo: cannot keep the stages in the browser: ' + error);
    });
  },

  web_set_title: function(title) {
    document.title = UTF8ToString(title);
  },

  web_script_done: function() {
    document.title = 'zeplo: script done';
  },

  web_game_ended: function() {
    if (Module.onGameEnded) Module.onGameEnded();
  },
});
