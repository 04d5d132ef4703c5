#include "server/store/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace tevaro::store {

Store::~Store() {
  std::lock_guard lock(m_mutex);
  m_connections.clear();
}

namespace {
// The store whose transaction this thread is inside, if any.
thread_local const Store* t_inside = nullptr;
}  // namespace

void Store::refuse_nested() {
  if (t_inside == this) {
    throw Error("вкладена транзакція: читання або запис усередині іншого на тому ж потоці",
                ErrorKind::nested);
  }
}

Store::Inside::Inside(const Store* store) {
  t_inside = store;
}

Store::Inside::~Inside() {
  t_inside = nullptr;
}

Connection& Store::connection() {
  std::lock_guard lock(m_mutex);
  auto& slot = m_connections[std::this_thread::get_id()];
  if (!slot) slot = std::make_unique<Connection>(m_path.string());
  return *slot;
}

Result<std::unique_ptr<Store>> Store::open(const std::filesystem::path& path,
                                           const std::vector<Migration>& migrations) {
  using R = Result<std::unique_ptr<Store>>;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) {
    // The plant's data and password hashes are its owner's alone, whatever
    // the umask: a folder made here is 0700, the files 0600.
    fs::create_directories(path.parent_path(), ec);
    if (!ec) fs::permissions(path.parent_path(), fs::perms::owner_all, ec);
  }
  if (ec) return R::failure("не вдалося створити теку " + path.parent_path().string());
  {
    // Created empty with 0600 before SQLite opens it; its journal files copy that mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return R::failure("не вдалося відкрити базу даних " + path.string());
    ::fchmod(fd, 0600);
    ::close(fd);
    for (const char* suffix : {"-wal", "-shm"}) {
      auto side = path.string() + suffix;
      if (fs::exists(side, ec)) ::chmod(side.c_str(), 0600);
    }
  }
  std::unique_ptr<Store> store(new Store(path));
  try {
    Connection& c = store->connection();
    c.exec_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " family TEXT NOT NULL, number INTEGER NOT NULL, applied_at TEXT NOT NULL,"
        " PRIMARY KEY (family, number))");
    bool any_before = false;
    {
      auto s = c.query("SELECT COUNT(*) FROM schema_migrations");
      if (s.step()) any_before = s.integer(0) > 0;
    }
    store->m_created_fresh = !any_before;

    // Families in the order they were registered, each family's steps by number.
    std::map<std::string, std::size_t> family_rank;
    for (const auto& m : migrations) family_rank.emplace(m.family, family_rank.size());
    auto ordered = migrations;
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Migration& a, const Migration& b) {
      auto ra = family_rank[a.family], rb = family_rank[b.family];
      return ra != rb ? ra < rb : a.number < b.number;
    });
    for (const auto& m : ordered) {
      store->write([&](Tx& tx) {
        auto s = tx.query("SELECT 1 FROM schema_migrations WHERE family = ? AND number = ?",
                          m.family, m.number);
        if (s.step()) return;
        tx.exec_script(m.sql);
        tx.run(
            "INSERT INTO schema_migrations (family, number, applied_at) "
            "VALUES (?, ?, CURRENT_TIMESTAMP)",
            m.family, m.number);
      });
    }
  } catch (const Error& e) {
    return R::failure(std::string("база даних ") + path.string() + ": " + e.what());
  }
  return R(std::move(store));
}

}  // namespace tevaro::store
