// The page around the game: loading it (or saying why it cannot start), playing again when it has ended, the
// screen scaled with the 4:3 correction, fullscreen, the stage file to download or to load, and the recording of
// the game played so far. The game itself is zeplo.js (the web host).
'use strict';

// The program's instance now running (zeplo.js makes a new one for each game), as the other scripts find it.
var Module = null;

// Loads the program's files once, starts the game and, when it has ended, offers to play again: a new
// instance of the same compiled code with the same data. What keeps it from starting is said in plain words.
(function() {
  var status = document.getElementById('status');
  var problem = document.getElementById('problem');
  var ended = document.getElementById('ended');

  // Until the game starts, a line that says so. (Its ticking also keeps a headless browser's virtual clock
  // going while the code compiles.)
  var dots = 0;
  var ticking = setInterval(function() {
    dots = (dots + 1) % 4;
    status.textContent = 'loading' + '.'.repeat(dots);
  }, 250);
  function stopLoading() {
    clearInterval(ticking);
    status.textContent = '';
  }
  function explain(line) {
    stopLoading();
    problem.textContent = line;
    problem.hidden = false;
  }
  // Before the game has run its links have nothing to act on.
  function cannotStart(line) {
    explain(line);
    document.getElementById('controls').hidden = true;
  }

  // A file of the site, or why it did not come: which file, and what the server answered.
  function fetchFile(name) {
    return fetch(name).then(function(response) {
      if (!response.ok) throw new Error('cannot load ' + name + ': the server answered HTTP ' + response.status +
                                        (response.statusText ? ' ' + response.statusText : ''));
      return response.arrayBuffer();
    }, function() {
      throw new Error('cannot load ' + name + ': the server does not answer');
    });
  }
  // zeplo.js as a script; a script that fails to load tells nothing, so its status is asked for again.
  function loadScript(name) {
    return new Promise(function(resolve, reject) {
      var script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = function() {
        fetchFile(name).then(function() {
          reject(new Error('cannot run ' + name));
        }, reject);
      };
      document.body.appendChild(script);
    });
  }

  var canvas = document.getElementById('canvas');
  var program = {};  // the compiled code and the packed data files, once they have come
  function start() {
    ended.hidden = true;
    canvas.style.opacity = '';
    Module = {
      canvas: canvas,
      print: function(line) { console.log(line); },
      printErr: function(line) {
        console.warn(line);
        status.textContent += line + '\n';
      },
      instantiateWasm: function(imports, done) {
        WebAssembly.instantiate(program.compiled, imports).then(function(instance) {
          done(instance, program.compiled);
        }, function(error) {
          cannotStart('zeplo cannot start: ' + error.message);
        });
        return {};
      },
      // The packed data files, a copy each time: the program's file system keeps the bytes it is given.
      getPreloadedPackage: function() { return program.data.slice(0); },
      onRuntimeInitialized: stopLoading,
      onAbort: function(what) { explain('zeplo stopped: ' + what); },
      // The last frame stays, dimmed under the message.
      onGameEnded: function() {
        canvas.style.opacity = '0.4';
        ended.hidden = false;
        document.getElementById('play-again').focus();
      },
    };
    // An instance that stops has said why (onAbort).
    window.zeploProgram(Module).catch(function() {});
  }
  document.getElementById('play-again').addEventListener('click', function() {
    status.textContent = '';
    start();
  });

  if (location.protocol === 'file:') {
    cannotStart('zeplo cannot start from a file: serve this folder over http: python3 -m http.server in it (or ' +
            'bash scripts/web in the source tree), then open http://localhost:8000/');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    cannotStart('zeplo needs WebAssembly, which this browser does not have or has turned off.');
    return;
  }
  Promise.all([fetchFile('zeplo.wasm').then(function(bytes) { return WebAssembly.compile(bytes); }),
               fetchFile('zeplo.data'), loadScript('zeplo.js')]).then(function(files) {
    program = {compiled: files[0], data: files[1]};
    start();
    // Once the files have come, the service worker keeps them for the next visit, offline too.
    if (navigator.serviceWorker) {
      navigator.serviceWorker.register('sw.js').catch(function(error) {
        console.warn('zeplo: the page will not work offline: ' + error);
      });
    }
  }, function(error) {
    cannotStart(error.message);
  });
})();

(function() {
  var WIDTH = 320;
  var SHOWN_HEIGHT = 240;  // 200 lines, each 1.2 times taller than a pixel is wide, as on a 4:3 display
  var screen = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var controls = document.getElementById('controls');

  // The screen in the room the window leaves it (below it the links, above or beside it the touch switch,
  // wherever the picture comes out larger): by the largest whole multiple of the frame's width in device pixels
  // that fits, each pixel of the frame on the same number of display pixels; or as large as fits, sampled
  // nearest at the display's own pixels, when a whole multiple would leave it under FILLED of the room or the
  // display has two or more pixels to a CSS pixel (a phone's, where that stays crisp). Every edge lies on a
  // whole device pixel at any ratio, so no row or column is blended, and the pointer's place in the canvas
  // tells exactly which display pixel it is over.
  var FILLED = 0.8;
  var modes = document.getElementById('touch-mode');

  // The nearest device length at or below `device` that is a whole number of the layout's 1/64 CSS pixels,
  // and so stays whole once laid out.
  function whole(device, ratio) {
    for (var d = Math.floor(device); d > device - 64 && d > 0; --d) {
      var units = d / ratio * 64;
      if (Math.abs(units - Math.round(units)) < 1e-3) return d;
    }
    return Math.floor(device);
  }

  function scaleIn(width, height, ratio) {
    var most = Math.min(width / WIDTH, height / SHOWN_HEIGHT);
    var times = Math.max(1, Math.floor(most));
    return most > times && (ratio >= 2 || times < FILLED * most) ? most : times;
  }

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === screen;
    var width = Math.round(window.innerWidth * ratio);
    var height = Math.round(window.innerHeight * ratio) - (full ? 0 : Math.ceil(controls.offsetHeight * ratio));
    // The switch's size in device pixels, as a row above the picture and as a column beside it.
    var measure = function(beside) {
      modes.classList.toggle('beside', beside);
      var box = modes.getBoundingClientRect();
      return [Math.ceil(box.width * ratio), Math.ceil(box.height * ratio)];
    };
    var side = [0, 0];
    if (!modes.hidden) {
      var row = measure(false);
      var column = measure(true);
      var beside = scaleIn(width - column[0], height, ratio) > scaleIn(width, height - row[1], ratio);
      side = beside ? [column[0], 0] : [0, row[1]];
      measure(beside);
    }
    var scale = scaleIn(width - side[0], height - side[1], ratio);
    var shown = [whole(WIDTH * scale, ratio), whole(SHOWN_HEIGHT * scale, ratio)];
    var left = whole(Math.max(0, (width - side[0] - shown[0]) / 2) + side[0], ratio);
    var top = whole(Math.max(0, (height - side[1] - shown[1]) / 2) + side[1], ratio);
    canvas.style.left = (left / ratio) + 'px';
    canvas.style.top = (top / ratio) + 'px';
    canvas.style.width = (shown[0] / ratio) + 'px';
    canvas.style.height = (shown[1] / ratio) + 'px';
    controls.style.top = ((top + shown[1]) / ratio) + 'px';
    // The switch sits against the picture, above it or on its left.
    if (side[0]) {
      modes.style.left = ((left - side[0]) / ratio) + 'px';
      modes.style.top = ((top + shown[1] / 2) / ratio - modes.offsetHeight / 2) + 'px';
    } else if (side[1]) {
      modes.style.left = ((left + shown[0] / 2) / ratio - modes.offsetWidth / 2) + 'px';
      modes.style.top = ((top - side[1]) / ratio) + 'px';
    }
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      // The browser may refuse (a frame that does not allow it): the page stays as it is.
      screen.requestFullscreen().catch(function() {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  // Alt+Enter, as in the desktop's window; the game never sees it.
  window.addEventListener('keydown', function(event) {
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) toggleFullscreen();
    }
  }, true);
  screen.addEventListener('contextmenu', function(event) { event.preventDefault(); });

  // The stage file in the browser's storage, under the name the game found or gave it.
  function stageName() {
    var names = Module.FS.readdir('/save');
    for (var i = 0; i < names.length; ++i) {
      if (names[i].toLowerCase() === 'zeplo.stg') return '/save/' + names[i];
    }
    return '/save/zeplo.stg';
  }

  // A file of the game's as a download named `name`, or a line saying `missing` when it has none.
  function downloadFile(file, name, type, missing) {
    if (!Module || !Module.FS) return;
    var bytes;
    try {
      bytes = Module.FS.readFile(file);
    } catch (error) {
      Module.printErr(missing);
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: type}));
    link.download = name;
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  }

  document.getElementById('download').addEventListener('click', function(event) {
    event.preventDefault();
    if (Module && Module.FS) downloadFile(stageName(), 'zeplo.stg', 'application/octet-stream', 'zeplo: no stage file yet');
  });

  // "record a game" opens the page again with ?record, a game recorded from its start; then the link saves the
  // game played so far, as the recording (written as the game goes, at least once a second) has it.
  var recordLink = document.getElementById('save-recording');
  var recording = new URLSearchParams(location.search).has('record');
  recordLink.textContent = recording ? 'save recording' : 'record a game';
  recordLink.addEventListener('click', function(event) {
    event.preventDefault();
    if (!recording) {
      var params = new URLSearchParams(location.search);
      params.set('record', '');
      location.search = params.toString();
      return;
    }
    downloadFile('/recording.rec', 'zeplo.rec', 'text/plain', 'zeplo: no recording here (a script plays)');
  });

  var input = document.getElementById('stage-input');
  document.getElementById('load').addEventListener('click', function(event) {
    event.preventDefault();
    input.click();
  });
  // The game reads its stages when it starts: the chosen file replaces the kept one and the page starts again.
  input.addEventListener('change', function() {
    var file = input.files[0];
    if (!file || !Module || !Module.FS) return;
    file.arrayBuffer().then(function(buffer) {
      Module.FS.writeFile(stageName(), new Uint8Array(buffer));
      Module.FS.syncfs(false, function(error) {
        if (error) {
          Module.printErr('zeplo: cannot keep ' + file.name + ' in the browser: ' + error);
          return;
        }
        location.reload();
      });
    });
  });
})();
