// Keeps this build's files for use with no network. The cache is named by a version made from
// the files' contents: a new build installs a cache of its own, complete, before it takes over
// and deletes the old one, so a page never mixes the files of two builds. The origin's caches
// are shared by every copy of the site on it, so each copy's are named by its scope too, and it
// deletes only its own.
'use strict';

const VERSION = 'dampplot-@DAMPPLOT_SITE_VERSION@';
const SCOPE = self.registration.scope;
const CACHE = `${VERSION} ${SCOPE}`;
const FILES = [@DAMPPLOT_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('dampplot-') && name.endsWith(` ${SCOPE}`)
        && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (a link's values do not make another page); anything
// else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
