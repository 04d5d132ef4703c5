/*
 * Serves a reference collection through one set of handlers, with the differences supplied by the
 * Collection's fields and hooks. Creating or replacing a record checks the declared fields, then
 * the check hook, fills derived values, stores the document and runs after_write, all within one
 * write transaction. Answers gain their answer-only keys from decorate or list_members, and
 * stored_form strips those keys again before a document is stored. A refused body is turned away
 * before its document is written.
 */
#include "server/reference/collection.hpp"

#include "common/keys.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"

namespace tevaro::reference {

namespace {

using nlohmann::json;

std::optional<std::string> validate(store::Connection& db, const Collection& c, const json& doc) {
  // Field checks come first, so the check hook runs on a record whose fields have already passed.
  if (auto refusal = check_fields(doc, c.fields)) return refusal;
  if (c.check) return c.check(db, doc);
  return std::nullopt;
}

json answer_one(store::Connection& db, const Collection& c, json record, bool full) {
  if (!c.decorate) return record;
  std::vector<json> one{std::move(record)};
  c.decorate(db, one, full);
  return std::move(one.front());
}

}  // namespace

json stored_form(const Collection& c, const json& body) {
  json doc = common::normalise_keys(body);
  // A body that is not an object is stored as an empty one, since erasing by key below needs an
  // object.
  if (!doc.is_object()) doc = json::object();
  doc.erase("id");
  for (const auto& key : c.answer_only) doc.erase(key);
  return doc;
}

Result<json> create_record(store::Tx& tx, const Collection& c, const json& body) {
  json sent = common::normalise_keys(body);
  if (auto refusal = validate(tx, c, sent)) return Result<json>::failure(*refusal);
  // fill runs before stored_form so that its values are stored. sent itself keeps the answer-only
  // keys, which after_write may read.
  if (c.fill) c.fill(sent);
  json stored = c.documents().create(tx, stored_form(c, sent));
  auto id = stored["id"].get<std::int64_t>();
  if (c.after_write) c.after_write(tx, id, sent);
  return answer_one(tx, c, std::move(stored), false);
}

http::KeptList Collection::kept_list() const {
  http::KeptList list{path, {table}};
  list.sources.insert(list.sources.end(), list_sources.begin(), list_sources.end());
  return list;
}

std::string list_text(store::Connection& db, const Collection& c) {
  if (!c.decorate) return c.documents().list_text(db);
  // list_members is consulted only when decorate is set, and then replaces it for lists, so the
  // two must add the same keys or a list and a single record will disagree.
  if (c.list_members) return c.documents().list_text(db, c.list_members(db));
  auto records = c.documents().list(db);
  c.decorate(db, records, false);
  json out = json::array();
  for (auto& r : records) out.push_back(std::move(r));
  // Bytes that are not valid UTF-8 become replacement characters; the default handler would throw
  // and lose the whole list.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

http::Response list_records(store::Store& store, const Collection& c, http::Request& request) {
  return store.read([&](store::Connection& db) {
    return http::list_answer(db, request, c.kept_list(),
                             [&](store::Connection& db) { return list_text(db, c); });
  });
}

http::Response read_record(store::Store& store, const Collection& c, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kNotFound);
  return store.read([&](store::Connection& db) {
    auto record = c.documents().get(db, *id);
    if (!record) return http::text(404, kNotFound);
    return http::json(answer_one(db, c, std::move(*record), true));
  });
}

http::Response create_record(store::Store& store, const Collection& c, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return store.write([&](store::Tx& tx) {
    auto created = create_record(tx, c, *body);
    if (!created) return http::text(400, created.error());
    return http::json(*created, 201);
  });
}

http::Response replace_record(store::Store& store, const Collection& c, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kNotFound);
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  // The directories send the record back as loaded, id included; another id
  // means the body belongs to another record, and writing it here would
  // overwrite this one with someone else's data.
  if (const json* sent_id = http::find_key(*body, "id"); !is_blank(sent_id)) {
    auto value = integer_value(*sent_id);
    if (!value || *value != *id) {
      return http::text(400, "Ідентифікатор у тілі запиту не збігається з адресою запису");
    }
  }
  return store.write([&](store::Tx& tx) {
    // Checked in the same transaction as the replace, and before validation, so an unknown id
    // answers 404 even when the record is also invalid.
    if (!c.documents().get(tx, *id)) return http::text(404, kNotFound);
    if (auto refusal = validate(tx, c, *body)) return http::text(400, *refusal);
    if (c.fill) c.fill(*body);
    json stored = stored_form(c, *body);
    c.documents().replace(tx, *id, stored);
    if (c.after_write) c.after_write(tx, *id, *body);
    // stored_form dropped the id, so it is put back for the answer after the document has been
    // written without it.
    stored["id"] = *id;
    return http::json(answer_one(tx, c, std::move(stored), false));
  });
}

http::Response delete_record(store::Store& store, const Collection& c, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kNotFound);
  return store.write([&](store::Tx& tx) {
    if (!c.documents().get(tx, *id)) return http::text(404, kNotFound);
    // The hook may refuse with its own status and text; without a refusal the delete still depends
    // on the foreign keys below.
    if (c.before_delete) {
      if (auto refusal = c.before_delete(tx, *id)) return *refusal;
    }
    try {
      c.documents().remove(tx, *id);
    } catch (const store::Error& e) {
      // Another family's rows point at this record (a foreign key without
      // cascade): refusing keeps them from dangling.
      if (!e.is_constraint()) throw;
      return http::text(409, c.in_use_message);
    }
    return http::no_content();
  });
}

}  // namespace tevaro::reference
