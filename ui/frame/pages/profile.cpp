/*
 * Builds two pages of the working frame: a read-only card of the logged-in user, and a settings
 * page that links to two sections of the directories. The card takes the name and role from the
 * frame's context and falls back to stored preferences, then to fixed texts. The settings page
 * keeps no settings itself: a button stores the wanted section under a preference key and then
 * asks the frame to switch tabs. Both pages hold a reference to the frame's context, so the
 * context must outlive them.
 */
#include "ui/frame/pages/pages.hpp"
#include "ui/widgets/states.hpp"

namespace pages {

namespace {

// Picks the first non-empty of three sources: the given value, the preference under key, the
// fallback. A preference that exists but is empty counts as missing, so given "" and stored ""
// yield the fallback, while given "" and stored "abc" yield "abc".
std::string stored_or(const frame::Context& ctx, const std::string& given, const char* key,
                      const char* fallback) {
  if (!given.empty()) return given;
  auto stored = ctx.ports.prefs.get(key);
  return stored && !stored->empty() ? *stored : fallback;
}

// Has no event handlers, so unlike Settings it needs no handle to itself. The preferences are read
// in view(), so a render picks up what is stored at that moment.
class Profile final : public ui::Component {
 public:
  explicit Profile(frame::Context& ctx) : m_ctx(ctx) {}
  ui::Node view() const override {
    std::string name = stored_or(m_ctx, m_ctx.user_name, "tevaro_user_name", "Користувач");
    std::string role = stored_or(m_ctx, m_ctx.role, "tevaro_user_role", "Роль не вказана");
    // The company is looked up in the preferences alone; the check at the input below applies the
    // same rule as stored_or(), where an empty value counts as missing.
    auto company = m_ctx.ports.prefs.get("tevaro_client_name");
    return ui::el("div")
        .cls("flex flex-col gap-6 p-6 max-w-3xl")
        .child(ui::el("h1")
                   .cls("text-2xl font-bold text-slate-900 dark:text-white")
                   .text("Особистий кабінет"))
        .child(
            ui::el("div")
                .cls("p-6 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
                     "dark:bg-slate-900 flex flex-col gap-6")
                .child(ui::el("div")
                           .cls("flex items-center gap-4")
                           .child(ui::el("div")
                                      .cls("w-16 h-16 rounded-full bg-indigo-100 text-indigo-600 "
                                           "dark:bg-indigo-900/40 dark:text-indigo-300 flex "
                                           "items-center justify-center")
                                      .child(widgets::icon("user", "w-8 h-8")))
                           .child(ui::el("div")
                                      .child(ui::el("div")
                                                 .attr("data-part", "user-name")
                                                 .cls("text-xl font-bold")
                                                 .text(name))
                                      .child(ui::el("div")
                                                 .attr("data-part", "user-role")
                                                 .cls("text-sm text-slate-500 dark:text-slate-400")
                                                 .text("Роль у системі: " + role))))
                .child(
                    ui::el("div")
                        .child(ui::el("label")
                                   .attr("for", "profile-company")
                                   .cls("block text-sm font-semibold mb-1")
                                   .text("Компанія"))
                        .child(ui::el("input")
                                   .id("profile-company")
                                   .attr("type", "text")
                                   .attr("readonly", "")
                                   .cls("w-full px-3 py-2 rounded-lg border border-slate-300 "
                                        "dark:border-slate-600 bg-slate-50 dark:bg-slate-800")
                                   .value(company && !company->empty() ? *company : "Meridor"))));
  }

 private:
  frame::Context& m_ctx;
};

class Settings final : public ui::Component {
 public:
  explicit Settings(frame::Context& ctx) : m_ctx(ctx) {}
  ui::Node view() const override {
    // Builds one card. The click handler keeps the target pointer, not a copy of the text, and
    // runs after view() has returned, so target must point to storage that lives on, as the string
    // literals passed below do.
    auto shortcut = [this](const char* title, const char* text, const char* button,
                           const char* target) {
      return ui::el("div")
          .cls(
              "p-6 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
              "dark:bg-slate-900 flex flex-col gap-3")
          .child(ui::el("h2").cls("text-lg font-bold").text(title))
          .child(ui::el("p").cls("text-sm text-slate-500 dark:text-slate-400").text(text))
          .child(ui::el("button")
                     .attr("type", "button")
                     .cls("self-start px-4 py-2 rounded-lg text-sm font-semibold bg-indigo-600 "
                          "text-white hover:bg-indigo-700")
                     .on_click(m_self.bind([target](Settings& s) { s.open(target); }))
                     .text(button));
    };
    return ui::el("div")
        .cls("flex flex-col gap-6 p-6 max-w-4xl")
        .child(ui::el("div")
                   .child(ui::el("h1")
                              .cls("text-2xl font-bold text-slate-900 dark:text-white")
                              .text("Налаштування системи"))
                   .child(ui::el("p")
                              .cls("text-sm text-slate-500 dark:text-slate-400")
                              .text("Керування технічними параметрами верстатів та фінансовими "
                                    "константами розрахунків перенесено до розділу Довідники.")))
        .child(ui::el("div")
                   .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
                   .child(shortcut("Параметри обладнання",
                                   "Налаштування технічних профілів, секцій, швидкостей, приладок "
                                   "та енергоспоживання для друку, пост-обробки та порізки.",
                                   "Перейти до верстатів", "machines"))
                   .child(shortcut("Фінансові константи",
                                   "Керування глобальними економічними константами: актуальним "
                                   "курсом євро, ціною фотополімерних форм за квадратний метр (м²) "
                                   "та тарифом за електроенергію.",
                                   "Перейти до констант", "finance")));
  }

 private:
  // Stores the section before switching, because the directories look for the key while opening.
  // The target is "machines" or "finance", as given to the two cards.
  void open(const char* target) {
    // The directories read (and remove) the key when they open.
    m_ctx.ports.prefs.set("directories_active_tab", target);
    // switch_tab may be unset; the choice is then stored and the page stays open.
    if (m_ctx.switch_tab) m_ctx.switch_tab("directories");
  }
  frame::Context& m_ctx;
  // view() is const while open() is not; handlers bound through this handle receive a mutable
  // Settings&.
  ui::Handle<Settings> m_self = handle(this);
};

}  // namespace

std::unique_ptr<ui::Component> make_profile(frame::Context& ctx) {
  return std::make_unique<Profile>(ctx);
}

std::unique_ptr<ui::Component> make_settings(frame::Context& ctx) {
  return std::make_unique<Settings>(ctx);
}

}  // namespace pages
