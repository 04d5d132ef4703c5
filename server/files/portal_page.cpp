/*
 * Holds the portal's page, stylesheet and script as string literals built into the server. The
 * three depend on one another by name: the script finds elements by the ids in the HTML, and the
 * stylesheet matches classes used both in the HTML and in the rows the script creates. The page
 * starts with both sections hidden; the script then asks for a password or loads the orders with
 * the token from the address. A renamed id, class or path therefore has to change in every literal
 * that uses it.
 */
#include "server/files/portal_page.hpp"

namespace tevaro::files {

// Both sections carry the hidden attribute, so nothing shows until the script chooses one. The
// script puts six cells in each row, in the order of the six table headings, so a new column needs
// a change in both places. The script and styles are linked and not written inline because
// kPortalPolicy allows them only from the page's own origin. The no-referrer setting matters
// because the page address carries the token in its query, which should not travel on to linked
// sites.
std::string_view portal_html() {
  // The text starts right after the parenthesis so that the doctype is the first thing in the
  // answer. The view refers to a literal that lives as long as the program, so callers may keep it
  // without a copy. Its length is found by searching for the terminating zero, so the text must
  // not contain a zero byte.
  return R"html(<!doctype html>
<html lang="uk">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Tevaro ERP — Веб-портал препресу</title>
<link rel="stylesheet" href="/prepress/portal.css">
<script src="/prepress/portal.js" defer></script>
</head>
<body>
<header class="bar">
  <div class="brand"><span class="logo">T</span><div><div class="name">Tevaro ERP</div><div class="sub">Веб-портал препресу</div></div></div>
  <div id="expiry" class="muted"></div>
</header>
<main>
  <section id="login" class="card narrow" hidden>
    <h1>Вхід до порталу препресу</h1>
    <p id="login-note" class="muted">Введіть пароль веб-порталу, який задає начальник виробництва.</p>
    <form id="login-form">
      <label for="password">Пароль веб-порталу</label>
      <input id="password" type="password" autocomplete="current-password" required>
      <button type="submit" class="primary">Увійти</button>
    </form>
    <p id="login-error" class="error" role="alert" hidden></p>
  </section>
  <section id="queue" hidden>
    <div class="head">
      <div>
        <h1>Замовлення препресу</h1>
        <p class="muted">Файли замовлень у роботі — лише для перегляду та завантаження</p>
      </div>
      <div class="tools">
        <input id="search" type="search" placeholder="Шукати клієнта, замовлення...">
        <button id="reload" type="button">Оновити</button>
      </div>
    </div>
    <p id="queue-error" class="error" role="alert" hidden></p>
    <p id="count" class="muted"></p>
    <div class="card table-card">
      <table>
        <thead><tr><th>Номер замовлення</th><th>Клієнт</th><th>Замовлення</th><th>Дедлайн</th><th>Макет</th><th>Файли</th></tr></thead>
        <tbody id="rows"></tbody>
      </table>
      <p id="empty" class="empty" hidden>Замовлень для препресу не знайдено.</p>
    </div>
  </section>
</main>
</body>
</html>
)html";
}

// Each font covers one script through unicode-range: a Latin letter or the dash U+2014 comes from
// Outfit, and a Cyrillic letter such as U+0414 from Manrope, although both are named in one
// font-family. Only weights 400 and 600 are declared, so text set at 700 uses the 600 face. The
// files come from the page's own origin, as the policy's font-src requires.
std::string_view portal_css() {
  // Order and specificity matter here. The dark block must stay last, because its rules are as
  // specific as the light ones and win only by coming later; button.primary is more specific than
  // the dark button rule and keeps its blue. The login and queue sections, .error and .empty are
  // hidden by the hidden attribute, so giving them a display value here would override it and
  // leave them visible.
  return R"css(@font-face { font-family: "Outfit"; font-weight: 400; src: url("/tevaro-web/fonts/outfit-latin-400-normal.woff2") format("woff2"); unicode-range: U+0000-00FF, U+2000-206F; }
@font-face { font-family: "Outfit"; font-weight: 600; src: url("/tevaro-web/fonts/outfit-latin-600-normal.woff2") format("woff2"); unicode-range: U+0000-00FF, U+2000-206F; }
@font-face { font-family: "Manrope"; font-weight: 400; src: url("/tevaro-web/fonts/manrope-cyrillic-400-normal.woff2") format("woff2"); unicode-range: U+0400-04FF; }
@font-face { font-family: "Manrope"; font-weight: 600; src: url("/tevaro-web/fonts/manrope-cyrillic-600-normal.woff2") format("woff2"); unicode-range: U+0400-04FF; }
:root { color-scheme: light dark; }
* { box-sizing: border-box; }
body { margin: 0; font-family: "Outfit", "Manrope", sans-serif; background: #f8fafc; color: #0f172a; }
.bar { display: flex; justify-content: space-between; align-items: center; padding: 12px 24px; background: #fff; border-bottom: 1px solid #e2e8f0; }
.brand { display: flex; gap: 12px; align-items: center; }
.logo { width: 36px; height: 36px; border-radius: 10px; background: #2563eb; color: #fff; display: grid; place-items: center; font-weight: 700; }
.name { font-weight: 700; }
.sub, .muted { color: #64748b; font-size: 14px; }
main { padding: 24px; max-width: 1280px; margin: 0 auto; }
h1 { font-size: 24px; margin: 0 0 4px; }
.card { background: #fff; border: 1px solid #e2e8f0; border-radius: 12px; }
.narrow { max-width: 420px; margin: 48px auto; padding: 24px; }
form { display: flex; flex-direction: column; gap: 8px; margin-top: 16px; }
label { font-size: 14px; font-weight: 600; }
input { padding: 8px 12px; border: 1px solid #cbd5e1; border-radius: 8px; font: inherit; background: #fff; color: inherit; }
button { padding: 8px 16px; border-radius: 8px; border: 1px solid #e2e8f0; background: #fff; color: #334155; font: inherit; cursor: pointer; }
button.primary { background: #2563eb; border-color: #2563eb; color: #fff; font-weight: 600; }
.head { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px; flex-wrap: wrap; margin-bottom: 16px; }
.tools { display: flex; gap: 8px; }
.tools input { width: 280px; }
.table-card { overflow-x: auto; }
table { width: 100%; border-collapse: collapse; font-size: 14px; }
th { text-align: left; padding: 10px 16px; background: #f1f5f9; color: #475569; font-weight: 600; border-bottom: 1px solid #e2e8f0; }
td { padding: 10px 16px; border-bottom: 1px solid #f1f5f9; vertical-align: top; }
td.number { font-weight: 600; white-space: nowrap; }
.files { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: 4px; }
.files a { color: #2563eb; text-decoration: none; }
.files a:hover { text-decoration: underline; }
.chip { display: inline-block; padding: 2px 8px; border-radius: 999px; font-size: 12px; background: #fef3c7; color: #92400e; white-space: nowrap; }
.chip.ok { background: #dcfce7; color: #166534; }
.error { color: #b91c1c; background: #fef2f2; border: 1px solid #fecaca; border-radius: 8px; padding: 8px 12px; }
.empty { padding: 24px; text-align: center; color: #64748b; }
@media (prefers-color-scheme: dark) {
  body { background: #0f172a; color: #e2e8f0; }
  .bar, .card { background: #1e293b; border-color: #334155; }
  th { background: #0f172a; color: #94a3b8; border-color: #334155; }
  td { border-color: #334155; }
  input, button { background: #0f172a; border-color: #475569; color: #e2e8f0; }
  .files a { color: #60a5fa; }
}
)css";
}

// Control starts at DOMContentLoaded, which fires after deferred scripts have run. With a token,
// load fetches the orders; without one, or on a 401, askPassword shows the form. login exchanges
// the password for a new token, puts it in the address with replaceState so that a reload keeps
// it, and calls load again. The orders stay in memory, so typing in the search box only calls
// render, which rebuilds all rows and counts those that match. Submitting must go through
// preventDefault and fetch, since the policy forbids form actions.
std::string_view portal_js() {
  return R"js("use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  let token = new URLSearchParams(location.search).get("token") || "";
  let orders = [];

  function el(tag, text, cls) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (cls) e.className = cls;
    return e;
  }
  function show(id, on) { $(id).hidden = !on; }
  function dateText(value) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(value || "");
    return m ? m[3] + "." + m[2] + "." + m[1] : "—";
  }
  function sizeText(bytes) {
    if (bytes >= 1048576) return (bytes / 1048576).toFixed(1).replace(".", ",") + " МБ";
    if (bytes >= 1024) return Math.round(bytes / 1024) + " КБ";
    return bytes + " Б";
  }

  function askPassword(note) {
    show("queue", false);
    show("login", true);
    if (note) $("login-note").textContent = note;
    $("password").focus();
  }

  function render() {
    const q = $("search").value.trim().toLowerCase();
    const rows = $("rows");
    rows.replaceChildren();
    const shown = orders.filter((o) => !q || [o.orderName, o.clientName, o.orderNumber]
      .some((v) => String(v || "").toLowerCase().includes(q)));
    for (const o of shown) {
      const tr = el("tr");
      tr.append(el("td", o.orderNumber, "number"), el("td", o.clientName), el("td", o.orderName),
                el("td", dateText(o.desiredShipDate)));
      const state = el("td");
      state.append(o.isPrepressApproved ? el("span", "Затверджено", "chip ok")
                                        : el("span", "Очікує препресу", "chip"));
      tr.append(state);
      const files = el("td");
      const list = el("ul", undefined, "files");
      for (const f of o.files) {
        const li = el("li");
        li.append(el("span", f.label + ": "));
        if (f.fileId) {
          const a = el("a", f.fileName + " (" + sizeText(f.size) + ")");
          a.href = "/prepress/files/" + encodeURIComponent(f.fileId) + "?token=" + encodeURIComponent(token);
          a.setAttribute("download", f.fileName);
          li.append(a);
        } else if (/^https?:\/\//i.test(f.link)) {
          const a = el("a", f.link);
          a.href = f.link;
          a.rel = "noopener noreferrer";
          a.target = "_blank";
          li.append(a);
        } else {
          li.append(el("span", f.link));
        }
        list.append(li);
      }
      if (!o.files.length) list.append(el("li", "—", "muted"));
      files.append(list);
      tr.append(files);
      rows.append(tr);
    }
    $("count").textContent = "Всього в роботі: " + shown.length;
    show("empty", shown.length === 0);
  }

  async function load() {
    show("queue-error", false);
    let answer;
    try {
      answer = await fetch("/prepress/api/orders?token=" + encodeURIComponent(token),
                           { credentials: "omit", cache: "no-store" });
    } catch (e) {
      $("queue-error").textContent = "Помилка підключення: " + e.message;
      show("queue-error", true);
      return;
    }
    if (answer.status === 401) return askPassword("Посилання застаріло або недійсне. Увійдіть паролем веб-порталу.");
    if (!answer.ok) {
      $("queue-error").textContent = "Не вдалося завантажити замовлення препресу.";
      show("queue-error", true);
      return;
    }
    const body = await answer.json();
    orders = body.orders || [];
    if (body.expiresAt) {
      const t = new Date(body.expiresAt * 1000);
      $("expiry").textContent = "Доступ дійсний до " + String(t.getHours()).padStart(2, "0") + ":" +
                                String(t.getMinutes()).padStart(2, "0");
    }
    show("login", false);
    show("queue", true);
    render();
  }

  async function login(event) {
    event.preventDefault();
    show("login-error", false);
    let answer;
    try {
      answer = await fetch("/prepress/api/login", {
        method: "POST", credentials: "omit", headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ Password: $("password").value }) });
    } catch (e) {
      $("login-error").textContent = "Помилка підключення: " + e.message;
      show("login-error", true);
      return;
    }
    if (!answer.ok) {
      $("login-error").textContent = (await answer.text()) || "Не вдалося увійти.";
      show("login-error", true);
      return;
    }
    token = (await answer.json()).token;
    $("password").value = "";
    history.replaceState(null, "", "/prepress/?token=" + encodeURIComponent(token));
    load();
  }

  document.addEventListener("DOMContentLoaded", () => {
    $("login-form").addEventListener("submit", login);
    $("search").addEventListener("input", render);
    $("reload").addEventListener("click", load);
    if (token) load(); else askPassword();
  });
})();
)js";
}

}  // namespace tevaro::files
