// A self-removing service worker. It exists to clear out whatever an earlier
// caching worker left behind: the application must always come fresh from the
// plant server.
self.addEventListener("install", () => {
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(names.map((name) => caches.delete(name)));
      await self.registration.unregister();
      // Only pages this worker controls are listed (no includeUncontrolled, no
      // clients.claim()): those were served by an older worker and reload once.
      // A page that registered this worker itself is not controlled by it, so
      // it is not reloaded, and nothing loops.
      const windows = await self.clients.matchAll({ type: "window" });
      await Promise.all(windows.map((client) => client.navigate(client.url).catch(() => undefined)));
    })(),
  );
});
