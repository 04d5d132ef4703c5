// The plant-wide financial constants, kept in machine profile 1.
#include "ui/core/format.hpp"
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

namespace {

// Shows and saves the financial constants held in a single machine profile. A loaded profile
// enters through take_answer(), take() turns it into form values in the units shown on screen, and
// panel() draws them. Submitting runs save(), which reads the profile again, lays the form's
// values over that fresh copy and puts it back. m_saving spans both requests, and each way out of
// them resets it and redraws.
constexpr const char* kProfileOne = "/api/MachineProfiles/1";
constexpr const char* kManualLabel =
    "Використовувати заданий курс вручну (інакше — актуальний курс НБУ)";
constexpr const char* kConstantsSaved = "Фінансові константи успішно збережено";
constexpr const char* kProfileUnreadable = "Не вдалося отримати поточний профіль верстата";

// Writes a key in the record's spelling, dropping the other one so the
// server never sees two values for one key.
void put_key(Json& rec, const std::string& key, Json value) {
  // The other spelling differs in the first letter alone: writing "euroRate" removes "EuroRate".
  std::string upper = key;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold.
  upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
  rec.erase(upper);
  rec[key] = std::move(value);
}

class FinanceTab final : public RecordsTab {
 public:
  using RecordsTab::RecordsTab;
  const char* id() const override { return "finance"; }

 protected:
  // Names one record instead of a list, so the answer expected is an object; take_answer() turns
  // down anything else.
  std::string collection() const override { return kProfileOne; }
  bool has_list() const override { return false; }
  bool can_add() const override { return false; }
  // There are no rows to tabulate: has_list() is false and panel() draws the whole tab.
  ui::Node table(const std::vector<const Json*>&) const override { return ui::none(); }

  // An answer that is not an object fails the loader and leaves the form values as they were.
  // Otherwise the form is filled first, and then the complete profile is passed on through
  // constants_changed().
  void take_answer(const Json& profile) override {
    if (!profile.is_object()) return m_loader.fail(frame::kMalformedAnswer);
    take(profile);
    m_ctx.constants_changed(profile);
  }

  ui::Node panel() const override {
    const Plant& plant = m_ctx.plant;
    // Not null even before a profile has arrived: m_values starts as an empty model and take()
    // swaps in a new one.
    const widgets::FormModel& f = *m_values;
    // A missing flag counts as off. With it off, the euro input built below is disabled and shows
    // the plant's rate, while the stored euroRate stays untouched in the form record, so a save
    // still sends the stored number and not the one on screen.
    bool manual = ui::jbool(f.record, "useManualEuroRate", false);
    const std::string euro_id = widgets::field_id("euroRate");
    // Without the manual rate the field shows the current NBU rate, read only.
    ui::Node euro =
        manual ? widgets::number_field(f, "Курс євро (₴)", "euroRate", rule_of("euroRate"),
                                       widgets::FieldOptions().require().hint("Наприклад: 43,50"))
               : widgets::field(
                     "Курс євро (₴)", euro_id,
                     ui::el("input")
                         .id(euro_id)
                         .attr("type", "text")
                         .cls(widgets::kInputClasses)
                         .disabled(true)
                         .value(ui::js_number_text(plant.rates.eur.value_or(kEurFallback))));
    // The button is of type submit, so pressing it reaches save() through this form's submit
    // handler.
    return ui::el("form")
        .cls("max-w-2xl p-6 space-y-5")
        .on_submit(m_self.bind([](FinanceTab& t) { t.save(); }))
        .child(ui::el("h2").cls("text-xl font-bold").text("Глобальні фінансові константи"))
        .child(ui::el("div")
                   .cls("flex items-center gap-3")
                   .child(ui::el("input")
                              .id("dir-finance-manual")
                              .attr("type", "checkbox")
                              .cls("w-4 h-4 accent-blue-600")
                              .checked(manual)
                              .on_change(
                                  f.handle().bind([](widgets::FormModel& m, const ui::Event& e) {
                                    m.set("useManualEuroRate", e.checked);
                                    // The flag decides which of the two euro inputs panel()
                                    // builds, so the tab has to be drawn again.
                                    ui::request_render();
                                  })))
                   .child(ui::el("label")
                              .attr("for", "dir-finance-manual")
                              .cls("text-sm text-slate-700 dark:text-slate-200")
                              .text(kManualLabel)))
        .child(plant.rates.eur
                   ? widgets::badge(
                         "Актуальний курс НБУ: " + ui::fmt_fixed(*plant.rates.eur, 2) + " ₴",
                         "font-semibold bg-emerald-100 text-emerald-700 "
                         "dark:bg-emerald-900/40 dark:text-emerald-300")
                   : ui::none())
        .child(std::move(euro))
        .child(widgets::number_field(f, "Ціна 1 м² кліше (€)", "clichePriceM2",
                                     rule_of("clichePriceM2"),
                                     widgets::FieldOptions().require().hint("Наприклад: 250,00")))
        .child(widgets::number_field(f, "Ціна електрики за кВт/год (грн)", "electricityPriceKwh",
                                     rule_of("electricityPriceKwh"),
                                     widgets::FieldOptions().require().hint("Наприклад: 7,20")))
        .child(ui::el("div").child(widgets::dialog_error(f.save_error())))
        .child(ui::el("button")
                   .attr("type", "submit")
                   .disabled(m_saving)
                   .cls("px-6 py-2.5 rounded-xl bg-blue-600 hover:bg-blue-700 text-white "
                        "font-semibold shadow disabled:opacity-60")
                   .text(m_saving ? "Збереження..." : "Зберегти константи"));
  }

 private:
  // Builds a fresh model holding just the four constants, with a default for each missing key.
  // Since the model is replaced, edits not yet saved are lost when another profile is taken.
  void take(const Json& profile) {
    Json v = Json::object();
    v["euroRate"] = ui::jnum(profile, "euroRate", 40);
    // Stored per cm², shown per m²; rounded so 0.15 reads 1500, not 1499.9999...
    v["clichePriceM2"] = ui::round_half_away(ui::jnum(profile, "clichePriceCm2", 0.15) * 10000, 6);
    v["electricityPriceKwh"] = ui::jnum(profile, "electricityPriceKwh", 5);
    v["useManualEuroRate"] = ui::jbool(profile, "useManualEuroRate", false);
    m_values = std::make_unique<widgets::FormModel>(std::move(v), true);
  }

  // Shared failure exit of save(). It resets m_saving before the redraw, so that the button comes
  // back enabled beside the error and the user can try again.
  void stop(std::string message) {
    m_saving = false;
    m_ctx.banner.error(std::move(message));
    invalidate();
  }

  void save() {
    // Ignores a second submit while the read or the write is still under way.
    if (m_saving) return;
    // A field error ends the save before any request is sent; panel() shows the message above the
    // button.
    if (m_values->has_field_errors()) {
      m_values->set_save_error(texts::kSaveError + m_values->first_field_error());
      invalidate();
      return;
    }
    // Removes the outcome of an earlier save, so it does not stand beside the new attempt.
    m_ctx.banner.clear();
    m_saving = true;
    invalidate();
    // Re-read profile 1 so that keys edited elsewhere since are not overwritten.
    m_ctx.server.get(kProfileOne, m_self.bind([](FinanceTab& t, const frame::Result& r) {
      // Without any answer the banner carries the transport's message. An error status or a body
      // that is not an object gets the fixed text instead.
      if (r.network_failed()) return t.stop(texts::kNetworkError + r.message());
      if (!r.ok() || !r.json().is_object())
        return t.stop(std::string(texts::kNetworkError) + kProfileUnreadable);
      const Json& v = t.m_values->record;
      // Starting from the server's copy carries over the keys this tab does not edit, such as
      // maxColors.
      Json body = r.json();
      put_key(body, "euroRate", ui::jnum(v, "euroRate", 40));
      // Reverses the conversion in take(): 250 per m² is stored as 250 / 10000 = 0.025 per cm².
      put_key(body, "clichePriceCm2", ui::jnum(v, "clichePriceM2", 1500) / 10000);
      put_key(body, "electricityPriceKwh", ui::jnum(v, "electricityPriceKwh", 5));
      put_key(body, "useManualEuroRate", ui::jbool(v, "useManualEuroRate", false));
      // The inner callback holds its own copy of body, since it runs after this one has returned
      // and still has to pass on what was saved.
      t.m_ctx.server.put(kProfileOne, body,
                         t.m_self.bind([body](FinanceTab& tab, const frame::Result& put) {
                           // A refusal by the server gets the save-error prefix, any other failure
                           // the network one.
                           if (!put.ok())
                             return tab.stop(frame::failure_text(
                                 put, put.refused() ? texts::kSaveError : texts::kNetworkError));
                           tab.m_saving = false;
                           // Other users of the constants get the new values from the body just
                           // sent, without another read.
                           tab.m_ctx.constants_changed(body);
                           tab.m_ctx.banner.success(kConstantsSaved);
                           tab.invalidate();
                         }));
    }));
  }

  std::unique_ptr<widgets::FormModel> m_values = std::make_unique<widgets::FormModel>();
  // True from the moment save() passes its checks until the write succeeds or stop() runs; it also
  // disables the button and changes its caption.
  bool m_saving = false;
  ui::Handle<FinanceTab> m_self = handle(this);
};

}  // namespace

std::unique_ptr<RecordsTab> make_finance_tab(TabContext& ctx) {
  return std::make_unique<FinanceTab>(ctx);
}

}  // namespace directories
