#pragma once
// The shop floor's reading of a job: the countdown badge, the figures taken
// from the order card, the materials a printer loads and the unwinding tile.
// Pure: no requests, no timers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/orders/record.hpp"

namespace production {

// Epoch milliseconds of a server time text ("2026-12-21T09:30:00+02:00",
// "…Z"); a text without an offset is read in the local zone, whose offset
// from UTC is given. nullopt for an empty or unreadable text.
std::optional<std::int64_t> instant_ms(std::string_view iso, std::int64_t local_offset_ms);

// "⏳ Залишилось: HH:MM:SS" before the estimate runs out, "🔴 Прострочено на:
// HH:MM:SS" after; hours are not limited to 24. nullopt without an estimate.
std::optional<std::string> countdown_text(std::int64_t start_ms, std::int64_t estimate_minutes,
                                          std::int64_t now_ms);

// The job tile's estimate: "⏱️ 1г 5хв", "⏱️ 45хв"; "" for 0.
std::string tile_estimate_text(std::int64_t minutes);

// The work order's figures read from the order card; "" when absent (the
// view shows each one's absent form).
struct CardFigures {
  std::string repeat;          // Друкарський рапорт: Z <n>
  std::string die_number;      // Номер штанця:
  std::string new_plates;      // Всього нових форм: <n> шт
  std::string net_metres;      // на тираж:
  std::string setup_metres;    // Приладка друку:
  std::string splices;         // Склейки рулонів:
  std::string total_metres;    // Загальний метраж:
  std::string print_winding;   // ДРУКУВАТИ З НАМОТКОЮ:
  std::string client_winding;  // Клієнт отримає:
};
CardFigures card_figures(std::string_view card_text);

// The unwinding tile a number highlights: 1..4, else none.
enum class Tile { plain, print, client };
Tile unwinding_tile(int number, const CardFigures& figures);

// The materials a printer loads (inks, varnishes, glues and primers left
// out by name).
std::vector<orders::MaterialEntry> printing_materials(const ui::Json& job);
// The part after the first "/" of a material name, trimmed; "" when none.
std::string material_format(std::string_view name);

// The mockup text of an order ("PDF:<base64>" or the Base64 of a PNG) as a
// document to open: a PDF when marked or when its Base64 starts a PDF.
struct MockupDocument {
  bool pdf = false;
  std::string base64;
};
MockupDocument mockup_document(std::string_view text);

}  // namespace production
