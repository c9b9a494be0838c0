// Plays the web build in a real browser: Debian's chromium, driven headless by playwright-core.
//   node tools/web_test.mjs PAGE_DIR [SCREENSHOT.png]
// Serves PAGE_DIR on 127.0.0.1, loads the game, plays a volley through the page's script
// hook, fires one with the mouse and starts a level with a touch, reloads to see the stored
// progress come back, and checks that the field was drawn. Prints the figures it measured
// and ends with "N passed, N failed".
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const pageDir = path.resolve(process.argv[2] || 'build-web/page');
const shotPath = process.argv[3] || path.join(pageDir, '..', 'web-screenshot.png');
const W = 450, H = 800;  // the viewport; the canvas column fills it (a 9:16 portrait)

// --- A static server for the page --------------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
  const file = path.join(pageDir, path.normalize(name));
  if (!file.startsWith(pageDir) || !fs.existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

// --- Checks --------------------------------------------------------------------------------
let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}
const figures = {};

// A PNG from the browser: 8-bit RGB or RGBA, not interlaced. Returns {width, height, rgba}.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[body[9]];
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[i] = (line[i] + pred) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

const browserPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: true,
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
  viewport: { width: W, height: H },
  hasTouch: true,
});
const page = context.pages()[0] || (await context.newPage());
const consoleLines = [];
page.on('console', (m) => consoleLines.push(`[${m.type()}] ${m.text()}`));
page.on('pageerror', (e) => consoleLines.push(`[pageerror] ${e.stack || e.message}`));

async function load() {
  await page.goto(url);
  await page.waitForFunction(() => window.bvFirstFrameMs !== undefined, null, { timeout: 60000 });
  return page.evaluate(() => window.bvFirstFrameMs);
}
const run = (script) => page.evaluate((s) => Module.runScript(s), script);
const sumOfCounters = (snap) => snap.bricks.reduce((n, b) => n + (Number(b.label) || 0), 0);
// Aims straight up the field, as the desktop tests do, and fires.
const fire = 'down 225 400\nwait 1\naim 0 0\nwait 1\nup 225 400\n';

try {
  figures.firstFrameMs = Math.round(await load());
  const fresh = await run('wait 1');
  check('a fresh page starts with no level progress', !('LatestOpenedLevel' in fresh.prefs),
        JSON.stringify(fresh.prefs));

  // Through the page's script hook: accept the privacy notice, tap to start, aim and fire.
  const ready = await run('wait 70\nclick PrivacyOkButton\nwait 5\ndown 225 400\nup 225 400\nwait 120');
  check('a tap starts the level', ready.panels.OnPlayingMenu && ready.isPlayerReady);
  await page.evaluate(() => { Module.bvFrameTimes.length = 0; Module.bvFrameGaps.length = 0; });
  const volleyStart = Date.now();
  const flying = await run(fire + 'wait 40');
  check('the volley is in flight', flying.WaitForBalls && flying.balls.some((b) => b.Shooted),
        `${flying.balls.filter((b) => b.Shooted).length} balls out`);
  const shot = await page.locator('#canvas').screenshot();
  fs.writeFileSync(shotPath, shot);
  const img = decodePng(shot);
  // Drawn, not blank: many colours, and the warm faces of the bricks over the dark field.
  let warm = 0;
  const colours = new Set();
  for (let i = 0; i < img.rgba.length; i += 4) {
    const [r, g, b] = img.rgba.subarray(i, i + 3);
    if (r > 180 && g > 100 && b < 110) warm++;
    if (colours.size < 1000) colours.add(img.rgba.readUInt32BE(i));
  }
  const pixels = img.width * img.height;
  check('the field was drawn', img.width === W && colours.size > 50 && warm > pixels * 0.01,
        `${img.width}x${img.height}, ${colours.size}${colours.size >= 1000 ? '+' : ''} colours, ` +
        `${(100 * warm / pixels).toFixed(1)}% brick colour`);
  const home = await run('wait 800');
  const times = await page.evaluate(() => Module.bvFrameTimes.slice());
  const gaps = (await page.evaluate(() => Module.bvFrameGaps.slice())).sort((a, b) => a - b);
  const ticks = home.frame - ready.frame;
  check('every ball came home', !home.WaitForBalls && home.ArrivedBallCount === home.BallStartCount &&
        home.balls.every((b) => !b.Shooted && !b.MovingToSpawner),
        `${home.ArrivedBallCount}/${home.BallStartCount}`);
  check('bricks lost counters', sumOfCounters(home) < sumOfCounters(ready),
        `${sumOfCounters(ready)} -> ${sumOfCounters(home)}`);
  check('the level is still on', home.panels.OnPlayingMenu && !home.panels.GameEndMenu);
  times.sort((a, b) => a - b);
  figures.volley = {
    ticks, frames: times.length, seconds: (Date.now() - volleyStart) / 1000,
    frameMsMedian: +times[times.length >> 1].toFixed(2),
    frameMsP95: +times[Math.floor(times.length * 0.95)].toFixed(2),
    frameMsMax: +times[times.length - 1].toFixed(2),
    frameIntervalMsMedian: +gaps[gaps.length >> 1].toFixed(2),
    frameIntervalMsP95: +gaps[Math.floor(gaps.length * 0.95)].toFixed(2),
  };

  // A volley fired with the mouse (the pointer's own events, not the script).
  await page.mouse.move(225, 300);
  await page.mouse.down();
  await run('wait 3');
  await page.mouse.up();
  const byMouse = await run('wait 30');
  check('the mouse fires a volley', byMouse.WaitForBalls && byMouse.balls.some((b) => b.Shooted));
  await run('wait 900');

  // The store was copied to IndexedDB after each write: a reload brings it back.
  await page.waitForFunction(() => Module.bvStorageIdle(), null, { timeout: 10000 });
  const before = (await run('wait 1')).prefs;
  figures.reloadFirstFrameMs = Math.round(await load());
  const after = await run('wait 1');
  check('stored progress survives a reload', 'LatestOpenedLevel' in after.prefs &&
        JSON.stringify(after.prefs) === JSON.stringify(before), JSON.stringify(after.prefs));

  // A touch on the field starts the level (the finger's own events).
  await run('wait 70');
  await page.touchscreen.tap(225, 400);
  const touched = await run('wait 30');
  check('a touch starts the level', touched.panels.OnPlayingMenu && !touched.panels.BeforePlayingMenu);

  // A notch and a gesture bar (CSS's safe-area insets): the top bar and Recall keep clear of them.
  const cdp = await context.newCDPSession(page);
  let inset = null;
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 40, bottom: 30, left: 0, right: 0 } });
    inset = await run('wait 2');
  } catch (e) {
    console.log('skip the safe area: this chromium cannot emulate it (' + e.message + ')');
  }
  if (inset) {
    const bar = inset.rects.TopBar, recall = inset.rects.TakeAllBallsButton;
    check('the top bar and Recall stay inside the safe area', bar && bar[1] === 40 && recall &&
          recall[1] + recall[3] <= H - 30, JSON.stringify({ bar, recall }));
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  }
} catch (e) {
  check('the browser run', false, e.stack || String(e));
}

const size = (f) => fs.statSync(path.join(pageDir, f)).size;
figures.bytes = { wasm: size('index.wasm'), data: size('index.data'), js: size('index.js'), html: size('index.html') };
console.log('figures ' + JSON.stringify(figures));
fs.writeFileSync(path.join(pageDir, '..', 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log('page console:\n' + consoleLines.slice(-40).map((l) => '  ' + l).join('\n'));
await context.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
