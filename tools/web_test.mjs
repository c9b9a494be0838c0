// Plays the web build in a real browser: Debian's chromium, driven headless by playwright-core.
//   node tools/web_test.mjs PAGE_DIR [SCREENSHOT.png] [--measure]
// Serves PAGE_DIR with tools/serve_web.py on 127.0.0.1 and tries the page as a phone player
// would: a first visit over a slow link (bytes and time to the first frame), a volley played
// through the page's script hook with the vibrations it asks for, the back button from play,
// a panel and an advert, a hidden page, the options panel's web-only rules, the mouse and a
// touch (which asks for fullscreen), a reload keeping the stored progress, the offline copy
// kept by the service worker, a new build taking over, and the controls' size on a small
// phone. Prints the figures it measured and ends with "N passed, N failed".
// --measure: instead, the phone path's figures (docs/performance.md): cold loads over the
// slow link at 390x844 @3x, and the frame times of a whole volley on the heaviest level.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const measure = args.includes('--measure');
const [pageArg, shotArg] = args.filter((a) => !a.startsWith('--'));
const pageDir = path.resolve(pageArg || 'build-web/page');
const shotPath = shotArg || path.join(pageDir, '..', 'web-screenshot.png');
const toolsDir = path.dirname(new URL(import.meta.url).pathname);
const W = 450, H = 800;  // the viewport; the canvas column fills it (a 9:16 portrait)
// The slow phone link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trips.
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

// --- The page's server: tools/serve_web.py, as the README serves it ------------------------
// Resolves once it listens; `sent` collects the bytes of every file body it sends.
function startServer(dir, port = 0) {
  const proc = spawn('python3', [path.join(toolsDir, 'serve_web.py'), '--log', '--port', String(port), dir],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
  const server = { proc, sent: [], port: 0 };
  return new Promise((resolve, reject) => {
    let buffered = '';
    proc.stdout.on('data', (chunk) => {
      buffered += chunk;
      let nl;
      while ((nl = buffered.indexOf('\n')) >= 0) {
        const line = buffered.slice(0, nl);
        buffered = buffered.slice(nl + 1);
        const m = line.match(/^serving http:\/\/[^:]+:(\d+)\//);
        if (m) {
          server.port = Number(m[1]);
          resolve(server);
        }
        const s = line.match(/^sent (\d+) (\S+) (\S+)/);
        if (s) server.sent.push({ bytes: Number(s[1]), encoding: s[2], path: s[3] });
      }
    });
    proc.on('exit', (code) => reject(new Error(`serve_web.py ended (${code})`)));
  });
}
function stopServer(server) {
  return new Promise((resolve) => {
    if (server.proc.exitCode !== null) return resolve();
    server.proc.removeAllListeners('exit');
    server.proc.on('exit', () => resolve());
    server.proc.kill();
  });
}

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
const profiles = [];
async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-chromium-'));
  profiles.push(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserPath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: W, height: H },
    hasTouch: true,
    ...options,
  });
  // Before the page's own scripts: what it asks of the phone is counted (and passed on).
  await context.addInitScript(() => {
    const spy = (window.bvSpy = { vibrations: [], opened: [], fullscreen: 0, portrait: 0, bar: [] });
    // The loading bar's width each time the page sets it, in per cent.
    new MutationObserver(() => {
      const fill = document.getElementById('fill');
      if (fill && fill.style.width && spy.bar[spy.bar.length - 1] !== fill.style.width) spy.bar.push(fill.style.width);
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['style'] });
    navigator.vibrate = (pattern) => { spy.vibrations.push(pattern); return true; };
    window.open = (address) => { spy.opened.push(String(address)); return null; };
    const full = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (o) { spy.fullscreen++; return full.call(this, o); };
    if (screen.orientation) {
      const lock = screen.orientation.lock;
      screen.orientation.lock = function (o) { spy.portrait++; return lock ? lock.call(this, o) : Promise.reject(new Error('no lock')); };
    }
  });
  const page = context.pages()[0] || (await context.newPage());
  const lines = [];
  page.on('console', (m) => lines.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`[pageerror] ${e.stack || e.message}`));
  return { context, page, lines };
}

// The game's side of a page: scripts, snapshots and the controls on screen.
function game(page) {
  const g = {
    async load(url, timeout = 60000) {
      await page.goto(url);
      await page.waitForFunction(() => window.bvFirstFrameMs !== undefined, null, { timeout });
      return page.evaluate(() => window.bvFirstFrameMs);
    },
    run: (script) => page.evaluate((s) => Module.runScript(s), script),
    controls: () => page.evaluate(() => JSON.parse(Module.ccall('bv_controls', 'string', [], []))),
    spy: () => page.evaluate(() => window.bvSpy),
    // Taps the centre of the control named `name` (and showing `label`, when given).
    async tap(name, label) {
      const c = (await g.controls()).find((x) => x.name === name && (label === undefined || x.label === label));
      if (!c) throw new Error(`no control ${name}${label === undefined ? '' : ` "${label}"`} on screen`);
      const x = c.x + c.width / 2, y = c.y + c.height / 2;
      return g.run(`down ${x} ${y}\nwait 1\nup ${x} ${y}\nwait 2`);
    },
    // Plays until `done(snapshot)` holds, a few frames at a time; the last snapshot.
    async until(done, frames = 600) {
      let snap;
      for (let i = 0; i < frames; i += 10) if (done((snap = await g.run('wait 10')))) return snap;
      return snap;
    },
  };
  return g;
}
const sumOfCounters = (snap) => snap.bricks.reduce((n, b) => n + (Number(b.label) || 0), 0);
// Aims straight up the field, as the desktop tests do, and fires.
const fire = (x = 225, y = 400) => `down ${x} ${y}\nwait 1\naim 0 0\nwait 1\nup ${x} ${y}\n`;
const bytesSince = (server, from) => server.sent.slice(from).reduce((n, s) => n + s.bytes, 0);

// A first visit over the slow link: milliseconds to the first frame and the bytes sent.
async function slowFirstVisit(page, server, url) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SLOW);
  const from = server.sent.length;
  const ms = await game(page).load(url, 120000);
  const settle = () => new Promise((r) => setTimeout(r, 1000));  // the server's lines arrive a little later
  await settle();
  const bytes = bytesSince(server, from);
  const encodings = [...new Set(server.sent.slice(from).map((s) => s.encoding))].join('+');
  // The whole first visit: until the worker has kept the page for offline play.
  const worker = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 })
    .then(() => true, () => false);
  await settle();
  const visitBytes = worker ? bytesSince(server, from) : NaN;
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await cdp.detach();
  return { ms: Math.round(ms), bytes, visitBytes, encodings };
}

function frameFigures(times, gaps) {
  times = times.slice().sort((a, b) => a - b);
  gaps = gaps.slice().sort((a, b) => a - b);
  const at = (list, q) => +list[Math.min(list.length - 1, Math.floor(list.length * q))].toFixed(2);
  return {
    frames: times.length,
    frameMsMedian: at(times, 0.5), frameMsP95: at(times, 0.95), frameMsMax: at(times, 1),
    frameIntervalMsMedian: at(gaps, 0.5), frameIntervalMsP95: at(gaps, 0.95),
  };
}
// The phone path's figures: three cold first visits over the slow link on a 390x844 @3x
// phone (fresh profiles), then a whole volley on the heaviest level, opened as a player
// would, through the level browser (a locked level is opened with the rewarded video).
async function measurePhonePath() {
  const server = await startServer(pageDir);
  const url = `http://127.0.0.1:${server.port}/`;
  const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };
  const visits = [];
  for (let i = 0; i < Number(process.env.BV_VISITS || 3); i++) {
    const { context, page } = await launch(phone);
    visits.push(await slowFirstVisit(page, server, url));
    await context.close();
  }
  const med = (list) => list.slice().sort((a, b) => a - b)[list.length >> 1];
  if (visits.length) figures.slowFirstVisit = { ms: visits.map((v) => v.ms), msMedian: med(visits.map((v) => v.ms)),
                             bytes: visits.map((v) => v.bytes), visitBytes: visits.map((v) => v.visitBytes), encodings: visits[0].encodings };
  const { context, page, lines } = await launch(phone);
  const g = game(page);
  try {
    await g.load(url);
    // The heaviest shipped level: stage 4 level 11, 102 bricks and 57 balls (BV_STAGE, BV_LEVEL: another).
    const wantStage = Number(process.env.BV_STAGE || 4), wantLevel = String(process.env.BV_LEVEL || 11);
    await g.run('wait 70\nclick PrivacyOkButton\nwait 5');
    await g.tap('LevelsButton');
    // The browser fills a stage's page over a few frames.
    for (let s = 1; s < wantStage; s++) await g.tap('NextStageButton').then(() => g.run('wait 30'));
    // A locked stage or level is opened with its rewarded video, watched to the end.
    for (let i = 0; i < 3; i++) {
      if (process.env.BV_DEBUG) console.log((await g.controls()).map((c) => c.name + ':' + c.label).join(' '));
      await g.run('wait 30');
      await g.tap('LevelButton', wantLevel);
      const watch = (await g.controls()).find((c) => c.name.endsWith('WatchButton'));
      if (!watch) break;
      await g.tap(watch.name);
      await g.run('wait 120');
      for (let f = 0; f < 3000 && (await g.controls()).some((c) => c.name === 'AdvertCloseButton'); f += 30) await g.run('wait 30');
      const ok = (await g.controls()).find((c) => c.name.endsWith('OkButton'));
      if (ok) await g.tap(ok.name);
    }
    const cx = 195 * 3;
    const ready = await g.run(`down ${cx} ${422 * 3}\nup ${cx} ${422 * 3}\nwait 180`);
    await page.evaluate(() => { Module.bvFrameTimes.length = 0; Module.bvFrameGaps.length = 0; });
    const started = Date.now();
    const fired = await g.run(fire(cx, 422 * 3) + 'wait 40');
    const home = await g.until((s) => !s.WaitForBalls, 3000);
    const seconds = (Date.now() - started) / 1000;
    const times = await page.evaluate(() => Module.bvFrameTimes.slice());
    const gaps = await page.evaluate(() => Module.bvFrameGaps.slice());
    figures.heaviestVolley = { stage: ready.CurrentStage, level: ready.CurrentLevel, bricks: ready.bricks.length,
                               balls: ready.BallStartCount, ticks: home.frame - fired.frame + 40, seconds, canvas: await page.evaluate(() => { const c = document.getElementById("canvas"); return [c.width, c.height]; }),
                               ...frameFigures(times, gaps) };
    check('the heaviest level played a whole volley', ready.bricks.length > 0 && fired.WaitForBalls && !home.WaitForBalls,
          `stage ${ready.CurrentStage} level ${ready.CurrentLevel}, ${ready.bricks.length} bricks`);
  } catch (e) {
    check('the measuring run', false, e.stack || String(e));
    console.log(lines.slice(-20).join('\n'));
  } finally {
    await context.close();
    await stopServer(server);
  }
  console.log('figures ' + JSON.stringify(figures));
}

async function playTest() {
  let server = await startServer(pageDir);
  const url = `http://127.0.0.1:${server.port}/`;
  const { context, page, lines } = await launch();
  const g = game(page);
  try {
    // The server sends the compressed copy a browser accepts, typed as the plain file.
    const served = await Promise.all([['br, gzip', 'br'], ['gzip', 'gzip'], ['', 'identity']].map(([accept, want]) =>
      new Promise((resolve) => http.get(`${url}index.wasm?v=x`, { headers: { 'Accept-Encoding': accept } }, (res) => {
        let n = 0;
        res.on('data', (c) => { n += c.length; });
        res.on('end', () => resolve(`${want}:${res.headers['content-encoding'] || 'identity'}:${res.headers['content-type']}:` +
                                    `${n === fs.statSync(path.join(pageDir, 'index.wasm' + { br: '.br', gzip: '.gz', identity: '' }[want])).size}`));
      }))));
    check('the server sends the copy the browser accepts', served.every((s) => {
      const [want, got, type, whole] = s.split(':');
      return want === got && type === 'application/wasm' && whole === 'true';
    }), served.join(' '));

    // A first visit on the slow link: everything the page needs, compressed, in seconds.
    const first = await slowFirstVisit(page, server, url);
    figures.slowFirstVisit = first;
    check('a first visit over the slow link sends at most 1.2 MB', first.visitBytes <= 1.2e6,
          `${first.bytes} bytes to the first frame, ${first.visitBytes} with the offline copy, ${first.encodings}`);
    check('and draws its first frame within 8 s', first.ms <= 8000, `${first.ms} ms`);
    // The one bar covers the script, the code and the data: its total is their sizes, and it
    // rose steadily to the full width before the first frame.
    const loader = await page.evaluate(() => ({ sizes: bvSizes, bar: bvSpy.bar.map(parseFloat), gone: !document.getElementById('loading') }));
    const onDisk = ['js', 'wasm', 'data'].map((k) => fs.statSync(path.join(pageDir, `index.${k}`)).size);
    const rising = loader.bar.every((w, i) => i === 0 || w >= loader.bar[i - 1]);
    check('one progress bar covers every download', onDisk.join() === [loader.sizes.js, loader.sizes.wasm, loader.sizes.data].join() &&
          loader.bar.length > 20 && rising && loader.bar[0] < 10 && loader.bar[loader.bar.length - 1] >= 99.9 && loader.gone,
          `${loader.bar.length} steps, ${loader.bar[0]?.toFixed(1)}% to ${loader.bar[loader.bar.length - 1]?.toFixed(1)}%`);

    const fresh = await g.run('wait 1');
    check('a fresh page starts with no level progress', !('LatestOpenedLevel' in fresh.prefs), JSON.stringify(fresh.prefs));

    // Through the page's script hook: accept the privacy notice, tap to start, aim and fire.
    const ready = await g.run('wait 70\nclick PrivacyOkButton\nwait 5\ndown 225 400\nup 225 400\nwait 120');
    check('a tap starts the level', ready.panels.OnPlayingMenu && ready.isPlayerReady);
    await page.evaluate(() => { Module.bvFrameTimes.length = 0; Module.bvFrameGaps.length = 0; bvSpy.vibrations.length = 0; });
    const volleyStart = Date.now();
    const flying = await g.run(fire() + 'wait 40');
    check('the volley is in flight', flying.WaitForBalls && flying.balls.some((b) => b.Shooted),
          `${flying.balls.filter((b) => b.Shooted).length} balls out`);
    const shot = await page.locator('#canvas').screenshot();
    fs.writeFileSync(shotPath, shot);
    const img = decodePng(shot);
    // Drawn, not blank: many colours, and the warm faces of the bricks over the dark field.
    let warm = 0;
    const colours = new Set();
    for (let i = 0; i < img.rgba.length; i += 4) {
      const [r, gr, b] = img.rgba.subarray(i, i + 3);
      if (r > 180 && gr > 100 && b < 110) warm++;
      if (colours.size < 1000) colours.add(img.rgba.readUInt32BE(i));
    }
    const pixels = img.width * img.height;
    check('the field was drawn', img.width === W && colours.size > 50 && warm > pixels * 0.01,
          `${img.width}x${img.height}, ${colours.size}${colours.size >= 1000 ? '+' : ''} colours, ` +
          `${(100 * warm / pixels).toFixed(1)}% brick colour`);
    const home = await g.run('wait 800');
    const times = await page.evaluate(() => Module.bvFrameTimes.slice());
    const gaps = await page.evaluate(() => Module.bvFrameGaps.slice());
    check('every ball came home', !home.WaitForBalls && home.ArrivedBallCount === home.BallStartCount &&
          home.balls.every((b) => !b.Shooted && !b.MovingToSpawner), `${home.ArrivedBallCount}/${home.BallStartCount}`);
    check('bricks lost counters', sumOfCounters(home) < sumOfCounters(ready), `${sumOfCounters(ready)} -> ${sumOfCounters(home)}`);
    check('the level is still on', home.panels.OnPlayingMenu && !home.panels.GameEndMenu);
    figures.volley = { ticks: home.frame - ready.frame, seconds: (Date.now() - volleyStart) / 1000, ...frameFigures(times, gaps) };
    // One buzz per burst brick, through the browser.
    const burst = ready.bricks.length - home.bricks.length;
    const buzzes = (await g.spy()).vibrations;
    check('every burst brick vibrates the phone', burst > 0 && buzzes.length === burst && buzzes.every((ms) => ms > 0),
          `${burst} bricks burst, ${buzzes.length} vibrations of ${[...new Set(buzzes)].join('/')} ms`);

    // The back button from play pauses, as Escape does, and the page stays.
    const before = page.url();
    const depth = await page.evaluate(() => history.length);
    await page.goBack({ waitUntil: 'commit' });
    const backInPlay = await g.run('wait 5');
    check('back in play pauses and opens the options', backInPlay.Paused && backInPlay.panels.OptionsMenu && page.url() === before,
          `paused ${backInPlay.Paused}, options ${backInPlay.panels.OptionsMenu}, ${page.url()}`);
    // The options on the web: no Quit (a page cannot close itself), the privacy policy shipped beside the page.
    const options = (await g.controls()).map((c) => c.name);
    check('the options offer no Quit on the web', options.includes('ResumeButton') && !options.includes('QuitButton'),
          options.join(' '));
    await g.tap('PrivacyButton');
    const opened = (await g.spy()).opened;
    const policy = await page.evaluate(() => fetch('privacy.html').then((r) => r.ok && r.text()));
    check('the privacy policy opens the page shipped with the game', opened.length === 1 && opened[0] === 'privacy.html' &&
          typeof policy === 'string' && policy.includes('Privacy policy'), opened.join(' '));
    // Vibration off for the next volley.
    await g.tap('VibrationToggle');
    // Back from a panel closes it, as Escape does (the options' Escape is Resume).
    await page.goBack({ waitUntil: 'commit' });
    const backOnPanel = await g.run('wait 5');
    check('back on a panel closes it', !backOnPanel.panels.OptionsMenu && !backOnPanel.Paused && page.url() === before &&
          (await page.evaluate(() => history.length)) === depth, `options ${backOnPanel.panels.OptionsMenu}`);

    // A volley fired with the mouse (the pointer's own events, not the script), vibration off.
    await page.evaluate(() => { bvSpy.vibrations.length = 0; });
    const beforeMouse = await g.run('wait 1');
    await page.mouse.move(225, 300);
    await page.mouse.down();
    await g.run('wait 3');
    await page.mouse.up();
    const byMouse = await g.run('wait 30');
    check('the mouse fires a volley', byMouse.WaitForBalls && byMouse.balls.some((b) => b.Shooted));
    await g.until((s) => !s.WaitForBalls, 1200);

    // The page hidden (another tab, the home screen) pauses the game, as a focus loss does.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hidden = await g.run('wait 5');
    await page.evaluate(() => {
      delete document.visibilityState;
      delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    check('a hidden page pauses the game', hidden.Paused, `paused ${hidden.Paused}`);
    await g.tap('ResumeButton');

    // Back during an advert closes the advert (a rewarded video offered for a locked level).
    await g.tap('LevelsButton');
    await g.tap('LevelButton', '2');
    const watch = (await g.controls()).find((c) => c.name.endsWith('WatchButton'));
    if (watch) await g.tap(watch.name);
    let advert = false;
    for (let i = 0; i < 30 && !advert; i++) {
      await g.run('wait 10');
      advert = (await g.controls()).some((c) => c.name === 'AdvertCloseButton');
    }
    await page.goBack({ waitUntil: 'commit' });
    await g.run('wait 5');
    const afterAdvert = (await g.controls()).map((c) => c.name);
    check('back during an advert closes it', advert && !afterAdvert.includes('AdvertCloseButton') && page.url() === before,
          `advert shown ${advert}; then ${afterAdvert.slice(0, 8).join(' ')}`);

    // The store was copied to IndexedDB after each write: a reload brings it back.
    await page.waitForFunction(() => Module.bvStorageIdle(), null, { timeout: 10000 });
    const stored = (await g.run('wait 1')).prefs;
    figures.reloadFirstFrameMs = Math.round(await g.load(url));
    const after = await g.run('wait 1');
    check('stored progress survives a reload', 'LatestOpenedLevel' in after.prefs &&
          JSON.stringify(after.prefs) === JSON.stringify(stored), JSON.stringify(after.prefs));

    // The installable app: the manifest as the browser read it, and its icons.
    const cdp = await context.newCDPSession(page);
    const { errors, data: manifestText } = await cdp.send('Page.getAppManifest');
    await cdp.detach();
    const manifest = JSON.parse(manifestText || '{}');
    const icons = await Promise.all((manifest.icons || []).map(async (icon) => {
      const res = await page.request.get(new URL(icon.src, url).href);
      const png = decodePng(await res.body());
      return `${icon.sizes}/${icon.purpose}=${png.width}x${png.height}`;
    }));
    check('the manifest names the app, its start, fullscreen and portrait', errors.length === 0 &&
          manifest.name === 'Brick Volley' && manifest.short_name && manifest.start_url && manifest.display === 'fullscreen' &&
          manifest.orientation === 'portrait' && manifest.theme_color && manifest.background_color,
          errors.map((e) => e.message).join('; ') || `${manifest.name}, ${manifest.display}, ${manifest.orientation}`);
    check('its icons are served at 192 and 512 px, one maskable', icons.includes('192x192/any=192x192') &&
          icons.includes('512x512/any=512x512') && icons.includes('512x512/maskable=512x512'), icons.join(' '));
    const heads = await page.evaluate(() => ['icon', 'apple-touch-icon'].map((rel) => document.querySelector(`link[rel="${rel}"]`)?.href));
    const headOk = await Promise.all(heads.map(async (h) => h && (await page.request.get(h)).ok()));
    check('a favicon and a touch icon are served', headOk.every(Boolean), heads.join(' '));
    const controlled = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 })
      .then(() => true, () => false);
    check('the page is controlled by its service worker', controlled);

    // A touch on the field starts the level (the finger's own events); the first touch asks for
    // the whole screen and portrait. The mouse clicks before it asked for neither.
    const spied = await g.spy();
    await g.run('wait 70');
    await page.touchscreen.tap(225, 400);
    const touched = await g.run('wait 30');
    check('a touch starts the level', touched.panels.OnPlayingMenu && !touched.panels.BeforePlayingMenu);
    const afterTouch = await g.spy();
    check('the first touch asks for fullscreen, then portrait', spied.fullscreen === 0 && afterTouch.fullscreen === 1 &&
          afterTouch.portrait <= 1, `fullscreen ${afterTouch.fullscreen}, portrait lock ${afterTouch.portrait}`);
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen()).catch(() => {});

    // A notch and a gesture bar (CSS's safe-area insets): the top bar and Recall keep clear of them.
    const insetCdp = await context.newCDPSession(page);
    let inset = null;
    try {
      await insetCdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 40, bottom: 30, left: 0, right: 0 } });
      inset = await g.run('wait 2');
    } catch (e) {
      console.log('skip the safe area: this chromium cannot emulate it (' + e.message + ')');
    }
    if (inset) {
      const bar = inset.rects.TopBar, recall = inset.rects.TakeAllBallsButton;
      check('the top bar and Recall stay inside the safe area', bar && bar[1] === 40 && recall &&
            recall[1] + recall[3] <= H - 30, JSON.stringify({ bar, recall }));
      await insetCdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
    }
    await insetCdp.detach();

    // Offline: no server at all, and the browser offline too. The page comes from the worker's cache.
    await page.waitForFunction(() => Module.bvStorageIdle(), null, { timeout: 10000 });
    await stopServer(server);
    await context.setOffline(true);
    let offline = null;
    try {
      await g.load(url, 30000);
      const start = await g.run('wait 70\ndown 225 400\nup 225 400\nwait 120');
      await page.evaluate(() => { bvSpy.vibrations.length = 0; });
      offline = await g.run(fire() + 'wait 40');
      offline.started = start.panels.OnPlayingMenu;
      // The level's first volley again, which bursts bricks, now with vibration off (stored).
      const home = await g.until((s) => !s.WaitForBalls, 1200);
      offline.bursts = start.bricks.length - home.bricks.length;
      offline.buzzes = (await g.spy()).vibrations.length;
    } catch (e) {
      offline = { error: String(e) };
    }
    check('with the network off, a reload draws and plays', offline && offline.started && offline.WaitForBalls &&
          offline.balls.some((b) => b.Shooted), offline.error || `${offline.balls.filter((b) => b.Shooted).length} balls out`);
    check('with vibration off, bursts vibrate nothing', offline && offline.bursts > 0 && offline.buzzes === 0,
          `${offline.bursts} bricks burst, ${offline.buzzes} vibrations`);

    // A new build on the server is taken the next time the page loads online, and the old
    // build's cache goes.
    const oldBuild = await page.evaluate(() => bvBuild);
    const next = fs.mkdtempSync(path.join(os.tmpdir(), 'bv-next-build-'));
    const newBuild = 'next' + oldBuild.slice(4);
    for (const f of fs.readdirSync(pageDir)) {
      if (/^(index\.html|sw\.js)\.(br|gz)$/.test(f)) continue;  // the copies would still name the old build
      const from = path.join(pageDir, f), to = path.join(next, f);
      if (f === 'index.html' || f === 'sw.js') fs.writeFileSync(to, fs.readFileSync(from, 'utf8').replaceAll(oldBuild, newBuild));
      else fs.copyFileSync(from, to);
    }
    server = await startServer(next, server.port);
    await context.setOffline(false);
    await g.load(url);
    let swapped = false;
    for (let i = 0; i < 40 && !swapped; i++) {
      await g.run('wait 30');
      swapped = await page.evaluate((b) => caches.keys().then((k) => k.length === 1 && k[0] === 'brickvolley-' + b), newBuild);
    }
    await g.run('wait 60');  // and it stays dropped
    const seen = await page.evaluate(() => Promise.all([caches.keys(), navigator.serviceWorker.getRegistration()])
      .then(([k, r]) => ({ build: bvBuild, caches: k,
                           workers: r ? ['installing', 'waiting', 'active'].map((w) => `${w}:${r[w] ? r[w].state : '-'}`).join(' ') : 'none' })));
    check('a new build is taken on the next load online, the old cache dropped', swapped && seen.build === newBuild &&
          seen.caches.length === 1, `${seen.build}; caches ${seen.caches.join(' ')}; workers ${seen.workers}; swapped ${swapped}`);
    fs.rmSync(next, { recursive: true, force: true });
  } catch (e) {
    check('the browser run', false, e.stack || String(e));
  } finally {
    console.log('page console:\n' + lines.slice(-30).map((l) => '  ' + l).join('\n'));
    await context.close();
    await stopServer(server);
  }
}

// Every control is at least 44 CSS px each way on a 360x640 phone, on each screen the
// player meets: the privacy notice, the level's start, play, the options, the level browser.
async function smallPhoneTest() {
  const server = await startServer(pageDir);
  const url = `http://127.0.0.1:${server.port}/`;
  const { context, page } = await launch({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
  const g = game(page);
  try {
    await g.load(url);
    const small = new Map();
    const look = async (screen) => {
      const cssPerPixel = await page.evaluate(() => { const c = document.getElementById('canvas'); return c.clientWidth / c.width; });
      for (const c of await g.controls()) {
        const w = c.width * cssPerPixel, h = c.height * cssPerPixel;
        if (Math.min(w, h) < 44) small.set(c.name, `${c.name} ${w.toFixed(0)}x${h.toFixed(0)} (${screen})`);
      }
    };
    await g.run('wait 70');
    await look('privacy notice');
    await g.tap('PrivacyOkButton');
    await look('start');
    await g.run('down 180 320\nup 180 320\nwait 120');
    await look('play');
    await g.run('key Escape\nwait 5');
    await look('options');
    await g.tap('ResumeButton');
    await g.tap('LevelsButton');
    await look('level browser');
    await g.tap('LevelButton', '2');
    await look('locked level');
    const watch = (await g.controls()).find((c) => c.name.endsWith('WatchButton'));
    if (watch) await g.tap(watch.name);
    for (let i = 0; i < 30 && !(await g.controls()).some((c) => c.name === 'AdvertCloseButton'); i++) await g.run('wait 10');
    await look('advert');
    check('every control is at least 44 CSS px on a 360x640 phone', small.size === 0, [...small.values()].join(', '));
  } catch (e) {
    check('the small phone run', false, e.stack || String(e));
  } finally {
    await context.close();
    await stopServer(server);
  }
}

if (measure) {
  await measurePhonePath();
} else {
  await playTest();
  await smallPhoneTest();
  const size = (f) => fs.statSync(path.join(pageDir, f)).size;
  figures.bytes = Object.fromEntries(['index.wasm', 'index.data', 'index.js', 'index.html'].flatMap((f) =>
    [[f.slice(6), size(f)], [f.slice(6) + '.br', size(f + '.br')]]));
  console.log('figures ' + JSON.stringify(figures));
  fs.writeFileSync(path.join(pageDir, '..', 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
}
for (const p of profiles) fs.rmSync(p, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
