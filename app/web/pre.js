// Runs before the game's main: the browser's persistent storage, the page's test hook and
// the frame timings. `Module`, `FS` and `IDBFS` are Emscripten's.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The store's folder is IndexedDB's copy; main waits until it has been read back.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('stored-progress');
  FS.syncfs(true, function (err) {
    if (err) console.warn('brickvolley: stored progress could not be read (' + err + '); starting afresh');
    removeRunDependency('stored-progress');
  });
});

// Writes arrive in bursts (a level end writes several keys): one copy runs at a time, and
// one more follows it when writes came in meanwhile, so the last write always lands.
var bvSync = { busy: false, again: false };
Module.bvSyncStorage = function () {
  if (bvSync.busy) {
    bvSync.again = true;
    return;
  }
  bvSync.busy = true;
  FS.syncfs(false, function (err) {
    if (err) console.warn('brickvolley: progress not copied to the browser storage (' + err + ')');
    bvSync.busy = false;
    if (bvSync.again) {
      bvSync.again = false;
      Module.bvSyncStorage();
    }
  });
};
// True when every write so far is in IndexedDB.
Module.bvStorageIdle = function () { return !bvSync.busy && !bvSync.again; };

// Plays an input script (the desktop's --script format) in the running game and resolves
// with the game's state snapshot at its end, as `dump` writes it.
Module.runScript = function (text) {
  return new Promise(function (resolve, reject) {
    var err = Module.ccall('bv_run_script', 'string', ['string'], [text]);
    if (err) return reject(new Error(err));
    (function poll() {
      if (Module._bv_script_running()) return setTimeout(poll, 10);
      var out = Module.ccall('bv_script_result', 'string', [], []);
      if (out.indexOf('error: ') === 0) reject(new Error(out.slice(7)));
      else resolve(JSON.parse(out));
    })();
  });
};

// Time spent in each browser frame (the game's ticks and its drawing) and the time from one
// frame's start to the next, in milliseconds.
Module.bvFrameTimes = [];
Module.bvFrameGaps = [];
var bvFrameStart = 0;
Module.preMainLoop = function () {
  var now = performance.now();
  if (bvFrameStart && Module.bvFrameGaps.length < 100000) Module.bvFrameGaps.push(now - bvFrameStart);
  bvFrameStart = now;
};
Module.postMainLoop = function () {
  if (Module.bvFrameTimes.length < 100000) Module.bvFrameTimes.push(performance.now() - bvFrameStart);
};

// What a notch, rounded corners or a gesture bar leave uncovered, as the canvas's own pixels
// from each of its edges: the game keeps its bars and buttons inside. The page is laid out
// over the whole screen (viewport-fit=cover), so CSS's safe-area insets say how far in that is.
Module.bvInsets = [0, 0, 0, 0];
(function () {
  var probe = null;
  function measure() {
    var canvas = Module.canvas;
    if (!canvas || !document.body) return;
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;inset:0;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe), r = canvas.getBoundingClientRect();
    if (!r.width || !r.height) return;
    var px = canvas.width / r.width;
    var vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
    Module.bvInsets = [
      Math.max(0, parseFloat(s.paddingLeft) - r.left) * px,
      Math.max(0, parseFloat(s.paddingTop) - r.top) * px,
      Math.max(0, parseFloat(s.paddingRight) - (vw - r.right)) * px,
      Math.max(0, parseFloat(s.paddingBottom) - (vh - r.bottom)) * px,
    ];
  }
  Module.bvMeasureInsets = measure;
})();
