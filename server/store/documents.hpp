#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/store/document_text.hpp"
#include "server/store/sqlite.hpp"

namespace tevaro::store {

// A collection of records kept as the JSON the client sent, so keys the
// server does not know survive an edit. Keys are normalised to lowerCamel on
// the way in; `id` is assigned by the server and always answered as an
// integer. The table name is a constant of the family's code, never outside
// input. Columns the server queries can be added by the family's own
// migrations and kept up to date beside the document.
// Refuses a table name that is not lower-case letters, digits and '_' (names
// written into SQL are constants of the code, never outside input).
void require_identifier(const std::string& name);

class DocumentCollection {
 public:
  explicit DocumentCollection(std::string table);

  // The migration SQL that creates the collection's table.
  static std::string create_table_sql(const std::string& table);

  std::vector<nlohmann::json> list(Connection& db) const;
  using ListMembers = RecordMembers;
  // The list as answered, a JSON array: each stored text with its `id` and
  // `members` spliced in, the same bytes as list() with those keys set and
  // written again. Oldest first unless `newest_first`.
  std::string list_text(Connection& db, const ListMembers& members = {},
                        bool newest_first = false) const;
  std::optional<nlohmann::json> get(Connection& db, std::int64_t id) const;
  // Answers the stored record with its new `id`.
  nlohmann::json create(Connection& db, const nlohmann::json& record) const;
  // false when there is no such record.
  bool replace(Connection& db, std::int64_t id, const nlohmann::json& record) const;
  bool remove(Connection& db, std::int64_t id) const;

  const std::string& table() const { return m_table; }

 private:
  std::string m_table;
  std::string m_list_sql, m_list_newest_sql, m_get_sql, m_insert_sql, m_update_sql, m_delete_sql;
};

}  // namespace tevaro::store
