// The page's service worker: keeps every file of one build in a cache named by that build,
// so a second visit plays with the network off. tools/web.sh fills in the build and its
// files. A new build is a new worker (its bytes differ): it fills its own cache, takes over
// at once and drops the caches of older builds.
var BUILD = '@BUILD@';
var CACHE = 'brickvolley-' + BUILD;
var FILES = [@FILES@];

self.addEventListener('install', function (event) {
  // The page has usually put its big files in the cache already, as it loaded them.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (file) {
      return cache.match(file).then(function (hit) { return hit || cache.add(file); });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('brickvolley-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page itself comes from the network when it can, so a new build is seen on the first
// load online; a network that does not answer within a few seconds, or none, gives the
// cached page. Its files are named by build and never change: the cache answers first.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fromNetwork(request, 4000).catch(function () {
      return caches.match('index.html').then(function (hit) { return hit || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.match(request).then(function (hit) { return hit || fetch(request); }));
});

function fromNetwork(request, timeoutMs) {
  return new Promise(function (resolve, reject) {
    var timer = setTimeout(function () { reject(new Error('timeout')); }, timeoutMs);
    fetch(request).then(function (response) {
      clearTimeout(timer);
      // A server error is no better than no answer while a good copy is cached.
      if (!response.ok) return reject(new Error('HTTP ' + response.status));
      // Not cached here: a newer page belongs to the newer worker, whose install keeps it.
      resolve(response);
    }, function (e) { clearTimeout(timer); reject(e); });
  });
}
