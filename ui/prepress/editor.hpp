#pragma once
// The prepress editor of one order: mockup, die drawing, the five file
// addresses with uploads, the print stations, the web portal, and saving
// with approval. Closing without saving discards every edit; uploads made
// meanwhile stay on the server, unlinked.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/prepress/prepress_rules.hpp"

namespace prepress {

// One address field of the order.
struct AddressField {
  const char* key;          // sent PascalCase
  const char* upload_name;  // the upload form's fieldName
  const char* label;
};
inline constexpr std::array<AddressField, 5> kAddressFields = {{
    {"FileAddressDie", "Штанц", "1. Адреса файлу штанця:"},
    {"FileAddressLabel", "Етикетка", "2. Адреса файлу етикетки:"},
    {"FileAddressScreen", "Трафарет", "3. Адреса файлу трафарету:"},
    {"FileAddressEmboss", "Конгрев", "4. Адреса файлу конгреву:"},
    {"FileAddressProtocol", "Протокол", "5. Протокол узгодження:"},
}};

class PrepressEditor final : public ui::Component {
 public:
  // `closed(true)` after a successful save and approval, `closed(false)`
  // when the user leaves without saving.
  PrepressEditor(frame::Context& ctx, Json order, std::function<void(bool saved)> closed);
  ~PrepressEditor() override;

  ui::Node view() const override;

 private:
  void load();
  void toggle(int section);
  void choose_mockup();
  void open_full_size(const std::string& text);
  void open_die_drawing();
  void upload(std::size_t field);
  void save_addresses();
  void open_portal();
  void add_station();
  void remove_station();
  void apply_mounting();
  void open_recipe(std::size_t station);
  void close_recipe();
  void close();

  // Saving and approving, one step after another.
  void save();
  void save_stations();
  void save_mockup();
  void save_addresses_step();
  void approve();
  void save_failed(const frame::Result& r, const char* text);

  Json addresses_body() const;
  std::string order_path(const char* tail) const;

  ui::Node mockup_view() const;
  ui::Node die_view() const;
  ui::Node addresses_view() const;
  ui::Node stations_view() const;
  ui::Node station_row(std::size_t i) const;
  ui::Node section(int index, const char* title, ui::Node body) const;

  frame::Context& m_ctx;
  Json m_order;
  std::int64_t m_id;
  std::function<void(bool)> m_closed;

  std::string m_mockup;  // the mockup text, loaded or newly chosen
  bool m_mockup_loading = true;
  Json m_aniloxes = Json::array();
  std::vector<std::string> m_suggestions;
  std::array<bool, 3> m_open{};
  std::array<std::string, 5> m_addresses;
  std::optional<std::size_t> m_uploading;
  bool m_saving_addresses = false;
  bool m_portal_waiting = false;
  bool m_saving = false;
  std::vector<Station> m_stations;
  std::string m_mount_all;
  std::string m_die;
  std::unique_ptr<ui::Component> m_recipe;
  std::size_t m_recipe_station = 0;

  ui::Handle<PrepressEditor> m_self = handle(this);
  ui::Lifetime m_life;
};

// The portal secret typed this page load (kept in memory only).
void forget_portal_secret();

}  // namespace prepress
