// Runs inside the desktop window (the host's test script, in every page of
// the plant's origin): small helpers that do what a user does with the real
// web UI, and the reports that reach the test through the page title. The
// test appends its own steps as `drive(async (ui, args) => { ... }, args)`.
const ui = (() => {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const seen = (el) => !!el && el.isConnected && el.getClientRects().length > 0;
  const text = (el) => (el ? el.textContent.replace(/\s+/g, " ").trim() : "");
  const matches = (value, want) => (want instanceof RegExp ? want.test(value) : value === want);

  // Polls `find` until it returns something truthy.
  async function wait(find, what, timeout = 20000) {
    const start = Date.now();
    for (;;) {
      const found = find();
      if (found) return found;
      if (Date.now() - start > timeout) throw new Error(`не дочекались: ${what}`);
      await sleep(100);
    }
  }

  // `root` is an element or a function that finds one anew (a dialog the
  // renderer may replace between two looks).
  const scope = (root) => (typeof root === "function" ? root() : root) || document;
  const all = (selector, root) => [...scope(root).querySelectorAll(selector)].filter(seen);
  const byText = (selector, want, root) => all(selector, root).find((el) => matches(text(el), want));
  const byTitle = (title, root) => all(`[title="${title}"]`, root)[0];
  const dialog = () => all('[role="dialog"]').at(-1);

  // A form control by its label's text or its aria-label.
  function field(label, root) {
    const labelled = all("[aria-label]", root).find((el) => el.getAttribute("aria-label") === label);
    if (labelled && /^(INPUT|SELECT|TEXTAREA)$/.test(labelled.tagName)) return labelled;
    const tag = all("label", root).find((el) => text(el) === label);
    return (tag && (tag.control || tag.querySelector("input, select, textarea"))) || null;
  }

  // A button by its text, its aria-label or its tooltip.
  const button = (name, root) =>
    all('button, [role="tab"], [role="button"]', root).find((el) =>
      [text(el), el.getAttribute("aria-label"), el.getAttribute("title")].some((v) => v != null && matches(v, name)),
    );
  const waitButton = (name, root) => wait(() => button(name, root), `кнопка «${name}»`);
  const waitField = (label, root) => wait(() => field(label, root), `поле «${label}»`);
  // The innermost element whose whole text is `want`.
  const waitText = (want, root) => wait(() => all("*", root).reverse().find((el) => matches(text(el), want)), `текст «${want}»`);

  async function click(name, root) {
    (await waitButton(name, root)).click();
  }

  // As typed: the value, then the events the UI listens to.
  async function fill(label, value, root) {
    const el = await waitField(label, root);
    el.focus();
    el.value = value;
    el.dispatchEvent(new Event("input", { bubbles: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
    el.blur();
  }

  // Chooses the first option whose text matches, or the option at an index.
  async function choose(label, want, root) {
    const el = await waitField(label, root);
    const pick = () => {
      const options = [...el.options];
      return typeof want === "number" ? options[want] : options.find((o) => matches(text(o), want));
    };
    // The options come with the lists the screen loads.
    const option = await wait(pick, `варіант ${want} у «${label}»`);
    el.value = option.value;
    el.dispatchEvent(new Event("input", { bubbles: true }));
    el.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // The next file picker the UI opens gets this file, as if the user chose it.
  function pickNext(name, type, base64) {
    const original = HTMLInputElement.prototype.click;
    HTMLInputElement.prototype.click = function () {
      if (this.type !== "file") return original.call(this);
      HTMLInputElement.prototype.click = original;
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], name, { type }));
      this.files = files.files;
      this.dispatchEvent(new Event("change", { bubbles: true }));
    };
  }

  async function login(user, password) {
    const name = await wait(() => document.getElementById("login-user"), "форма входу");
    name.value = user;
    name.dispatchEvent(new Event("input", { bubbles: true }));
    const secret = document.getElementById("login-password");
    secret.value = password;
    secret.dispatchEvent(new Event("input", { bubbles: true }));
    name.form.requestSubmit();
    await wait(() => document.querySelector('[data-part="avatar"]'), "робоче вікно після входу");
  }

  async function openTab(tab, title) {
    (await wait(() => document.querySelector(`[data-tab="${tab}"]`), `вкладка ${tab}`)).click();
    await wait(() => matches(text(document.querySelector("header h1")), title) && true, `заголовок «${title}»`);
  }

  const report = (line) => {
    document.title = line;
  };

  return { sleep, wait, text, all, byText, byTitle, dialog, field, button, waitText, click, fill, choose, pickNext, login, openTab, report };
})();

// Runs the test's steps once per window (the first permitted page that has
// the UI) and reports "done:<JSON of what the steps saw>" or
// "error:<step>: <message>"; "step:<name>" while it goes.
function drive(steps, args) {
  if (window.top !== window || window.__TEVARO_DRIVEN__) return;
  window.__TEVARO_DRIVEN__ = true;
  const seen = {};
  let current = "start";
  const step = (name) => {
    current = name;
    ui.report(`step:${name}`);
  };
  const note = (key, value) => {
    seen[key] = value;
  };
  addEventListener("error", (e) => note(`pageError:${Date.now()}`, String(e.message)));
  steps(ui, args, { step, note }).then(
    () => ui.report(`done:${JSON.stringify(seen)}`),
    (e) => {
      // What the user had in front of them, to tell a wrong screen from a slow one.
      const screen = ui.text(ui.dialog() || document.querySelector("main") || document.body).slice(0, 400);
      ui.report(`error:${current}: ${e && e.message ? e.message : e} — on screen: ${screen}`);
    },
  );
}
