#pragma once
// The kept calculations: drafts, repeat orders and templates, their lists with
// search, loading one back into the calculator, deleting.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/frame/workspace.hpp"

namespace costing {

enum class StoredKind { Drafts, Repeats, Templates };

// Applies a calculation snapshot (JSON text) to the calculator. Text that is
// not a JSON object, or keys of the wrong type, load nothing: the error is
// returned. A snapshot naming a material, repeat or ink no longer listed loads
// the rest; `missing` names what was not found.
struct SnapshotLoad {
  std::optional<std::string> error;
  std::vector<std::string> missing;
};
SnapshotLoad apply_snapshot(Calculator& calc, std::string_view text,
                            std::optional<std::string> run_type);

class StoredViews {
 public:
  StoredViews(frame::Context& ctx, Calculator& calc, std::function<void()> changed,
              std::function<void()> loaded);
  // Requests the list each time its view is entered.
  void enter(StoredKind kind);
  ui::Node view(StoredKind kind) const;

 private:
  struct List {
    std::vector<Json> rows;
    bool loading = false;
    std::string failure;
    std::string search;
    std::optional<size_t> selected;  // index into rows
  };
  List& list(StoredKind k) { return m_lists[static_cast<int>(k)]; }
  const List& list(StoredKind k) const { return m_lists[static_cast<int>(k)]; }
  void load(StoredKind kind, size_t index);
  void load_text(StoredKind kind, const Json& row, const std::string& text);
  void remove(StoredKind kind, size_t index);
  bool matches(StoredKind kind, const Json& row, const std::string& search) const;

  frame::Context& m_ctx;
  Calculator& m_calc;
  std::function<void()> m_changed, m_loaded;
  List m_lists[3];
  ui::Lifetime m_life;
  ui::Handle<StoredViews> m_self = m_life.handle(this);
};

}  // namespace costing
