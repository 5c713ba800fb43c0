// The offline worker. One build's files live in one cache named by the build's content
// hash, and the page and its script name their files by that hash too, so a page of one
// build can never be served another build's script, wasm or pack. A new build's worker
// stores its files, takes over, and removes every older build's cache.
const BUILD = '@VELMORA_BUILD_ID@';
const CACHE = 'velmora2-' + BUILD;
// The page, its hashed script, wasm and data, the asset packs (each named by its own content
// hash), the manifest and its icons.
const FILES = [@VELMORA_BUILD_FILES@];
const PAGE = new URL('./', self.location).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A file named by its content (this build's id, or a pack's own hash) is the same
    // wherever it comes from, so the HTTP cache the page has just filled serves it; the rest is
    // fetched past that cache, which may still hold an older page. Then the page must be this build's, or a half-deployed
    // server would be stored as a whole.
    const responses = await Promise.all(FILES.map(async (file) => {
      const named = file.includes(BUILD) || /^pack-[a-z]+\.[0-9a-f]{16}\.data$/.test(file);
      const response = await fetch(new Request(file, { cache: named ? 'default' : 'reload' }));
      if (!response.ok) throw new Error(`offline: ${file}: HTTP ${response.status}`);
      return [file, response];
    }));
    const page = await responses[0][1].clone().text();
    if (!page.includes(`name="velmora-build" content="${BUILD}"`)) {
      throw new Error('offline: the server\'s page is not build ' + BUILD);
    }
    // Only a complete, matching set makes a cache: a failed install leaves none behind.
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([file, response]) => cache.put(file, response)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('velmora2-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // Every page of the scope (?scripted, ?seed=N) is the one stored page.
    const stored = request.mode === 'navigate' ? await cache.match(PAGE) : await cache.match(request);
    return stored || fetch(request);
  })());
});
