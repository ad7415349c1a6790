// The site's service worker: every file of the site is kept in a cache named after this
// build, so the game starts and plays with no network. The backend's calls (POST) are not
// the site's files; backend.json, which names the backend that served the site (or none),
// is kept at install as the others are, and asked of the network first.
const CACHE = 'tolvar-@TOLVAR_SITE_VERSION@';
const FILES = [
  './',
@TOLVAR_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tolvar-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (new URL(request.url).pathname.endsWith('/backend.json')) {
    event.respondWith(caches.open(CACHE).then((cache) => fetch(request)
      .then((answer) => { if (answer.ok) cache.put(request, answer.clone()); return answer; })
      .catch(() => cache.match(request).then((kept) => kept || Response.error()))));
    return;
  }
  const kept = request.mode === 'navigate' ? caches.match('./', {cacheName: CACHE}) : caches.match(request, {cacheName: CACHE});
  event.respondWith(kept.then((answer) => answer || fetch(request)));
});
