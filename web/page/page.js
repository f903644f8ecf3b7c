// The page's part: which canvas GLUT draws on. Loaded before the program (tezmo.js).
var Module = { canvas: document.getElementById('canvas') };

// Kept for offline use by offline.js where the browser runs service workers (never from a
// file). A new release it has taken takes over once this page has all its files, for the next load.
if (navigator.serviceWorker && location.protocol !== 'file:')
  addEventListener('load', function () {
    navigator.serviceWorker.register('offline.js').then(function (registration) {
      function takeOver() { if (registration.waiting) registration.waiting.postMessage('take over'); }
      function watch(worker) { if (worker) worker.addEventListener('statechange', takeOver); }
      watch(registration.installing);
      takeOver();
      registration.addEventListener('updatefound', function () { watch(registration.installing); });
    });
  });
