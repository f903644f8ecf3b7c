// The page as an app, but not from a file, where browsers fetch neither: its manifest, and
// offline.js, which keeps it offline. A new release that took waits for this page's files.
if (location.protocol !== 'file:') {
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'tezmo.webmanifest';
  document.head.appendChild(manifest);
  if (navigator.serviceWorker)
    addEventListener('load', () => navigator.serviceWorker.register('offline.js').then(registration => {
      const takeOver = () => registration.waiting && registration.waiting.postMessage('take over');
      const watch = worker => worker && worker.addEventListener('statechange', takeOver);
      watch(registration.installing);
      takeOver();
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }));
}
