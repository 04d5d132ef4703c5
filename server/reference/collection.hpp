#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/http/list_cache.hpp"
#include "server/http/message.hpp"
#include "server/reference/fields.hpp"
#include "server/result.hpp"
#include "server/store/documents.hpp"
#include "server/store/store.hpp"

namespace tevaro::reference {

// One reference collection served with the usual shape: list, read one,
// create, replace, delete. Records are kept as the JSON the client sent (keys
// normalised to a lower-case first letter) so keys the server does not know
// survive an edit; the hooks keep the extracted columns and the rules between
// records.
struct Collection {
  std::string path;   // "/api/Clients"
  std::string table;  // "clients": a constant of this code, never outside input
  std::vector<Field> fields;
  // Keys the server fills in its answers and never stores (`managerName`).
  std::vector<std::string> answer_only;
  // Refusal when a record that others refer to (by a foreign key) is deleted.
  std::string in_use_message = "Запис використовується в інших даних і не може бути видалений";
  // Largest accepted body of create and replace; 0 = the server's default.
  std::size_t body_limit = 0;

  // Completes a valid record before it is stored (values the server derives).
  std::function<void(nlohmann::json& record)> fill;
  // Checks against other records inside the write transaction (400 text).
  std::function<std::optional<std::string>(store::Connection&, const nlohmann::json& record)> check;
  // After the document is stored: extracted columns, side data. `sent` is the
  // normalised body as received (before answer_only keys were dropped).
  std::function<void(store::Tx&, std::int64_t id, const nlohmann::json& sent)> after_write;
  // A refusal (status and text) for deleting this record, or nullopt.
  std::function<std::optional<http::Response>(store::Tx&, std::int64_t id)> before_delete;
  // Fills answer-only keys of records about to be answered (lists: `full` is
  // false, read one: true).
  std::function<void(store::Connection&, std::vector<nlohmann::json>& records, bool full)> decorate;
  // Lists only: what `decorate` adds, as members spliced into each stored
  // text, so a list is made without parsing its records. Without it a
  // decorated list parses, decorates and writes every record.
  std::function<store::DocumentCollection::ListMembers(store::Connection&)> list_members;
  // Tables other than `table` that the list answer is made from (what
  // decorate reads): a write to any of them makes the kept list stale.
  std::vector<std::string> list_sources;

  http::KeptList kept_list() const;

  store::DocumentCollection documents() const { return store::DocumentCollection(table); }
};

// What a record would be stored as: keys normalised, `id` and the
// answer-only keys removed. Missing optional keys stay missing.
nlohmann::json stored_form(const Collection& c, const nlohmann::json& body);

// Stores a new record (validated the same way as a request) and answers it
// with its `id`; for seeds and other families. The text is the refusal.
Result<nlohmann::json> create_record(store::Tx& tx, const Collection& c,
                                     const nlohmann::json& body);

// The list answer's bytes (a JSON array), as the list handler sends them.
std::string list_text(store::Connection& db, const Collection& c);

// The handlers of one collection.
http::Response list_records(store::Store& store, const Collection& c, http::Request& request);
http::Response read_record(store::Store& store, const Collection& c, http::Request& request);
http::Response create_record(store::Store& store, const Collection& c, http::Request& request);
http::Response replace_record(store::Store& store, const Collection& c, http::Request& request);
http::Response delete_record(store::Store& store, const Collection& c, http::Request& request);

inline constexpr const char* kNotFound = "Запис не знайдено";

}  // namespace tevaro::reference
