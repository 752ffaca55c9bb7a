// The page around the game: the screen scaled by whole multiples with the 4:3 correction, fullscreen, and the
// stage file to download or to load. The game itself is zeplo.js (the web host).
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function(line) { console.log(line); },
  printErr: function(line) {
    console.warn(line);
    document.getElementById('status').textContent += line + '\n';
  },
};

// Until the game starts, a line that says so. (Its ticking also keeps a headless browser's virtual clock
// going while the code compiles.)
(function() {
  var status = document.getElementById('status');
  var dots = 0;
  var ticking = setInterval(function() {
    dots = (dots + 1) % 4;
    status.textContent = 'loading' + '.'.repeat(dots);
  }, 250);
  Module.onRuntimeInitialized = function() {
    clearInterval(ticking);
    status.textContent = '';
  };
})();

(function() {
  var WIDTH = 320;
  var SHOWN_HEIGHT = 240;  // 200 lines, each 1.2 times taller than a pixel is wide, as on a 4:3 display
  var screen = document.getElementById('screen');
  var canvas = document.getElementById('canvas');
  var controls = document.getElementById('controls');

  // The largest whole multiple of the frame's width (in device pixels) that fits, at least 1, centred on whole
  // device pixels: each pixel of the frame covers the same display pixels, and the pointer's place in the
  // canvas tells exactly which of them it is over.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === screen;
    var width = Math.round(window.innerWidth * ratio);
    var height = Math.round(window.innerHeight * ratio);
    var below = full ? 0 : Math.ceil(controls.offsetHeight * ratio);
    var scale = Math.max(1, Math.floor(Math.min(width / WIDTH, (height - below) / SHOWN_HEIGHT)));
    var left = Math.max(0, Math.floor((width - WIDTH * scale) / 2));
    var top = Math.max(0, Math.floor((height - below - SHOWN_HEIGHT * scale) / 2));
    canvas.style.left = (left / ratio) + 'px';
    canvas.style.top = (top / ratio) + 'px';
    canvas.style.width = (WIDTH * scale / ratio) + 'px';
    canvas.style.height = (SHOWN_HEIGHT * scale / ratio) + 'px';
    controls.style.top = ((top + SHOWN_HEIGHT * scale) / ratio) + 'px';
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
    var names = Module.FS ? Module.FS.readdir('/save') : [];
    for (var i = 0; i < names.length; ++i) {
      if (names[i].toLowerCase() === 'zeplo.stg') return '/save/' + names[i];
    }
    return '/save/zeplo.stg';
  }

  document.getElementById('download').addEventListener('click', function(event) {
    event.preventDefault();
    var bytes;
    try {
      bytes = Module.FS.readFile(stageName());
    } catch (error) {
      Module.printErr('zeplo: no stage file yet');
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = 'zeplo.stg';
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  });

  // The game played so far, as the recording (written as the game goes, at least once a second) has it.
  document.getElementById('save-recording').addEventListener('click', function(event) {
    event.preventDefault();
    var text;
    try {
      text = Module.FS.readFile('/recording.rec');
    } catch (error) {
      Module.printErr('zeplo: no recording here (a script plays)');
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    link.download = 'zeplo.rec';
    link.click();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  });

  var input = document.getElementById('stage-input');
  document.getElementById('load').addEventListener('click', function(event) {
    event.preventDefault();
    input.click();
  });
  // The game reads its stages when it starts: the chosen file replaces the kept one and the page starts again.
  input.addEventListener('change', function() {
    var file = input.files[0];
    if (!file) return;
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
