// Fingers on the screen as the game's mouse buttons: a tap fills (the left button), a long press marks empty
// (the right one), a drag from either keeps its button down across the cells, a second finger down while the
// first is held is both buttons (plain again). The switch beside the screen sets what a tap does; a long press
// then gives the left button, so the game's own buttons and its dialog, which answer to the left one only,
// stay a long press away. Loaded before zeplo.js: the web host feeds what this sends (Module.zeploFeed).
'use strict';

(function() {
  var PRESS = 0, MOVE = 1, RELEASE = 2;
  var LEFT = 0, RIGHT = 2;
  var LONG_PRESS_MS = 500;
  var TAP_HOLD_MS = 50;
  // How far a finger may wander, in CSS pixels, and still be a tap or a long press: about a third of a cell on
  // a phone, more than a finger's tremble.
  var SLOP_PX = 8;
  var VIBRATE_MS = 30;
  var TAP_BUTTONS = {fill: [LEFT], mark: [RIGHT], clear: [LEFT, RIGHT]};

  var screen = document.getElementById('screen');
  var modes = document.getElementById('touch-mode');
  var mode = 'fill';

  // The finger the gesture began with, where it is, and the buttons it holds for the game; null between
  // gestures.
  var finger = null;
  // Fingers whose gesture has ended while they stay down: they do nothing until they lift.
  var spent = {};

  function feed(kind, button, x, y) {
    var host = window.Module && Module.zeploFeed;
    if (host) host.send(kind, button, x, y);
  }

  function press(buttons) {
    finger.held = buttons;
    buttons.forEach(function(button) { feed(PRESS, button, finger.startX, finger.startY); });
  }

  function letGo() {
    finger.held.forEach(function(button) { feed(RELEASE, button, finger.x, finger.y); });
    finger.held = [];
  }

  function endGesture() {
    clearTimeout(finger.timer);
    if (finger.second !== null) spent[finger.second] = true;
    finger = null;
  }

  function longPress() {
    if (!finger || finger.held.length) return;
    press(mode === 'fill' ? [RIGHT] : [LEFT]);
    if (navigator.vibrate) navigator.vibrate(VIBRATE_MS);
  }

  function onDown(event) {
    if (event.pointerType !== 'touch' || !Module || !Module.zeploFeed || !Module.zeploFeed.onScreen(event.target)) return;
    event.preventDefault();
    if (!finger) {
      finger = {id: event.pointerId, startX: event.clientX, startY: event.clientY, x: event.clientX,
                y: event.clientY, held: [], second: null, timer: setTimeout(longPress, LONG_PRESS_MS)};
      // The cursor goes under the finger at once; the press follows when the gesture shows what it is.
      feed(MOVE, -1, event.clientX, event.clientY);
    } else if (finger.second === null && event.pointerId !== finger.id) {
      // Both buttons where the first finger is: a button it already holds stays down, the other joins it.
      clearTimeout(finger.timer);
      finger.second = event.pointerId;
      [LEFT, RIGHT].forEach(function(button) {
        if (finger.held.indexOf(button) < 0) feed(PRESS, button, finger.x, finger.y);
      });
      finger.held = [LEFT, RIGHT];
    }
  }

  function onMove(event) {
    if (event.pointerType !== 'touch' || !finger || event.pointerId !== finger.id) return;
    event.preventDefault();
    finger.x = event.clientX;
    finger.y = event.clientY;
    if (!finger.held.length) {
      if (Math.hypot(finger.x - finger.startX, finger.y - finger.startY) < SLOP_PX) return;
      // A drag from a tap: the tap's buttons go down where the finger first touched.
      clearTimeout(finger.timer);
      press(TAP_BUTTONS[mode]);
    }
    feed(MOVE, -1, finger.x, finger.y);
  }

  function onUp(event) {
    if (event.pointerType !== 'touch') return;
    if (spent[event.pointerId]) {
      delete spent[event.pointerId];
      return;
    }
    if (!finger || (event.pointerId !== finger.id && event.pointerId !== finger.second)) return;
    event.preventDefault();
    if (event.pointerId === finger.id) {
      finger.x = event.clientX;
      finger.y = event.clientY;
    }
    // A tap: its buttons pressed where it was and let go a click's time later, as a mouse's click holds them,
    // so that the game's loop sees them down. A cancelled one never presses.
    if (!finger.held.length && event.type === 'pointerup') {
      press(TAP_BUTTONS[mode]);
      var tapped = {held: finger.held, x: finger.x, y: finger.y};
      finger.held = [];
      setTimeout(function() {
        tapped.held.forEach(function(button) { feed(RELEASE, button, tapped.x, tapped.y); });
      }, TAP_HOLD_MS);
    }
    letGo();
    // The other finger of a chord lifts later: its lift is not a tap.
    if (event.pointerId === finger.second) spent[finger.id] = true;
    finger.second = event.pointerId === finger.second ? null : finger.second;
    endGesture();
  }

  screen.addEventListener('pointerdown', onDown, true);
  document.addEventListener('pointermove', onMove, true);
  document.addEventListener('pointerup', onUp, true);
  document.addEventListener('pointercancel', onUp, true);

  // The switch: shown once the device has a touch screen or a finger first touches the page.
  function setMode(name) {
    mode = name;
    Array.prototype.forEach.call(modes.querySelectorAll('button'), function(button) {
      button.setAttribute('aria-pressed', String(button.getAttribute('data-mode') === mode));
    });
  }
  function showModes() {
    if (!modes.hidden) return;
    modes.hidden = false;
    window.dispatchEvent(new Event('resize'));
  }
  modes.addEventListener('click', function(event) {
    var button = event.target.closest('button');
    if (button) setMode(button.getAttribute('data-mode'));
  });
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches) showModes();
  document.addEventListener('pointerdown', function(event) {
    if (event.pointerType === 'touch') showModes();
  }, true);
})();
