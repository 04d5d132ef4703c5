/*
 * Runs the sign-in and draws it, in one step or two. view() shows the form for the current step
 * and routes its submit to submit_credentials() or submit_code(); the inputs write what is typed
 * into the members those methods read. An answer then sets an error, opens the second step with
 * the server's session id, or ends in m_done with the user name and role. m_submitting is set for
 * the length of a request, blocking another submit and disabling the form.
 */
#include "ui/frame/login.hpp"

#include <optional>

#include "ui/core/json.hpp"
#include "ui/core/text.hpp"
#include "ui/frame/config.hpp"
#include "ui/frame/icons.hpp"

namespace frame {

namespace {

std::string trim(const std::string& s) {
  return std::string(ui::trim(s));
}

const char* kConnectionFailed = "Помилка підключення до сервера: ";

// The error text for a login answer that does not log in, or nothing when the
// answer is a 2xx JSON object to read on.
std::optional<std::string> answer_error(const Result& r, const char* refused_fallback) {
  // The order matters: a network failure has no answer to read, and a refusal may carry plain text
  // instead of JSON. A refusal shows the server's own text when there is one, so a 500 with the
  // body "збій" shows "збій" and one with an empty body shows the fallback.
  if (r.network_failed()) return kConnectionFailed + r.message();
  if (!r.ok()) return r.body().empty() ? std::string(refused_fallback) : r.body();
  // A 2xx answer that is not the login object must not pass as a login.
  if (!r.json_valid() || !r.json().is_object()) return std::string(kMalformedAnswer);
  // Only after this result may a caller read r.json() as an object.
  return std::nullopt;
}

}  // namespace

void LoginScreen::submit_credentials() {
  // A form can be submitted again, for instance with Enter, before the redraw has disabled it.
  if (m_submitting) return;
  // Both values are trimmed before the check, so a field holding only spaces counts as empty and
  // no request is sent.
  std::string user = trim(m_user), password = trim(m_password);
  if (user.empty() || password.empty()) {
    m_error = "Будь ласка, введіть логін та пароль.";
    invalidate();
    return;
  }
  // Set before the request goes out, so the guard above holds until the answer comes. The old
  // error is cleared so that it does not stand beside the spinner.
  m_submitting = true;
  m_error.clear();
  invalidate();
  Json body = {
      {"Username", user}, {"Password", password}, {"ClientVersion", config::kClientVersionWeb}};
  // The callback carries the trimmed name that was sent, so m_done gets exactly that and not the
  // raw field text. Binding through m_life ties it to this screen, whose members it uses.
  m_server.post("/api/Login", body, m_life.bind([this, user](const Result& r) {
    // Cleared before any of the early returns below, or a refused login would leave the form
    // disabled. The redraw is requested first and the fields are set afterwards, so it has to take
    // place after this callback returns.
    m_submitting = false;
    invalidate();
    if (auto error = answer_error(r, kLoginRefused)) {
      m_error = *error;
      return;
    }
    const Json& answer = r.json();
    // The second step cannot be verified without a session id, so an answer that asks for it but
    // brings none is treated as malformed and the first form stays.
    if (ui::jbool(answer, "require2FA")) {
      std::string session = ui::jtext(answer, "sessionId");
      if (session.empty()) {
        m_error = kMalformedAnswer;
        return;
      }
      m_session_id = session;
      m_second_step = true;
      m_code.clear();
      return;
    }
    // Reached only when no second step is asked for. Keep this call last: no member is touched
    // after it.
    if (m_done) m_done(user, ui::jtext(answer, "role"));
  }));
}

// Sends the code together with the session id from the first step. Only an empty code is stopped
// here; a shorter one such as "123" is sent and the server decides.
void LoginScreen::submit_code() {
  if (m_submitting) return;
  std::string code = trim(m_code);
  if (code.empty()) {
    m_error = "Будь ласка, введіть код підтвердження.";
    invalidate();
    return;
  }
  m_submitting = true;
  m_error.clear();
  invalidate();
  // The second form has no name field and nothing edits m_user between the steps, so this is the
  // same name the first step sent.
  std::string user = trim(m_user);
  Json body = {{"SessionId", m_session_id}, {"Code", code}};
  m_server.post("/api/Login/verify-2fa", body, m_life.bind([this, user](const Result& r) {
    m_submitting = false;
    invalidate();
    // After an ordinary wrong code the step, the session id and the typed digits all stay, so the
    // user can correct the code and submit again.
    if (auto error = answer_error(r, "Невірний код підтвердження.")) {
      m_error = *error;
      // 429: the server dropped the pending login after too many wrong
      // codes, so no code can succeed any more: back to the first step,
      // with the server's text, the user name kept for the next try.
      if (r.status() == 429) restart_login();
      return;
    }
    if (m_done) m_done(user, ui::jtext(r.json(), "role"));
  }));
}

// Leaves m_user and m_error alone, unlike back_to_login(): the caller has just stored the server's
// text there and it must survive the return to the first form. It does not request a redraw
// either, as the caller already has.
void LoginScreen::restart_login() {
  m_second_step = false;
  m_code.clear();
  m_password.clear();
  m_session_id.clear();
}

// The limit counts the digits kept, not the characters typed: "12 34-567" with a limit of 6 gives
// "123456". The plain comparison also copes with the bytes of UTF-8 letters, which may be negative
// as char and are not valid input for isdigit.
std::string digits_only(const std::string& typed, std::size_t limit) {
  std::string out;
  for (char c : typed)
    if (c >= '0' && c <= '9' && out.size() < limit) out += c;
  return out;
}

// The full reset chosen by the user, with the name and the error wiped too. Its button is disabled
// during a request, so no answer can arrive afterwards and change the cleared state.
void LoginScreen::back_to_login() {
  m_second_step = false;
  m_code.clear();
  m_error.clear();
  m_user.clear();
  m_password.clear();
  m_session_id.clear();
  invalidate();
}

// One builder for both first-step inputs: the member pointer says which string the typed text goes
// into. Typing stores the text as it is, without a redraw, and trimming waits for the submit. The
// autofocus test compares with the id "login-user", so renaming that id in view() would lose the
// focus.
ui::Node LoginScreen::field(const char* id, const char* label, const char* type,
                            const char* placeholder, const std::string& value,
                            std::string LoginScreen::*into) const {
  auto self = m_self;
  return ui::el("div")
      .cls("space-y-2")
      .child(ui::el("label")
                 .attr("for", id)
                 .cls("block text-xs font-semibold uppercase tracking-wider text-slate-400")
                 .text(label))
      .child(
          ui::el("input")
              .id(id)
              .attr("type", type)
              .attr("placeholder", placeholder)
              .attr("autocomplete",
                    std::string(type) == "password" ? "current-password" : "username")
              .flag("required", true)
              // The cursor starts in the first field.
              .flag("autofocus", std::string(id) == "login-user")
              .cls("w-full rounded-xl border border-slate-700 bg-slate-900/60 px-4 py-3 text-white "
                   "placeholder-slate-500 outline-none transition focus:border-blue-500 "
                   "focus:ring-2 "
                   "focus:ring-blue-500/30")
              .value(value)
              .disabled(m_submitting)
              .on_input(
                  self.bind([into](LoginScreen& s, const ui::Event& e) { s.*into = e.value; })));
}

namespace {

// There is no click handler: as a submit button it fires the form's on_submit, the same path that
// Enter in a field takes. While busy it is disabled and shows the spinner with the busy label.
ui::Node submit_button(const char* label, const char* busy_label, bool busy) {
  ui::Node button =
      ui::el("button")
          .attr("type", "submit")
          .cls(
              "w-full flex items-center justify-center gap-2 rounded-xl bg-blue-600 px-4 py-3 "
              "font-semibold text-white shadow-lg shadow-blue-600/30 transition hover:bg-blue-500 "
              "disabled:cursor-not-allowed disabled:opacity-60")
          .disabled(busy);
  if (busy)
    return std::move(button)
        .child(icon("spinner", "w-5 h-5 animate-spin"))
        .child(ui::el("span").text(busy_label));
  return std::move(button).child(ui::el("span").text(label));
}

}  // namespace

// The callbacks go through the handle because view() is const, while a submit or an input has to
// change the screen; the handle passes them a modifiable LoginScreen.
ui::Node LoginScreen::view() const {
  auto self = m_self;
  ui::Node form = ui::el("form").cls("space-y-5");
  if (!m_second_step) {
    form.on_submit(self.bind([](LoginScreen& s) { s.submit_credentials(); }))
        .child(field("login-user", "Ім'я користувача", "text", "Ім'я...", m_user,
                     &LoginScreen::m_user))
        .child(field("login-password", "Пароль", "password", "••••••••", m_password,
                     &LoginScreen::m_password))
        .child(submit_button("Увійти", "Авторизація...", m_submitting));
  } else {
    form.on_submit(self.bind([](LoginScreen& s) { s.submit_code(); }))
        .child(
            ui::el("div")
                .cls("space-y-2")
                .child(
                    ui::el("label")
                        .attr("for", "login-code")
                        .cls("block text-xs font-semibold uppercase tracking-wider text-slate-400")
                        .text("Код підтвердження (2FA)"))
                .child(ui::el("input")
                           .id("login-code")
                           .attr("type", "text")
                           .attr("inputmode", "numeric")
                           .attr("autocomplete", "one-time-code")
                           .attr("maxlength", "6")
                           .attr("placeholder", "000000")
                           .flag("required", true)
                           .flag("autofocus", true)
                           .cls("w-full rounded-xl border border-slate-700 bg-slate-900/60 px-4 "
                                "py-3 text-center "
                                "font-mono text-2xl tracking-[0.5em] text-white "
                                "placeholder-slate-600 outline-none "
                                "focus:border-blue-500 focus:ring-2 focus:ring-blue-500/30")
                           .value(m_code)
                           .disabled(m_submitting)
                           .on_input(self.bind([](LoginScreen& s, const ui::Event& e) {
                             // Digits only: a letter or a pasted space never reaches the code.
                             s.m_code = digits_only(e.value, kCodeLength);
                             // Needed here though field() does without it: the stored code can
                             // differ from what the input shows. Typing "12a" stores "12", and the
                             // redraw puts that back into the input.
                             s.invalidate();
                           }))))
        .child(submit_button("Підтвердити вхід", "Перевірка коду...", m_submitting))
        .child(ui::el("button")
                   .attr("type", "button")
                   .cls("w-full rounded-xl px-4 py-2 text-sm font-medium text-slate-400 transition "
                        "hover:text-white disabled:opacity-60")
                   .disabled(m_submitting)
                   .on_click(self.bind([](LoginScreen& s) { s.back_to_login(); }))
                   .text("Назад до логіну"));
  }

  // Both steps share this card; only the icon, the heading and the hint depend on the step. The
  // error box exists only while m_error has text, and its alert role makes screen readers announce
  // it when it appears.
  ui::Node card =
      ui::el("div")
          .cls(
              "w-full max-w-[448px] rounded-3xl border border-white/10 bg-slate-900/70 p-8 "
              "shadow-2xl "
              "backdrop-blur-xl")
          .child(
              ui::el("div")
                  .cls("mb-8 flex flex-col items-center text-center")
                  .child(ui::el("div")
                             .cls("mb-4 flex h-14 w-14 items-center justify-center rounded-2xl "
                                  "bg-blue-600 "
                                  "text-white shadow-lg shadow-blue-600/40")
                             .child(icon(m_second_step ? "shield" : "lock", "w-7 h-7")))
                  .child(ui::el("h1")
                             .cls("text-2xl font-bold text-white")
                             .text(m_second_step ? "Підтвердження 2FA" : "Вхід в систему"))
                  .child(
                      ui::el("p")
                          .cls("mt-2 text-sm text-slate-400")
                          .text(
                              m_second_step
                                  ? "Введіть 6-значний код підтвердження, надісланий у Telegram "
                                    "чат адміна"
                                  : "Введіть свої облікові дані для авторизації в системі Tevaro")))
          .child(m_error.empty()
                     ? ui::none()
                     : ui::el("div")
                           .attr("role", "alert")
                           .cls("mb-5 flex items-start gap-2 rounded-xl border border-red-500/30 "
                                "bg-red-500/10 px-4 py-3 text-sm text-red-300")
                           .child(icon("alert", "w-4 h-4 mt-0.5 shrink-0"))
                           .child(ui::el("span").text(m_error)))
          .child(std::move(form));

  // Always dark, whatever the stored theme: the class scopes dark: styles here.
  return ui::el("div")
      .cls(
          "dark relative flex min-h-screen items-center justify-center overflow-hidden "
          "bg-slate-950 p-4 "
          "text-slate-100")
      .child(ui::el("div")
                 .cls("absolute inset-0 bg-cover bg-center")
                 .style("background-image: url('/tevaro-web/bg.jpg')"))
      .child(ui::el("div").cls("absolute inset-0 bg-slate-950/70"))
      .child(
          ui::el("div")
              .cls("relative z-10 flex w-full flex-col items-center")
              .child(std::move(card))
              .child(ui::el("p")
                         .cls("mt-6 text-[11px] uppercase tracking-[0.2em] text-slate-500")
                         .text("Tevaro ERP · ")
                         .child(ui::el("span").cls("normal-case").text(config::kClientVersion))));
}

}  // namespace frame
