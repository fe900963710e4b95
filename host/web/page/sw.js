// The page's offline copy: every file of the page is served from the cache when it is there
// (and refreshed behind it), so a visited game starts again fast and plays with the network
// gone. Only this page's own files: the content server's answers always go to the network.
'use strict';
// scripts/web.sh puts the build's own name here.
var CACHE = 'tilequill-page-1';
// The content packages (scripts/web.sh writes them here from content-packages.json).
var PACKAGES = [];
var FIRST = ['./', 'index.html', 'page.js', 'manifest.webmanifest', 'tilequill.js', 'tilequill.wasm',
             'icons/icon-32.png', 'icons/icon-128.png', 'icons/icon-256.png', 'icons/icon-512.png'];
PACKAGES.forEach(function (p) { FIRST.push('content-' + p.name + '.js', 'content-' + p.name + '.data'); });

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FIRST); }).then(function () {
    return self.skipWaiting();
  }));
});
self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== CACHE; }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});
self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(req, { ignoreSearch: true }).then(function (hit) {
      var fresh = fetch(req).then(function (response) {
        if (response.ok) cache.put(req, response.clone());
        return response;
      });
      if (hit) {
        fresh.catch(function () {});
        return hit;
      }
      return fresh;
    });
  }));
});
