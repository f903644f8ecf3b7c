// TEZMO's page offline: its service worker keeps one release of the page's own files, all of
// them, and serves the page from that copy, on line or not. make-worker writes the line
// above this one: the files, and the release they make, named by the SHA-256 of each file's
// name, length and bytes one after another, so that a new release is a new worker. Lines of
// comment like this one are left out of the page.
const scope = new URL('./', location).href, cacheName = scope + ' ' + release;
const fileOf = new Map(files.map(file => [new URL(file, scope).href, file]).concat([[scope, 'index.html']]));

// The release is taken whole or not at all: a file that does not come, or files that are not
// the release's (a server half updated, a cache in between), fail the install, and the release
// kept before stays.
addEventListener('install', event => event.waitUntil((async () => {
  // Revalidated with the server: the browser's own cache may still hold the last release's files.
  // Each body is read as it comes: a browser holds back the rest of the files while the bodies
  // it has begun are not read (Chromium, when the server forbids it to store them).
  const bodies = await Promise.all(files.map(file => fetch(file, { cache: 'no-cache' }).then(response => {
    if (!response.ok) throw new Error('TEZMO offline: ' + response.url + ' answered ' + response.status);
    return response.arrayBuffer().then(body => ({ body, headers: response.headers }));
  })));
  // Each file as make-worker reckons it: its name, NUL, its length in decimal, NUL, its bytes.
  const parts = bodies.flatMap(({ body }, i) =>
    [new TextEncoder().encode(files[i] + '\0' + body.byteLength + '\0'), new Uint8Array(body)]);
  const all = new Uint8Array(parts.reduce((length, part) => length + part.byteLength, 0));
  parts.reduce((at, part) => (all.set(part, at), at + part.byteLength), 0);
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
  if (Array.from(digest, byte => byte.toString(16).padStart(2, '0')).join('') !== release)
    throw new Error('TEZMO offline: the files at ' + scope + ' are not release ' + release);
  const cache = await caches.open(cacheName);
  await Promise.all(files.map((file, i) =>
    cache.put(file, new Response(bodies[i].body, { headers: bodies[i].headers }))));
})()));

// The page asks a release taken while it was open to take over once it has loaded all of its
// own files, so that no page is ever made of two releases.
addEventListener('message', event => event.data === 'take over' && skipWaiting());

// Other releases of this folder go; other folders' copies on the same server stay.
addEventListener('activate', event => event.waitUntil(caches.keys().then(names => Promise.all(
  names.filter(name => name.startsWith(scope + ' ') && name !== cacheName).map(name => caches.delete(name))))));

addEventListener('fetch', event => {
  const file = event.request.method === 'GET' && fileOf.get(event.request.url.split(/[?#]/)[0]);
  if (file)
    event.respondWith(caches.open(cacheName).then(cache => cache.match(file))
      .then(response => response || fetch(event.request)));
});
