#pragma once
// The dialogs that finish a print job (scanning the rolls it used) and a
// slitting job (its metres and the remnant rolls going back to stock).
//
//   completion::register_dialogs();  // before the shop floor opens

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/completion/rules.hpp"
#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/production/line.hpp"

namespace completion {

using Done = std::function<void(std::vector<production::LeftoverLabel>)>;
using Closed = std::function<void()>;

// Fills the shop floor's completion seam for print and slitting.
void register_dialogs();

// The remote scanner's poll while the print dialog is open.
inline constexpr int kRemoteScanPollMs = 1200;

class PrintCompletion final : public ui::Component {
 public:
  PrintCompletion(frame::Context& ctx, Json job, Done done, Closed closed);
  ~PrintCompletion() override;
  ui::Node view() const override;

 private:
  void scan(std::string code);
  void remove(std::size_t row);
  void set_consumed(std::size_t row, const std::string& text);
  void rows_changed();
  void poll();
  void confirm();

  frame::Context& m_ctx;
  Json m_job;
  Done m_done;
  Closed m_closed;
  std::vector<std::string> m_allowed;
  std::vector<ScannedRoll> m_rows;
  std::set<std::string> m_looking_up;  // codes whose roll is being asked for
  std::string m_code;
  std::string m_net_text = "0";
  double m_net = 0;
  std::string m_error;
  bool m_sending = false;
  std::string m_user;
  ui::TimerId m_poll = 0;

  ui::Handle<PrintCompletion> m_self = handle(this);
  ui::Lifetime m_life;
};

class SlitCompletion final : public ui::Component {
 public:
  SlitCompletion(frame::Context& ctx, Json job, Done done, Closed closed);
  ui::Node view() const override;

 private:
  void add_remnant();
  void confirm();
  void finish();
  void failed(std::string text);

  frame::Context& m_ctx;
  Json m_job;
  Done m_done;
  Closed m_closed;
  std::vector<ReturnMaterial> m_choices;
  std::int64_t m_material = 0;
  std::vector<double> m_remnants;
  std::string m_total_text, m_net_text;
  double m_total = 0, m_net = 0;
  std::string m_error;
  bool m_sending = false;
  // The rolls registered by this dialog: a retry after a failed finish
  // finishes again without returning the same remnants twice.
  bool m_registered = false;
  Json m_created = Json::array();
  std::string m_idempotency_key;

  ui::Handle<SlitCompletion> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace completion
