/*
 * Keeps JSON records as text in a table of their own, with the id in a separate column. The
 * constructor checks the table name and builds the SQL that the other methods run. Writing
 * normalises the keys and drops the id from the text; reading puts the column's id back in. No
 * method begins a transaction, so the caller's connection decides what is committed together.
 */
#include "server/store/documents.hpp"

#include <stdexcept>

#include "common/keys.hpp"

namespace tevaro::store {

// A table name cannot be a bound parameter and is joined into the SQL, so only lower-case letters,
// digits and underscores pass: orders_2 does, Orders does not.
void require_identifier(const std::string& name) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9'));
  if (!ok) throw std::invalid_argument("not a table name: " + name);
}

namespace {

nlohmann::json prepare(const nlohmann::json& record) {
  nlohmann::json doc = common::normalise_keys(record);
  if (!doc.is_object()) doc = nlohmann::json::object();
  // The id column is the one source of the id; a copy in the text could come to disagree with it.
  doc.erase("id");
  return doc;
}

nlohmann::json with_id(const std::string& text, std::int64_t id) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  // A damaged text yields an object with just its id, so one bad row does not fail a whole list.
  if (doc.is_discarded() || !doc.is_object()) doc = nlohmann::json::object();
  doc["id"] = id;
  return doc;
}

}  // namespace

DocumentCollection::DocumentCollection(std::string table) : m_table(std::move(table)) {
  require_identifier(m_table);
  m_list_sql = "SELECT id, doc FROM " + m_table + " ORDER BY id";
  m_list_newest_sql = "SELECT id, doc FROM " + m_table + " ORDER BY id DESC";
  m_get_sql = "SELECT id, doc FROM " + m_table + " WHERE id = ?";
  m_insert_sql =
      "INSERT INTO " + m_table + " (doc, updated_at) VALUES (?, CURRENT_TIMESTAMP) RETURNING id";
  m_update_sql = "UPDATE " + m_table + " SET doc = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";
  m_delete_sql = "DELETE FROM " + m_table + " WHERE id = ?";
}

std::string DocumentCollection::create_table_sql(const std::string& table) {
  require_identifier(table);
  return "CREATE TABLE " + table +
         " (id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL)";
}

std::vector<nlohmann::json> DocumentCollection::list(Connection& db) const {
  std::vector<nlohmann::json> out;
  auto s = db.query(m_list_sql);
  while (s.step()) out.push_back(with_id(s.text(1), s.integer(0)));
  return out;
}

std::string DocumentCollection::list_text(Connection& db, const ListMembers& members,
                                          bool newest_first) const {
  std::string out = "[";
  DocumentText doc;
  std::vector<Member> extra;
  auto s = db.query(newest_first ? m_list_newest_sql : m_list_sql);
  while (s.step()) {
    // The opening bracket is one character, so a longer text already holds an element and needs a
    // comma. An empty table gives [].
    if (out.size() > 1) out.push_back(',');
    // The text is a temporary that lives until this call ends; the views doc keeps are dead
    // afterwards, until the next load replaces them.
    splice_record(out, s.integer(0), s.text(1), members, doc, extra);
  }
  out.push_back(']');
  return out;
}

std::optional<nlohmann::json> DocumentCollection::get(Connection& db, std::int64_t id) const {
  auto s = db.query(m_get_sql, id);
  if (!s.step()) return std::nullopt;
  return with_id(s.text(1), s.integer(0));
}

nlohmann::json DocumentCollection::create(Connection& db, const nlohmann::json& record) const {
  auto doc = prepare(record);
  // The dump is compact, and the replace handler substitutes invalid UTF-8 instead of throwing.
  auto s =
      db.query(m_insert_sql, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!s.step()) throw Error("INSERT INTO " + m_table + " answered no id", ErrorKind::other);
  auto id = s.integer(0);
  doc["id"] = id;
  return doc;
}

bool DocumentCollection::replace(Connection& db, std::int64_t id,
                                 const nlohmann::json& record) const {
  // The new text takes the place of the whole old one, with no merging; false means no row has
  // this id.
  return db.run(m_update_sql,
                prepare(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                id) > 0;
}

bool DocumentCollection::remove(Connection& db, std::int64_t id) const {
  return db.run(m_delete_sql, id) > 0;
}

}  // namespace tevaro::store
