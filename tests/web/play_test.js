#!/usr/bin/env node
// The page played as a person plays it: real mouse, key and touch events in Chromium (driven by Playwright), at
// several window sizes and on a phone held both ways, checked frame by frame against the headless host given the
// same input as a script; the picture on whole device pixels; the keyboard's focus; the title; the stage file
// kept in the browser's storage across a reload, downloaded and loaded; the game saved as a recording and replayed
// headless; fullscreen; sound; the site folder and its manifest, what the page says when it cannot start, the end
// and playing again, the page with its server gone.
//
// usage: play_test.js SITE_DIR NATIVE_ZEPLO NATIVE_DATA_DIR OUT_DIR
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');

const [site, nativeZeplo, nativeData, outDir] = process.argv.slice(2);
const WIDTH = 320;
const HEIGHT = 200;
const SEED = '14';
const STAGE_BYTES = 12100;
// How long the page may take to reach a frame: a loaded 2-core machine compiles and starts slowly.
const FRAME_TIMEOUT_MS = 60000;

// --- Pictures ---------------------------------------------------------------------------------------------

// A PNG's pixels as RGB bytes, row by row, with its size.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = {2: 3, 6: 4}[body[9]];
      assert.ok(body[8] === 8 && channels && body[12] === 0, `${file}: not 8-bit RGB or RGBA without interlace`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const nearest = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
                      : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, nearest][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, i * 3, i * channels, i * channels + 3);
  return {width, height, rgb};
}

function decodePng(file) {
  return readPng(file).rgb;
}

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >>> 1) ^ 0xEDB88320 : crc >>> 1;
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A failed frame as the page showed it, to look at.
function writePng(file, rgb) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(WIDTH, 0);
  header.writeUInt32BE(HEIGHT, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const lines = [];
  for (let y = 0; y < HEIGHT; ++y) {
    lines.push(Buffer.from([0]), rgb.subarray(y * WIDTH * 3, (y + 1) * WIDTH * 3));
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), chunk('IHDR', header),
                                        chunk('IDAT', zlib.deflateSync(Buffer.concat(lines))),
                                        chunk('IEND', Buffer.alloc(0))]));
}

// The canvas as the player sees it, as RGB bytes.
async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });
  const rgb = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    rgb.set(rgba.slice(i * 4, i * 4 + 3), i * 3);
  }
  return rgb;
}

function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 3) {
    count += a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] ? 1 : 0;
  }
  return count;
}

// --- The same input for the page and the headless host ----------------------------------------------------

// A step is an input or a frame to reach: ['key', NAME], ['click', X, Y, BUTTON], ['move', X, Y], ['both', X, Y]
// (left and right pressed together there, let go off the board), ['chord', X, Y, MS] (left and right pressed
// together there and let go there, left first, MS apart) in screen pixels, or ['frame', NAME]; or a check of the
// page alone: ['cell', X, Y, LOOK] (the board cell whose middle is X, Y looks, on the frame just reached, as on
// the play frame: 'plain', or not: 'filled'), ['ended'] (the game has ended), ['title', PATTERN] (the page's title
// comes to match), ['focus'] (the screen has the keyboard's focus and wears no ring). A finger on a touch screen: ['tap', X, Y] (down and up at once), ['hold', X, Y] (held there a
// long press's time), ['drag', X1, Y1, X2, Y2, HOLD] (down at X1, Y1, held a long press's time first if HOLD,
// moved in a straight line to X2, Y2 and lifted), ['fingers', X, Y] (a second finger down while the first is held
// there, then both lifted), ['mode', NAME] (a tap on the switch's NAME: the page alone). Keys are named as
// Playwright names them; the script's names follow.
const KEY_GAP_MS = 300;
const OFF_BOARD = [300, 190];
// Buttons let go within a mouse packet's time of each other act together.
const PACKET_MS = 20;
// What a tap presses with the switch on each of its settings.
const TAP_BUTTONS = {fill: ['left'], mark: ['right'], clear: ['left', 'right']};
const SCRIPT_KEYS = {Escape: 'Esc', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down'};

// Runs the steps through the headless host: a screenshot for each frame, NAME.png in `dir`.
function runHeadless(steps, dir, dataDir) {
  const lines = [];
  let tapButtons = TAP_BUTTONS.fill;
  for (const [kind, ...args] of steps) {
    if (kind === 'key') lines.push(`key ${SCRIPT_KEYS[args[0]] || args[0]}`, `wait ${KEY_GAP_MS}`);
    if (kind === 'click') lines.push(`click ${args[0]} ${args[1]} ${args[2] || 'left'}`, 'wait 100');
    if (kind === 'move') lines.push(`move ${args[0]} ${args[1]}`, 'wait 100');
    if (kind === 'both') {
      lines.push(`move ${args[0]} ${args[1]}`, 'down left', 'wait 50', 'down right', 'wait 50',
                 `move ${OFF_BOARD.join(' ')}`, 'wait 50', 'up right', 'wait 50', 'up left', 'wait 100');
    }
    if (kind === 'chord') {
      lines.push(`move ${args[0]} ${args[1]}`, 'wait 100', 'down left', 'down right', 'wait 100', 'up left',
                 `wait ${args[2]}`, 'up right', 'wait 100');
    }
    if (kind === 'mode') tapButtons = TAP_BUTTONS[args[0]];
    if (kind === 'tap' || kind === 'hold') {
      const buttons = kind === 'tap' ? tapButtons : ['right'];
      lines.push(`move ${args[0]} ${args[1]}`, 'wait 100', ...buttons.map(button => `down ${button}`), 'wait 50',
                 ...buttons.map(button => `up ${button}`), 'wait 100');
    }
    if (kind === 'drag') {
      const [x1, y1, x2, y2, hold] = args;
      const button = hold ? 'right' : 'left';
      // A move of the script is one step: the drag goes a cell at a time.
      const steps = Math.max(Math.abs(x2 - x1) / 16, Math.abs(y2 - y1) / 14);
      lines.push(`move ${x1} ${y1}`, 'wait 100', `down ${button}`, 'wait 100');
      for (let step = 1; step <= steps; ++step) {
        lines.push(`move ${Math.round(x1 + (x2 - x1) * step / steps)} ${Math.round(y1 + (y2 - y1) * step / steps)}`,
                   'wait 100');
      }
      lines.push(`up ${button}`, 'wait 100');
    }
    if (kind === 'fingers') {
      lines.push(`move ${args[0]} ${args[1]}`, 'wait 100', 'down left', 'down right', 'wait 100', 'up left',
                 'up right', 'wait 100');
    }
    if (kind === 'frame') lines.push('wait 2000', `shot ${path.join(dir, args[0])}.png`);
  }
  lines.push('wait 100');
  fs.mkdirSync(dir, {recursive: true});
  const script = path.join(dir, 'input.script');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  childProcess.execFileSync(nativeZeplo, ['--headless', '--mute', '--seed', SEED, '--data', dataDir, '--script',
                                          script], {cwd: dir, timeout: 120000});
}

// The page's point of the first display pixel of screen pixel X, Y (its top-left one), where a real pointer
// would be: through the canvas's place, scaling and letterbox.
async function pagePoint(page, x, y) {
  const [left, top, width, height, ratio] = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height, window.devicePixelRatio];
  });
  const half = 0.5 / ratio;
  return [left + x * width / WIDTH + half, top + y * height / HEIGHT + half];
}

// Where a finger touches for screen pixel X, Y: inside it by a quarter of its width and half its height, so the
// driver's unit under the finger is the one a script's pixel X, Y gives.
async function touchPoint(page, x, y) {
  const [left, top, width, height] = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  return {x: left + (x + 0.25) * width / WIDTH, y: top + (y + 0.5) * height / HEIGHT};
}

// A long press's time and more, without moving.
const HOLD_MS = 700;
const DRAG_STEPS = 10;

// Fingers on the page's touch screen, through the browser's input (as a phone's touch screen reaches it).
async function touch(page, type, points) {
  if (!page.zeploTouch) page.zeploTouch = await page.context().newCDPSession(page);
  await page.zeploTouch.send('Input.dispatchTouchEvent',
                             {type, touchPoints: points.map((point, id) => ({...point, id}))});
}

async function tapAt(page, point) {
  await touch(page, 'touchStart', [point]);
  await touch(page, 'touchEnd', []);
}

// Plays one finger step of `play` on the page.
async function playFinger(page, kind, args) {
  if (kind === 'mode') {
    const box = await page.locator(`#touch-mode button[data-mode="${args[0]}"]`).boundingBox();
    await tapAt(page, {x: box.x + box.width / 2, y: box.y + box.height / 2});
    const pressed = await page.$$eval('#touch-mode button', buttons => buttons.map(
        button => `${button.getAttribute('data-mode')}=${button.getAttribute('aria-pressed')}`));
    assert.deepEqual(pressed, ['fill', 'mark', 'clear'].map(name => `${name}=${name === args[0]}`),
                     `the switch does not show ${args[0]}`);
    return;
  }
  const start = await touchPoint(page, args[0], args[1]);
  if (kind === 'tap') {
    await tapAt(page, start);
  } else if (kind === 'hold') {
    await touch(page, 'touchStart', [start]);
    await page.waitForTimeout(HOLD_MS);
    await touch(page, 'touchEnd', []);
  } else if (kind === 'drag') {
    const end = await touchPoint(page, args[2], args[3]);
    await touch(page, 'touchStart', [start]);
    if (args[4]) await page.waitForTimeout(HOLD_MS);
    for (let step = 1; step <= DRAG_STEPS; ++step) {
      await touch(page, 'touchMove', [{x: start.x + (end.x - start.x) * step / DRAG_STEPS,
                                       y: start.y + (end.y - start.y) * step / DRAG_STEPS}]);
      await page.waitForTimeout(16);
    }
    await touch(page, 'touchEnd', []);
  } else if (kind === 'fingers') {
    await touch(page, 'touchStart', [start]);
    await page.waitForTimeout(50);
    await touch(page, 'touchStart', [start, {x: start.x + 40, y: start.y + 40}]);
    await page.waitForTimeout(100);
    await touch(page, 'touchEnd', []);
  }
  await page.waitForTimeout(KEY_GAP_MS);
}

// Waits until the canvas shows the headless host's frame; on failure leaves both pictures in OUT_DIR.
async function expectFrame(page, expectedPng, label) {
  const want = decodePng(expectedPng);
  const due = Date.now() + FRAME_TIMEOUT_MS;
  let got;
  do {
    got = await canvasRgb(page);
    if (got.equals(want)) return;
    await page.waitForTimeout(100);
  } while (Date.now() < due);
  const base = path.join(outDir, label);
  writePng(`${base}-page.png`, got);
  fs.copyFileSync(expectedPng, `${base}-headless.png`);
  assert.fail(`${label}: ${differingPixels(got, want)} of ${WIDTH * HEIGHT} pixels differ from the headless ` +
              `host's frame (see ${base}-page.png)`);
}

// The inside of the board cell whose middle is screen pixel X, Y (16 by 14 pixels from grid line to grid line),
// grid lines left out.
function cellInside(rgb, x, y) {
  const rows = [];
  for (let row = y - 6; row <= y + 5; ++row) {
    rows.push(rgb.subarray((row * WIDTH + x - 7) * 3, (row * WIDTH + x + 7) * 3));
  }
  return Buffer.concat(rows);
}

// How far apart, in ms, the page saw the two buttons that `letGo` lets go: a button let go while another is held
// reaches the page as a move with that button, the last one as a pointerup.
async function releasesApart(page, letGo) {
  await page.evaluate(() => {
    const times = [];
    const note = event => {
      if (event.button >= 0) times.push(event.timeStamp);  // -1: no button changed
    };
    window.zeploReleases = {times, note};
    for (const type of ['pointermove', 'pointerup']) document.addEventListener(type, note, true);
  });
  await letGo();
  const times = await page.evaluate(() => {
    const {times, note} = window.zeploReleases;
    for (const type of ['pointermove', 'pointerup']) document.removeEventListener(type, note, true);
    return times;
  });
  assert.equal(times.length, 2, `the page saw ${times.length} releases of two buttons`);
  return times[1] - times[0];
}

// Plays the steps on the page with real events, each frame checked against the headless run in `dir`; gives how
// far apart the buttons of each chord were let go, in ms, as the page saw them.
async function play(page, steps, dir, label) {
  const apart = [];
  for (const [kind, ...args] of steps) {
    if (kind === 'key') {
      // Keys typed before the game looks count only as the last one: the game gets each its time, as in the
      // headless run.
      await page.keyboard.press(args[0]);
      await page.waitForTimeout(KEY_GAP_MS);
    } else if (kind === 'click' || kind === 'move' || kind === 'both') {
      const [x, y] = await pagePoint(page, args[0], args[1]);
      await page.mouse.move(x, y);
      if (kind === 'both') {
        // The second button of a chord reaches the page as a move with that button. One button let go before
        // the other acts alone: the buttons are let go off the board.
        await page.mouse.down({button: 'left'});
        await page.waitForTimeout(50);
        await page.mouse.down({button: 'right'});
        await page.waitForTimeout(50);
        await page.mouse.move(...await pagePoint(page, ...OFF_BOARD));
        await page.waitForTimeout(50);
        await page.mouse.up({button: 'right'});
        await page.waitForTimeout(50);
        await page.mouse.up({button: 'left'});
      }
      if (kind === 'click') {
        // No delay between press and release: the game must see every quick click.
        await page.mouse.down({button: args[2] || 'left'});
        await page.mouse.up({button: args[2] || 'left'});
      }
    } else if (kind === 'chord') {
      await page.mouse.move(...await pagePoint(page, args[0], args[1]));
      await page.waitForTimeout(100);
      await page.mouse.down({button: 'left'});
      await page.mouse.down({button: 'right'});
      await page.waitForTimeout(100);
      // The second release is sent MS after the first without waiting for the page to have handled that one,
      // which takes as long as the game's main line keeps the page.
      const ms = await releasesApart(page, async () => {
        const first = page.mouse.up({button: 'left'});
        await new Promise(resolve => setTimeout(resolve, args[2]));
        await Promise.all([first, page.mouse.up({button: 'right'})]);
      });
      assert.ok(ms < PACKET_MS, `${label}: the buttons meant to be let go ${args[2]} ms apart were ` +
                                `${ms.toFixed(1)} ms apart, more than a packet: the page was too slow to try a chord`);
      apart.push(ms);
    } else if (kind === 'frame') {
      await expectFrame(page, path.join(dir, `${args[0]}.png`), `${label}-${args[0]}`);
    } else if (kind === 'cell') {
      const [x, y, look] = args;
      const plain = cellInside(decodePng(path.join(dir, 'play.png')), x, y);
      const shown = cellInside(await canvasRgb(page), x, y);
      assert.equal(shown.equals(plain), look === 'plain', `${label}: the cell at ${x}, ${y} is not ${look}`);
    } else if (['tap', 'hold', 'drag', 'fingers', 'mode'].includes(kind)) {
      await playFinger(page, kind, args);
    } else if (kind === 'title') {
      await page.waitForFunction(pattern => new RegExp(pattern).test(document.title), args[0].source,
                                 {timeout: FRAME_TIMEOUT_MS})
          .catch(async () => assert.fail(`${label}: the title is "${await page.title()}", not ${args[0]}`));
    } else if (kind === 'focus') {
      const ring = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        return document.activeElement === canvas && getComputedStyle(canvas).outlineStyle;
      });
      assert.equal(ring, 'none', `${label}: the screen, touched, has not the focus or wears a ring`);
    } else if (kind === 'ended') {
      // The web host stops listening to the page's pointer when the game has ended and it is shut down.
      await page.waitForFunction(() => window.Module.zeploPointer === null, null, {timeout: FRAME_TIMEOUT_MS})
          .catch(() => assert.fail(`${label}: the game did not end`));
    }
  }
  return apart;
}

// --- The browser --------------------------------------------------------------------------------------------

// Serves `dir` on the loopback address, on `port` if given (the same origin again), else on a free one.
function serve(dir, port = 0) {
  return new Promise((resolve, reject) => {
    const server = childProcess.spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                                  '--directory', dir], {stdio: ['ignore', 'pipe', 'ignore']});
    server.on('error', reject);
    server.stdout.once('data', line => {
      const port = String(line).split(' port ')[1].split(' ')[0];
      resolve({server, base: `http://127.0.0.1:${port}/`});
    });
  });
}

function stopServing(server) {
  return new Promise(resolve => {
    server.once('exit', resolve);
    server.kill();
  });
}

// Until the game has started: the loading line gone, the program's instance there.
function started(page) {
  return page.waitForFunction(() => document.getElementById('status').textContent === '' && window.Module &&
                                    window.Module.FS, null, {timeout: FRAME_TIMEOUT_MS});
}

async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(String(error)));
  page.on('console', message => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.zeploErrors = errors;
  await page.goto(url);
  return page;
}

// --- The checks ---------------------------------------------------------------------------------------------

const TO_PLAY = [['frame', 'title'], ['key', 'Enter'], ['frame', 'picture'], ['key', 'Enter'], ['frame', 'play']];

// Each window size scales the screen differently: as large as fits (2.8 times, a whole multiple would leave it
// under 80 % of the room), by 3 device pixels on a 1.25 ratio (fractional CSS pixels, letterboxed across), by 1
// in a window too small for more.
const SIZES = [
  {viewport: {width: 1000, height: 700}, deviceScaleFactor: 1},
  {viewport: {width: 1013, height: 631}, deviceScaleFactor: 1.25},
  {viewport: {width: 420, height: 300}, deviceScaleFactor: 1},
];

// Quick clicks fill and mark cells, and the game's cursor sits under the pointer, whatever the scale; both
// buttons pressed together on a filled cell and let go 1 or 5 ms apart leave it plain; a click on yes in the
// quit dialog, the pointer arriving with the press, ends the game.
async function checkMouse(browser, base, dir) {
  const steps = [...TO_PLAY, ['click', 160, 16], ['click', 176, 16], ['click', 96, 16, 'right'],
                 ['click', 112, 32, 'right'], ['click', 240, 150], ['click', 128, 48],
                 ['both', 176, 16], ['move', 211, 121], ['frame', 'marked'],
                 ['click', 96, 86], ['click', 112, 86], ['move', ...OFF_BOARD], ['frame', 'filled'],
                 ['cell', 96, 86, 'filled'], ['cell', 112, 86, 'filled'],
                 ['chord', 96, 86, 1], ['chord', 112, 86, 5], ['move', ...OFF_BOARD], ['frame', 'chords'],
                 ['cell', 96, 86, 'plain'], ['cell', 112, 86, 'plain'],
                 ['click', 40, 175], ['frame', 'quit'], ['click', 100, 110], ['ended']];
  runHeadless(steps, dir, nativeData);
  for (const size of SIZES) {
    const context = await browser.newContext(size);
    const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
    const label = `mouse-${size.viewport.width}x${size.viewport.height}@${size.deviceScaleFactor}`;
    const apart = await play(page, steps, dir, label);
    await page.locator('#ended').waitFor({state: 'visible', timeout: FRAME_TIMEOUT_MS});
    assert.deepEqual(page.zeploErrors, [], `${label}: the page reported errors`);
    await context.close();
    console.log(`${label}: the marked board and the cursor as in the headless host; both buttons on two filled ` +
                `cells, let go ${apart.map(ms => ms.toFixed(1)).join(' and ')} ms apart, left them plain; a click ` +
                'on yes as the pointer arrived ended the game, and the page said so');
  }
}

// A phone held upright and on its side: the page's touch screen.
const PHONES = [
  {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
];

// The board cells whose middles are on the line from X, Y down to X, Y2.
function column(x, y, y2, look) {
  const cells = [];
  for (let y1 = y; y1 <= y2; y1 += 14) cells.push(['cell', x, y1, look]);
  return cells;
}

// Fingers on a phone, held both ways: a tap fills, a long press marks (with a short vibration), a drag from a tap
// fills every cell it crosses and one from a long press marks them, a second finger down while the first is held
// leaves the cell plain; the switch makes a tap mark or clear; a tap on yes in the quit dialog ends the game.
async function checkTouch(browser, base, dir) {
  const steps = [...TO_PLAY, ['tap', 160, 16], ['hold', 96, 16], ['drag', 208, 30, 208, 86, false],
                 ['drag', 224, 30, 224, 86, true], ['tap', 176, 44], ['fingers', 176, 44], ['tap', ...OFF_BOARD],
                 ['frame', 'touched'], ['cell', 160, 16, 'filled'], ['cell', 96, 16, 'filled'],
                 ...column(208, 30, 86, 'filled'), ...column(224, 30, 86, 'filled'), ['cell', 176, 44, 'plain'],
                 ['mode', 'mark'], ['tap', 256, 156], ['mode', 'clear'], ['tap', 208, 30], ['mode', 'fill'],
                 ['tap', ...OFF_BOARD], ['frame', 'switched'], ['cell', 256, 156, 'filled'],
                 ['cell', 208, 30, 'plain'], ['focus'], ['tap', 40, 175], ['frame', 'quit'], ['tap', 100, 110],
                 ['ended']];
  runHeadless(steps, dir, nativeData);
  for (const phone of PHONES) {
    const context = await browser.newContext(phone);
    await context.addInitScript(() => {
      window.zeploVibrations = 0;
      navigator.vibrate = () => ++window.zeploVibrations > 0;
    });
    const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
    const label = `touch-${phone.viewport.width}x${phone.viewport.height}`;
    await play(page, steps, dir, label);
    assert.deepEqual(page.zeploErrors, [], `${label}: the page reported errors`);
    const seen = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {width: r.width, height: r.height, vibrations: window.zeploVibrations};
    });
    assert.equal(seen.vibrations, 2, `${label}: ${seen.vibrations} vibrations for two long presses`);
    await context.close();
    console.log(`${label}: tap, long press, both drags, two fingers, the switch and a tap on yes as in the ` +
                `headless host; the picture ${seen.width} x ${seen.height} CSS px, a cell ` +
                `${(seen.width * 16 / WIDTH).toFixed(1)} x ${(seen.height * 14 / HEIGHT).toFixed(1)}`);
  }
}

// The colours of the screenshot of the picture and a rim around it that are not on the canvas (nor the black
// around it), and where the picture lies in device pixels.
async function offPalette(page, file) {
  const {box, ratio} = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {box: {x: r.left, y: r.top, width: r.width, height: r.height}, ratio: window.devicePixelRatio};
  });
  const rim = 2 / ratio;
  for (;;) {
    const before = await canvasRgb(page);
    await page.screenshot({path: file, clip: {x: Math.max(0, box.x - rim), y: Math.max(0, box.y - rim),
                                              width: box.width + 2 * rim, height: box.height + 2 * rim}});
    const after = await canvasRgb(page);
    if (!before.equals(after)) continue;  // the picture changed while it was taken
    const palette = new Set([0]);
    for (let i = 0; i < after.length; i += 3) palette.add(after.readUIntBE(i, 3));
    const {rgb} = readPng(file);
    let off = 0;
    for (let i = 0; i < rgb.length; i += 3) off += palette.has(rgb.readUIntBE(i, 3)) ? 0 : 1;
    return {off, place: [box.x, box.y, box.width, box.height].map(value => value * ratio)};
  }
}

// Until the play screen shows (its edges are coloured, the title's black), by keys.
async function toPlayScreen(page) {
  await page.waitForFunction(() => document.getElementById('status').textContent === '' && window.Module.FS);
  await page.waitForTimeout(1000);
  for (const key of ['Enter', 'Enter']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(1000);
  }
  await page.waitForFunction(() => document.title.startsWith('zeplo — stage'), null, {timeout: FRAME_TIMEOUT_MS});
  await page.waitForTimeout(1000);
}

// The picture of the play screen lies on whole device pixels and shows only the frame's colours at every size and
// ratio.
async function checkCrisp(browser, base) {
  for (const size of [...SIZES, ...PHONES]) {
    const context = await browser.newContext(size);
    const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
    const label = `crisp-${size.viewport.width}x${size.viewport.height}@${size.deviceScaleFactor}`;
    await toPlayScreen(page);
    const {off, place} = await offPalette(page, path.join(outDir, `${label}.png`));
    assert.ok(place.every(value => Math.abs(value - Math.round(value)) < 1e-3),
              `${label}: the picture lies at ${place.join(', ')} device pixels`);
    assert.equal(off, 0, `${label}: ${off} pixels of colours not on the canvas (see ${label}.png)`);
    await context.close();
    console.log(`${label}: the picture at ${place.join(', ')} device pixels, no colour off the frame's`);
  }
}

// The keys are the game's while the screen or nothing has the focus, a control's while it has it; Tab goes to
// the controls (each with a ring) and back; a click on a control leaves the keys with the game.
async function checkKeys(browser, base) {
  const context = await browser.newContext({...SIZES[0], acceptDownloads: true});
  const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
  const stage = async () => {
    await page.waitForTimeout(KEY_GAP_MS * 2);
    const title = await page.title();
    const found = /^zeplo — stage (\d+)$/.exec(title);
    assert.ok(found, `the title "${title}" names no stage`);
    return Number(found[1]);
  };
  const focused = () => page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    return `${element.id} ${style.outlineStyle} ${style.outlineWidth}`;
  });
  await toPlayScreen(page);
  const first = await stage();
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focused());
    if (i === 1) {
      await page.keyboard.press('ArrowRight');
      assert.equal(await stage(), first, 'a key went to the game while a control had the focus');
    }
  }
  assert.deepEqual(order, ['canvas solid 2px', 'fullscreen solid 2px', 'download solid 2px', 'load solid 2px'],
                   'Tab does not go from the screen through the controls, each with its ring');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'canvas solid 2px', 'Shift+Tab does not come back to the screen');
  await page.keyboard.press('ArrowRight');
  assert.equal(await stage(), first + 1, 'the screen has the focus and the game not the keys');
  await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  await page.keyboard.press('ArrowRight');
  assert.equal(await stage(), first + 2, 'after a click on a control the keys do not go to the game');
  assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
  await context.close();
  console.log(`keys: Tab from the screen through ${order.length - 1} controls (each with a ring) and back; keys ` +
              'go to the game only while the screen or nothing has the focus, also after a click on a control');
}

// Keys by their place: the stage keys in play, the editor's keys and its drawing; F2 keeps the stages in the
// browser's storage across a reload, the download link gives them, the load link replaces them.
async function checkStages(browser, base, work) {
  const data = path.join(work, 'data');
  fs.cpSync(nativeData, data, {recursive: true});
  const edit = [...TO_PLAY, ['key', 'ArrowRight'], ['key', 'ArrowRight'], ['key', 'ArrowLeft'], ['frame', 'stage'],
                ['key', 'End'], ['frame', 'last'], ['title', /^zeplo — stage 99$/], ['key', 'Home'], ['key', 'a'],
                ['key', '1'], ['frame', 'filled'], ['title', /^zeplo — stage 0 — editor$/], ['key', '3'],
                ['key', '2'], ['click', 160, 16], ['click', 176, 32], ['click', 112, 48, 'right'],
                ['key', 'Escape'], ['key', 'F2'], ['frame', 'drawn'], ['title', / — saved to /],
                ['title', /^zeplo — stage 0( — editor)?$/]];
  runHeadless(edit, path.join(work, 'edit'), data);
  const saved = fs.readFileSync(path.join(data, 'zeplo.stg'));
  assert.equal(saved.length, STAGE_BYTES);
  assert.ok(!saved.equals(fs.readFileSync(path.join(nativeData, 'zeplo.stg'))), 'the headless F2 saved nothing');
  const kept = [...TO_PLAY, ['key', 'Home'], ['frame', 'stage0']];
  runHeadless(kept, path.join(work, 'kept'), data);
  const shipped = path.join(work, 'shipped');
  runHeadless(kept, shipped, nativeData);

  const context = await browser.newContext({...SIZES[0], acceptDownloads: true});
  // Recorded from its start, as "record a game" opens it.
  const url = `${base}index.html?seed=${SEED}&mute&record`;
  const page = await openPage(context, url);
  assert.equal(await page.textContent('#save-recording'), 'save recording');
  await play(page, edit, path.join(work, 'edit'), 'edit');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const downloaded = fs.readFileSync(await download.path());
  assert.equal(download.suggestedFilename(), 'zeplo.stg');
  assert.ok(downloaded.equals(saved), `the downloaded zeplo.stg (${downloaded.length} bytes) is not what the ` +
                                      'headless host saved');
  console.log('edit: keys and drawing as in the headless host, the title naming the stage, the editor and the ' +
              `save; the download is the ${STAGE_BYTES}-byte stage file`);

  // The game played so far, saved as a recording (written at least once a second), replays headless to the
  // same stages: every frame checksum in it matches, and F2 saves the same file.
  await page.waitForTimeout(1500);
  const [saving] = await Promise.all([page.waitForEvent('download'), page.click('#save-recording')]);
  assert.equal(saving.suggestedFilename(), 'zeplo.rec');
  const recording = path.join(work, 'browser.rec');
  fs.copyFileSync(await saving.path(), recording);
  const replayData = path.join(work, 'replay-data');
  fs.cpSync(nativeData, replayData, {recursive: true});
  const replay = childProcess.spawnSync(nativeZeplo, ['--headless', '--mute', '--seed', SEED, '--data', replayData,
                                                      '--script', recording], {timeout: 120000, encoding: 'utf8'});
  const text = fs.readFileSync(recording, 'utf8');
  assert.equal(replay.status, 0, `the browser's recording does not replay: ${replay.stderr}`);
  assert.ok(fs.readFileSync(path.join(replayData, 'zeplo.stg')).equals(saved), 'the replay saved other stages');
  console.log(`recording: ${text.split('\n').length} lines, ${(text.match(/^frame /gm) || []).length} frame ` +
              'checksums; replayed headless with every checksum matching and F2 saving the same stages');

  await page.reload();
  await play(page, kept, path.join(work, 'kept'), 'kept');
  console.log('kept: after a reload the page plays the stages F2 saved');

  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#load')]);
  await Promise.all([page.waitForEvent('load'), chooser.setFiles(path.join(nativeData, 'zeplo.stg'))]);
  await play(page, kept, shipped, 'loaded');
  assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
  console.log('loaded: the page starts again with the stage file chosen');
  await context.close();
}

// The page is the screen, its links under it and nothing else; the fullscreen button gives the whole display
// to the screen, scaled anew.
async function checkPage(browser, base) {
  const context = await browser.newContext(SIZES[0]);
  const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
  await started(page);
  const seen = await page.evaluate(() => {
    const names = new Set();
    for (let y = 1; y < innerHeight; y += 7) {
      for (let x = 1; x < innerWidth; x += 7) {
        const element = document.elementFromPoint(x, y);
        names.add(element.id || element.parentElement.id);
      }
    }
    return {names: [...names].sort(), scrolls: document.documentElement.scrollHeight > innerHeight ||
                                                 document.documentElement.scrollWidth > innerWidth};
  });
  assert.deepEqual(seen, {names: ['canvas', 'controls', 'download', 'fullscreen', 'load', 'save-recording', 'screen'],
                          scrolls: false}, 'the page shows more than the screen and its links');
  // A game not asked to be recorded is not: the link offers to record one, and opens the page with ?record.
  assert.equal(await page.textContent('#save-recording'), 'record a game');
  await Promise.all([page.waitForURL(/[?&]record(=|&|$)/), page.click('#save-recording')]);
  await page.waitForFunction(() => document.getElementById('save-recording').textContent === 'save recording');
  await page.goBack();
  await page.waitForFunction(() => document.getElementById('status').textContent === '' && window.Module &&
                                   window.Module.FS);
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen'));
  const full = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {width: r.width, height: r.height, screen: [innerWidth, innerHeight]};
  });
  // The display's room, as the picture fills it.
  const filled = Math.max(full.width / full.screen[0], full.height / full.screen[1]);
  assert.ok(filled >= 0.8 && filled <= 1, `fullscreen: the picture fills ${filled.toFixed(2)} of the display`);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
  await context.close();
  console.log(`page: the screen and four links only; fullscreen at ${full.screen.join('x')} shows the picture ` +
              `${full.width} x ${full.height}`);
}

// Sound: once the browser runs the audio, the sound side fills it with the title's music; muted, the page
// makes no audio at all.
async function checkSound(browser, base) {
  const context = await browser.newContext(SIZES[0]);
  // Counts the audio outputs the page makes.
  await context.addInitScript(() => {
    const Original = window.AudioContext;
    window.zeploAudioContexts = 0;
    window.AudioContext = function(...args) {
      ++window.zeploAudioContexts;
      return new Original(...args);
    };
  });
  for (const [query, loud] of [['', true], ['&mute', false]]) {
    const page = await openPage(context, `${base}index.html?seed=${SEED}${query}`);
    await started(page);
    await page.waitForTimeout(1000);
    await page.mouse.click(100, 100);
    if (loud) await page.waitForFunction(() => window.Module.zeploAudio && window.Module.zeploAudio.node);
    const heard = await page.evaluate(async () => {
      const audio = window.Module.zeploAudio;
      if (!audio) return {contexts: window.zeploAudioContexts, state: 'none', peak: 0};
      // The samples the sound side rendered, as they leave its node.
      const analyser = audio.context.createAnalyser();
      analyser.fftSize = 2048;
      audio.node.connect(analyser);
      const samples = new Float32Array(analyser.fftSize);
      let peak = 0;
      for (let i = 0; i < 40; ++i) {
        await new Promise(resolve => setTimeout(resolve, 100));
        analyser.getFloatTimeDomainData(samples);
        for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      }
      return {contexts: window.zeploAudioContexts, state: audio.context.state, rate: audio.context.sampleRate, peak,
              output: audio.node.constructor.name, underruns: audio.underruns};
    });
    if (loud) {
      assert.equal(heard.state, 'running', 'the audio does not run');
      assert.ok(heard.peak > 0.01, `the music is silent (peak ${heard.peak})`);
      assert.equal(heard.output, 'AudioWorkletNode', 'the sound does not go out through an AudioWorklet');
      console.log(`sound: an AudioWorklet plays at ${heard.rate} Hz, the title music peaks at ` +
                  `${heard.peak.toFixed(3)}; ${heard.underruns} underruns in 4 s`);
    } else {
      assert.deepEqual(heard, {contexts: 0, state: 'none', peak: 0}, 'the muted page makes audio');
      console.log('sound: the muted page makes no audio output');
    }
    assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
    await page.close();
  }
  await context.close();
}

// The site folder holds the page's files and nothing else.
const SITE_FILES = ['audio_worklet.js', 'icon-192.png', 'icon-512.png', 'index.html', 'keys.js',
                    'manifest.webmanifest', 'page.js', 'sw.js', 'touch.js', 'zeplo.data', 'zeplo.js', 'zeplo.wasm'];

async function checkSite(browser, base) {
  assert.deepEqual(fs.readdirSync(site).sort(), SITE_FILES, 'the site folder holds other files');
  const context = await browser.newContext(SIZES[0]);
  const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
  await started(page);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const body = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of body.icons) {
      const image = new Image();
      image.src = new URL(icon.src, link.href);
      await image.decode();
      icons.push(`${icon.sizes} ${image.naturalWidth}x${image.naturalHeight}`);
    }
    return {name: body.name, display: body.display, icons};
  });
  assert.deepEqual(manifest, {name: 'zeplo', display: 'standalone', icons: ['192x192 192x192', '512x512 512x512']},
                   'the manifest does not make the page installable');
  await context.close();
  console.log(`site: ${SITE_FILES.length} files (${SITE_FILES.join(', ')}); the manifest names zeplo, standalone, ` +
              'with its icons at 192 and 512');
}

// Once visited, the page loads and plays with its server gone; a new build (a service worker of another
// version) replaces the kept files.
async function checkOffline(browser, work) {
  const copy = path.join(work, 'offline-site');
  fs.cpSync(site, copy, {recursive: true});
  const dir = path.join(work, 'offline');
  runHeadless(TO_PLAY, dir, nativeData);
  let {server, base} = await serve(copy);
  const port = new URL(base).port;
  const context = await browser.newContext(SIZES[0]);
  const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
  await started(page);
  const cachesNow = () => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return caches.keys();
  });
  const first = await cachesNow();
  await stopServing(server);
  await page.reload();
  await play(page, TO_PLAY, dir, 'offline');
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no service worker served it');

  const worker = path.join(copy, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'latin1').replace(/var CACHE = 'zeplo-[^']*'/,
                                                                      "var CACHE = 'zeplo-newer-build'"), 'latin1');
  ({server} = await serve(copy, port));
  await page.reload();
  await page.waitForFunction(async () => (await caches.keys()).join() === 'zeplo-newer-build', null,
                             {timeout: FRAME_TIMEOUT_MS, polling: 200})
      .catch(async () => assert.fail(`a new build left the caches ${await cachesNow()}`));
  assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
  await context.close();
  await stopServing(server);
  console.log(`offline: the first visit kept the files in ${first}; the page loaded and played with its server ` +
              'stopped; a new build replaced the cache');
}

// What the page says when it cannot start: each line stays (the loading line does not come back over it), and
// the links, which would have no game to act on, are gone.
async function checkMessages(browser, base, work) {
  const broken = path.join(work, 'broken-site');
  fs.cpSync(site, broken, {recursive: true});
  fs.rmSync(path.join(broken, 'zeplo.data'));
  const {server, base: brokenBase} = await serve(broken);
  const cases = [
    {label: 'no WebAssembly', url: `${base}index.html`, init: () => { delete window.WebAssembly; },
     says: 'zeplo needs WebAssembly, which this browser does not have or has turned off.'},
    {label: 'opened from a file', url: `file://${path.resolve(site)}/index.html`,
     says: /^zeplo cannot start from a file: serve this folder over http: python3 -m http\.server in it/},
    {label: 'a missing file', url: `${brokenBase}index.html`,
     says: 'cannot load zeplo.data: the server answered HTTP 404 File not found'},
    {label: 'no JavaScript', url: `${base}index.html`, options: {javaScriptEnabled: false},
     says: 'zeplo runs in JavaScript and WebAssembly: allow JavaScript for this page to play.'},
  ];
  try {
    for (const {label, url, init, says, options} of cases) {
      const context = await browser.newContext({...SIZES[0], ...options});
      if (init) await context.addInitScript(init);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForTimeout(1000);
      const shown = await page.locator('.notice:visible').allInnerTexts();
      assert.equal(shown.length, 1, `${label}: the page shows ${shown.length} messages`);
      if (says instanceof RegExp) {
        assert.match(shown[0], says, `${label}: the page says ${JSON.stringify(shown[0])}`);
      } else {
        assert.equal(shown[0], says, `${label}: the page says ${JSON.stringify(shown[0])}`);
      }
      const status = await page.locator('#status').innerText();
      assert.equal(status, '', `${label}: the status line says ${JSON.stringify(status)}`);
      assert.ok(await page.locator('#controls').isHidden(), `${label}: the links show, with no game to act on`);
      await context.close();
      console.log(`message, ${label}: "${shown[0]}"`);
    }
  } finally {
    await stopServing(server);
  }
}

// Esc on the play screen ends the game: the page says so and plays again from the title, fetching nothing.
async function checkEnd(browser, base, work) {
  const dir = path.join(work, 'end');
  const steps = [...TO_PLAY, ['key', 'Escape'], ['ended']];
  runHeadless(steps, dir, nativeData);
  const context = await browser.newContext(SIZES[0]);
  const page = await openPage(context, `${base}index.html?seed=${SEED}&mute`);
  await play(page, steps, dir, 'end');
  const ended = page.locator('#ended');
  await ended.waitFor({state: 'visible', timeout: FRAME_TIMEOUT_MS});
  const said = await ended.innerText();
  assert.match(said, /^The game has ended\.\s+play again$/, `the end message is ${JSON.stringify(said)}`);
  await page.screenshot({path: path.join(outDir, 'ended.png')});
  const fetched = [];
  page.on('request', request => fetched.push(request.url()));
  await page.click('#play-again');
  assert.ok(await ended.isHidden(), 'the end message stays');
  await play(page, TO_PLAY, dir, 'again');
  assert.deepEqual(fetched, [], 'playing again fetched files');
  assert.deepEqual(page.zeploErrors, [], 'the page reported errors');
  await context.close();
  console.log(`end: Esc on the play screen ended the game, the page said "${said.split('\n')[0]}"; play again ` +
              'showed the title and played, fetching nothing');
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zeplo-play-'));
  const {server, base} = await serve(site);
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  const executablePath = process.env.PATH.split(':').map(dir => path.join(dir, 'chromium'))
                             .find(file => fs.existsSync(file));
  const browser = await chromium.launch({executablePath, args});
  try {
    await checkMouse(browser, base, path.join(work, 'mouse'));
    await checkTouch(browser, base, path.join(work, 'touch'));
    await checkCrisp(browser, base);
    await checkKeys(browser, base);
    await checkStages(browser, base, work);
    await checkPage(browser, base);
    await checkSound(browser, base);
    await checkSite(browser, base);
    await checkMessages(browser, base, work);
    await checkEnd(browser, base, work);
    await checkOffline(browser, work);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, {recursive: true, force: true});
  }
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
