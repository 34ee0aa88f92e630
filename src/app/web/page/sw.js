// The page's offline copy: this build's files, kept in a cache named after the build. A new build
// served is a new sw.js (its version differs), which fetches the new files, takes over and drops
// the old copy. Written out by the build with the version and the file list filled in.
const version = '@ROLLRUN_VERSION@';
const cacheName = 'rollrun-' + version;
const files = @ROLLRUN_CACHED@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('rollrun-') && k !== cacheName).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.searchParams.has('v')) {
    // A versioned file never changes: the copy, else the network.
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
    return;
  }
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1) || 'index.html';
  if (request.mode === 'navigate' || files.includes(name)) {
    // The page and its small files: the network first, so that a new build is seen at once;
    // offline, the copy (the page whatever its query string).
    event.respondWith(fetch(request).catch(() =>
      caches.open(cacheName).then((cache) => cache.match(request.mode === 'navigate' ? 'index.html' : name))
        .then((hit) => hit || Response.error())));
  }
});
