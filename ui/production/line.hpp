#pragma once
// The shop floor (tab "production"): the area chooser, the jobs of the
// chosen area, the selected job's work order with its countdown, and the
// start and finish actions.
//
//   frame::register_workspace("production", &production::make_line_workspace);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/production/line_rules.hpp"
#include "ui/production/scanner.hpp"

namespace production {

using common::Stage;
using ui::Json;

// A completion dialog of print or slitting: shown over the work order for
// `job`; calls `done` with the leftover labels when the stage is finished,
// `closed` when the user leaves it.
struct LeftoverLabel {
  std::string barcode, name, quantity_text, type_text;
};
struct CompletionSeam {
  std::function<std::unique_ptr<ui::Component>(frame::Context& ctx, const Json& job,
                                               std::function<void(std::vector<LeftoverLabel>)> done,
                                               std::function<void()> closed)>
      make;
};
// Registers the dialogs that finish print and slitting.
void set_completion(Stage stage, CompletionSeam seam);

// The QR images of the leftover labels: "<base>/v1/create-qr-code/?…". An
// empty base is the plant server's own origin, so no outside service ever
// sees the plant's barcodes.
inline constexpr const char* kQrServiceBase = "";
std::string qr_image_url(std::string_view base, std::string_view barcode, int size);

std::unique_ptr<ui::Component> make_line_workspace(frame::Context& ctx);

class Line final : public ui::Component {
 public:
  explicit Line(frame::Context& ctx);
  ~Line() override;

  ui::Node view() const override;

 private:
  void choose(std::optional<Stage> area);
  void load();
  void select(std::int64_t id);
  void restart_countdown();
  void start();
  void finish();
  const Json* selected() const;
  // Re-reads what the work order edits from the selected job (unsaved
  // edits are lost), and its mockup when the job is another one.
  void reread_job();
  void load_print_references();
  void load_mockup();
  void open_mockup() const;
  void save_stations();
  void save_envelope();
  void open_ink_recipe(std::size_t row);
  void show_labels(std::vector<LeftoverLabel> labels);

  ui::Node chooser_view() const;
  ui::Node strip_view() const;
  ui::Node order_view(const Json& job) const;
  ui::Node print_sections(const Json& job) const;
  ui::Node mockup_section(const Json& job) const;
  ui::Node stations_section() const;
  ui::Node envelope_field() const;
  ui::Node labels_view() const;

  frame::Context& m_ctx;
  std::optional<Stage> m_area;
  std::vector<Json> m_jobs;
  std::optional<std::int64_t> m_selected;
  bool m_loading = false;
  bool m_busy = false;
  std::string m_countdown;
  ui::TimerId m_timer = 0;
  std::unique_ptr<ui::Component> m_completion;

  // The work order's edits.
  std::vector<orders::PrintStation> m_stations;
  bool m_saving_stations = false;
  std::string m_envelope;
  std::vector<std::pair<std::int64_t, std::string>> m_aniloxes;
  std::vector<std::string> m_ink_names;  // sorted, no duplicates
  std::unique_ptr<ui::Component> m_recipe;

  enum class Mockup { loading, missing, shown };
  Mockup m_mockup = Mockup::missing;
  std::string m_mockup_text;
  std::optional<std::int64_t> m_mockup_of;
  unsigned m_mockup_seq = 0;

  std::vector<LeftoverLabel> m_labels;  // the sheet shows while not empty
  std::unique_ptr<RemoteScanner> m_scanner;

  unsigned m_load_seq = 0;
  ui::Handle<Line> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace production
