// Who gets the keys: the game while the screen (the canvas) has the focus or nothing else has it; a control
// of the page while it has the focus, as the browser would give them to it. Tab is always the page's, so the
// keyboard reaches the controls and comes back to the screen. A click or tap on a control gives the focus
// back to the screen, so the keys stay the game's for mouse and touch players; the screen wears its ring only
// when Tab brought the focus to it.
'use strict';

(function() {
  var canvas = document.getElementById('canvas');

  function gameHasKeys() {
    var focused = document.activeElement;
    return !focused || focused === document.body || focused === canvas;
  }

  // Ahead of the game's listener (on the document): a key the game is not to see stops here and keeps the
  // browser's meaning. Releases always pass: the game lets go only of keys it holds.
  var tabbed = false;
  window.addEventListener('keydown', function(event) {
    if (event.code === 'Tab') tabbed = true;
    if (event.code === 'Tab' || !gameHasKeys()) event.stopPropagation();
  }, true);
  canvas.addEventListener('focus', function() { canvas.classList.toggle('tabbed', tabbed); });
  document.addEventListener('pointerdown', function() {
    tabbed = false;
    canvas.classList.remove('tabbed');
  }, true);

  document.addEventListener('click', function(event) {
    // A click from the keyboard (Enter or Space on the control) has no pointer: the focus stays on the control.
    if (event.detail > 0 && event.target !== canvas && event.target.closest('button, a')) {
      canvas.focus({preventScroll: true});
    }
  }, true);
  // A press on the screen gives it the focus; the game keeps the browser from doing so itself.
  document.getElementById('screen').addEventListener('pointerdown', function(event) {
    if (event.target === canvas || event.target === event.currentTarget) canvas.focus({preventScroll: true});
  }, true);
})();
