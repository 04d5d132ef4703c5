/*
 * Assembles the server from its families and runs it. App::create opens the store with all their
 * migrations, seeds demo data and then lets each family install its routes and hooks; a failure at
 * any of these steps comes back as an error text. start puts the HTTP server on top of the filled
 * router, and stop, which the destructor also calls, takes things down in reverse.
 */
#include "server/app.hpp"

#include <iostream>

namespace tevaro {

namespace {

// The server's own bookkeeping: whether this database is a demo one and
// which families have been seeded.
Family app_family() {
  Family f;
  f.name = "app";
  f.migrations = {{1, "CREATE TABLE app_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"}};
  return f;
}

// The row's presence is the flag; its value is not looked at.
bool meta_flag(store::Connection& db, const std::string& key) {
  auto s = db.query("SELECT value FROM app_meta WHERE key = ?", key);
  return s.step();
}

}  // namespace

std::vector<store::Migration> migrations_of(const std::vector<Family>& families) {
  std::vector<store::Migration> out;
  for (const auto& f : families) {
    for (const auto& step : f.migrations) out.push_back({f.name, step.number, step.sql});
  }
  return out;
}

std::vector<store::Migration> all_migrations() {
  auto families = all_families();
  // Has to match what create does with its list, so that admin commands and the running server
  // apply the same migrations.
  families.insert(families.begin(), app_family());
  return migrations_of(families);
}

Result<std::unique_ptr<App>> App::create(Settings settings, std::vector<Family> families, Say say) {
  using R = Result<std::unique_ptr<App>>;
  std::unique_ptr<App> app(new App());
  app->m_settings = std::move(settings);
  app->m_say =
      say ? std::move(say) : [](const std::string& line) { std::cout << line << std::endl; };
  families.insert(families.begin(), app_family());

  auto store = store::Store::open(app->m_settings.db, migrations_of(families));
  if (!store) return R::failure(store.error());
  app->m_store = std::move(*store);

  try {
    app->seed(families);
  } catch (const std::exception& e) {
    return R::failure(std::string("демо-дані не записано: ") + e.what());
  }

  // The App sits on the heap from the start and just its pointer is moved out at the end, so the
  // addresses of its members stay valid for handlers that keep them.
  Context context{app->m_router,  *app->m_store, app->m_settings,   app->m_clock,
                  app->m_on_stop, app->m_say,    app->m_order_hooks};
  try {
    for (auto& f : families) {
      if (f.install) f.install(context);
    }
  } catch (const std::exception& e) {
    return R::failure(std::string("сервер не запущено: ") + e.what());
  }
  return R(std::move(app));
}

void App::seed(const std::vector<Family>& families) {
  auto& store = *m_store;
  // The demo mark is set only while the database is new, so starting with --demo on a working
  // database cannot turn it into a demo one.
  if (store.created_fresh() && m_settings.demo) {
    store.write(
        [](store::Tx& tx) { tx.run("INSERT INTO app_meta (key, value) VALUES ('demo', '1')"); });
  }
  bool demo_db = store.read([](store::Connection& db) { return meta_flag(db, "demo"); });
  if (!m_settings.demo) return;
  if (!demo_db) {
    m_say("--demo: база даних уже містить робочі дані, демо-дані не додано");
    return;
  }
  // Seeding per family lets a family added later fill an existing demo database.
  for (const auto& f : families) {
    if (!f.seed) continue;
    std::vector<std::function<void()>> after_commit;
    std::string marker = "seeded:" + f.name;
    // The check, the seeded rows and the marker share one transaction. If a seed throws, its
    // marker is not written and the next demo start tries that family again.
    store.write([&](store::Tx& tx) {
      if (meta_flag(tx, marker)) return;
      SeedContext context{tx,           m_settings, Date::today_local(), m_settings.data_folder(),
                          after_commit, m_say};
      f.seed(context);
      tx.run("INSERT INTO app_meta (key, value) VALUES (?, '1')", marker);
    });
    // Reached only once the write has returned, so nothing is announced for a seed that failed.
    // The marker is stored by then, so a step that throws is not repeated at the next start.
    for (auto& step : after_commit) step();
  }
}

App::~App() {
  stop();
}

Result<std::uint16_t> App::start() {
  http::ServerOptions options;
  options.host = m_settings.host;
  options.port = m_settings.port;
  options.limits = m_settings.limits;
  options.io_threads = m_settings.io_threads;
  options.workers = m_settings.workers;
  options.queue_capacity = m_settings.queue_capacity;
  options.slow_workers = m_settings.slow_workers;
  options.web_root = m_settings.web;
  if (m_settings.tls()) options.tls = http::TlsFiles{m_settings.tls_cert, m_settings.tls_key};
  if (m_settings.log_requests) options.log = m_say;
  // A bad proxy address ends the start before any server object exists.
  if (!options.trusted_proxies.set(m_settings.trusted_proxies))
    return Result<std::uint16_t>::failure("некоректна адреса довіреного проксі");
  m_server = std::make_unique<http::Server>(std::move(options), m_router);
  return m_server->start();
}

void App::stop() {
  // Makes a second call harmless, such as the destructor's after an explicit stop.
  if (m_stopped) return;
  m_stopped = true;
  if (m_server) m_server->stop();
  // The callbacks run after the HTTP server has been stopped, last registered first, so a family
  // shuts down before those installed ahead of it.
  for (auto it = m_on_stop.rbegin(); it != m_on_stop.rend(); ++it) (*it)();
  m_on_stop.clear();
}

}  // namespace tevaro
