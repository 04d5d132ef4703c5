#pragma once
// The sidebar: company name, the twelve main tabs and the two bottom ones.

#include <functional>
#include <string>
#include <string_view>

#include "ui/core/node.hpp"

namespace frame {

// The sidebar label of a tab id ("" for an unknown id).
std::string_view tab_label(std::string_view tab_id);
// The header title of a tab id; "Tevaro ERP" for an unknown id.
std::string_view tab_title(std::string_view tab_id);

inline constexpr const char* kDefaultClientName = "MERIDOR";

struct SidebarProps {
  std::string active_tab;
  std::string company;  // tevaro_client_name, or the default
  bool collapsed = false;
  std::function<void(const std::string& tab_id)> select;
  std::function<void(bool collapsed)> set_collapsed;
};

ui::Node sidebar_view(const SidebarProps& props);

}  // namespace frame
