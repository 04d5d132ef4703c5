// Bridge to the desktop host's native commands. The web UI loads this module
// lazily (its address is in window.__TEVARO_CORE_MODULE__) and only inside the
// host; the host's bridge rejects with the error text of a failed command.
export function invoke(command, args) {
  const host = window.__TEVARO_HOST__;
  if (!host || typeof host.invoke !== "function") {
    return Promise.reject("Команди програми доступні лише у вікні Tevaro ERP");
  }
  return host.invoke(command, args === undefined ? {} : args);
}
