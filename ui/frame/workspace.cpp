/*
 * Keeps one map from tab id to workspace factory for the whole program; register_workspace admits
 * only the ids in kTabIds.
 */
#include "ui/frame/workspace.hpp"

#include <map>

namespace frame {

namespace {

std::map<std::string, WorkspaceFactory, std::less<>>& registry() {
  // Created on first use, so registration works however early it is called.
  static std::map<std::string, WorkspaceFactory, std::less<>> factories;
  return factories;
}

}  // namespace

bool is_tab_id(std::string_view tab_id) {
  for (const char* id : kTabIds)
    if (tab_id == id) return true;
  return false;
}

bool register_workspace(std::string_view tab_id, WorkspaceFactory factory) {
  if (!is_tab_id(tab_id) || !factory) return false;
  registry()[std::string(tab_id)] = std::move(factory);
  return true;
}

void unregister_workspace(std::string_view tab_id) {
  auto& factories = registry();
  if (auto it = factories.find(tab_id); it != factories.end()) factories.erase(it);
}

const WorkspaceFactory* find_workspace(std::string_view tab_id) {
  auto& factories = registry();
  auto it = factories.find(tab_id);
  // The pointer stays valid until this id is unregistered; registering it again replaces the
  // factory behind it.
  return it == factories.end() ? nullptr : &it->second;
}

}  // namespace frame
