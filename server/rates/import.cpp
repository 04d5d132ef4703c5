/*
 * Parses a whole file of rates before touching the store, then writes the result in one
 * transaction; returns 0 on success and 1, with the reason on err, when the file cannot be opened
 * or parsed.
 */
#include "server/rates/import.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include "server/rates/rates.hpp"

namespace tevaro::rates {

int import_command(store::Store& store, const std::string& file, std::ostream& out,
                   std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "не вдалося відкрити " << file << "\n";
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  auto first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  // An empty file leaves first at npos, which must be tested before text[first].
  bool is_json = first != std::string::npos && text[first] == '[';
  auto parsed = is_json ? parse_nbu_json(text) : parse_csv(text);
  if (!parsed) {
    err << file << ": " << parsed.error() << "\n";
    return 1;
  }
  store.write([&](store::Tx& tx) {
    for (const auto& r : *parsed) store_rate(tx, r);
  });
  out << "Збережено курсів: " << parsed->size() << "\n";
  return 0;
}

}  // namespace tevaro::rates
