// The page as an app, except from a file, where a browser fetches neither: its manifest, and
// offline.js to keep it for offline use where the browser runs service workers. A new release
// that takes over once this page has all its files, for the next load.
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
