#include "server/reference/family.hpp"

#include "server/reference/seed.hpp"
#include "server/store/changes.hpp"

namespace tevaro::reference {

namespace {

// Every collection is a document table; the columns after `updated_at` are
// extracted from the document where the server queries them. Employees come
// first: clients point at them.
constexpr const char* kSchema = R"sql(
CREATE TABLE employees (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE clients (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL,
  manager_id INTEGER REFERENCES employees (id));
CREATE INDEX clients_manager ON clients (manager_id);
CREATE TABLE materials (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE aniloxes (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE raports (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE machine_profiles (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE working_dies (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '');
CREATE TABLE calculated_dies (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
)sql";

// Clients are found by name for every new order (its number carries the
// client's code): the name's comparison form is kept beside the document and
// indexed. NULL marks a row not keyed yet; install() keys those.
constexpr const char* kClientNameKey = R"sql(
ALTER TABLE clients ADD COLUMN name_key TEXT;
CREATE INDEX clients_name_key ON clients (name_key);
)sql";

// Constant data written into constant SQL: quotes are doubled for the literal.
std::string first_profile_sql() {
  std::string doc = first_machine_profile().dump();
  std::string quoted;
  for (char c : doc) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return "INSERT INTO machine_profiles (id, doc, updated_at) VALUES (" +
         std::to_string(kFinanceProfileId) + ", '" + quoted + "', CURRENT_TIMESTAMP)";
}

const std::vector<const Collection*>& served() {
  static const std::vector<const Collection*> all = {
      &clients(),   &materials(),        &aniloxes(),     &raports(),
      &employees(), &machine_profiles(), &working_dies(), &calculated_dies(),
  };
  return all;
}

}  // namespace

Family family() {
  Family f;
  f.name = "reference";
  f.migrations = {{1, kSchema}, {2, first_profile_sql()}, {3, kClientNameKey}};
  f.install = [](Context& ctx) {
    store::Store& store = ctx.store;
    for (const Collection* c : served()) store::count_changes(store, c->kept_list().sources);
    key_client_names(store);
    for (const Collection* c : served()) {
      std::string one = c->path + "/{id}";
      http::RouteOptions body;
      body.body_limit = c->body_limit;
      ctx.router.add("GET", c->path,
                     [&store, c](http::Request& r) { return list_records(store, *c, r); });
      ctx.router.add("GET", one,
                     [&store, c](http::Request& r) { return read_record(store, *c, r); });
      ctx.router.add(
          "POST", c->path, [&store, c](http::Request& r) { return create_record(store, *c, r); },
          body);
      ctx.router.add(
          "PUT", one, [&store, c](http::Request& r) { return replace_record(store, *c, r); }, body);
      ctx.router.add("DELETE", one,
                     [&store, c](http::Request& r) { return delete_record(store, *c, r); });
    }
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::reference
