// The service worker: keeps the page's files in the browser on the first visit, so that the page starts and
// plays with the network off. The build writes the list of the files and a version made from their contents
// (cmake/web/site.cmake): a new build is a new worker with a new cache, and the old cache goes.
'use strict';

var CACHE = 'zeplo-@ZEPLO_SITE_VERSION@';
var FILES = [@ZEPLO_SITE_FILES@];

self.addEventListener('install', function(event) {
  // Asked again of the server (answered "not modified" when the page has just fetched it): a file the browser
  // kept from an older build must not join this one.
  var requests = FILES.map(function(name) { return new Request(name, {cache: 'no-cache'}); });
  event.waitUntil(caches.open(CACHE).then(function(cache) { return cache.addAll(requests); })
                      .then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.startsWith('zeplo-') && name !== CACHE; })
                            .map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

// The page's files from the cache (its address's options do not matter), anything else from the network.
self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(request, {ignoreSearch: true});
  }).then(function(kept) { return kept || fetch(request); }));
});
