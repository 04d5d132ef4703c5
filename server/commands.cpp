/*
 * Runs the administration subcommands of the server binary. run_command takes --db out of the
 * words, then chooses by the first one: migrate and backup handle their database locations
 * themselves, while the others share a store opened for them. Results go to `out` and complaints
 * to `err`. The commands written here answer 0 for success, 1 when the work could not be done and
 * 2 when the call does not fit.
 */
#include "server/commands.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "server/app.hpp"
#include "server/auth/admin.hpp"
#include "server/rates/import.hpp"
#include "server/stock/commands.hpp"
#include "server/store/copy.hpp"
#include "server/store/postgres.hpp"
#include "server/store/sqlite.hpp"
#include "server/wms/commands.hpp"

namespace tevaro {

namespace {

// The subcommand's words with its name first, as the family commands read them.
std::vector<std::string> args_with(const std::string& name, const std::vector<std::string>& rest) {
  std::vector<std::string> out{name};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// tevaro-server migrate --from FILE --to LOCATION: a whole SQLite plant into
// an empty database, with the rows of every table counted on both sides.
int migrate_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string from, to;
  // Reads the words in pairs. An unknown option clears both sides, and since exactly four words
  // are accepted below, an unknown or repeated option leaves at least one side empty. For `--from
  // a --to`, the last word has no partner, `to` stays empty and the usage line appears.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--from")
      from = args[i + 1];
    else if (args[i] == "--to")
      to = args[i + 1];
    else
      from = to = "";
  }
  if (from.empty() || to.empty() || args.size() != 4) {
    err << "очікується: migrate --from ФАЙЛ.db --to postgresql://...\n";
    return 2;
  }
  // SQLite by default creates a missing file when opening it, so existence is checked first; a
  // mistyped path must not pass for a plant without rows.
  if (store::is_postgresql_location(from) || !std::filesystem::exists(from)) {
    err << "немає файлу SQLite " << from << "\n";
    return 1;
  }
  // Two different answers: `!empty` means the target could not be examined, `!*empty` that it was
  // and holds data. The question comes before the target is opened with the migrations.
  auto empty = store::is_empty_plant(to);
  if (!empty) {
    err << empty.error() << "\n";
    return 1;
  }
  if (!*empty) {
    err << "база призначення вже містить дані заводу: перенесення лише в порожню базу\n";
    return 1;
  }
  // Source and target are opened with the same list of migrations, so the copy runs between
  // matching schemas.
  auto source = store::Store::open(from, all_migrations());
  if (!source) {
    err << source.error() << "\n";
    return 1;
  }
  auto target = store::Store::open(to, all_migrations());
  if (!target) {
    err << target.error() << "\n";
    return 1;
  }
  auto counts = store::copy_plant(**source, **target);
  if (!counts) {
    err << "перенесення скасовано: " << counts.error() << "\n";
    return 1;
  }
  std::int64_t rows = 0;
  for (const auto& c : *counts) {
    out << c.table << "\t" << c.target << "\n";
    rows += c.target;
  }
  out << "Перенесено таблиць: " << counts->size() << ", рядків: " << rows
      << " — кількості збігаються\n";
  return 0;
}

// tevaro-server backup FILE: a consistent copy of a SQLite plant, also while
// the server writes to it.
int backup_command(const std::string& db, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  if (args.size() != 1) {
    err << "очікується: backup ФАЙЛ [--db ШЛЯХ]\n";
    return 2;
  }
  if (store::is_postgresql_location(db)) {
    err << "база PostgreSQL: резервну копію робить pg_dump, напр. pg_dump -Fc -f tevaro.dump \""
        << store::redact_location(db) << "\"\n";
    return 2;
  }
  const std::string& file = args[0];
  std::error_code ec;
  // This check also protects the error path below, which deletes `file`: it may do so only because
  // nothing stood there before.
  if (std::filesystem::exists(file, ec)) {
    err << "файл " << file << " уже існує: резервна копія не перезаписує файлів\n";
    return 1;
  }
  if (!std::filesystem::exists(db, ec)) {
    err << "немає бази даних " << db << "\n";
    return 1;
  }
  // The copy holds password hashes: the owner's alone, whatever the umask.
  mode_t old = ::umask(077);
  // The umask belongs to the whole process, so both ways out of the copy restore it. With 077 a
  // file requested as 0666 is created as 0600.
  try {
    store::sqlite_backup(db, file);
  } catch (const std::exception& e) {
    ::umask(old);
    // A partial copy left behind would look like a backup, and would make the next try fail on the
    // existence check above.
    std::filesystem::remove(file, ec);
    err << "резервну копію не зроблено: " << e.what() << "\n";
    return 1;
  }
  ::umask(old);
  out << "Резервну копію збережено: " << file << "\n";
  return 0;
}

}  // namespace

int run_command(const std::vector<std::string>& all, std::istream& in, std::ostream& out,
                std::ostream& err) {
  // A --db option wins over TEVARO_DB, which wins over the default; that default is relative to
  // the working directory.
  std::string db = process_environment()("TEVARO_DB").value_or("var/tevaro.db");
  std::vector<std::string> args;
  // Starts at 1 because all[0] is the subcommand, so the caller must pass at least one word.
  // `backup f --db p` leaves just `f` in args; a final --db without a value stays there, and
  // backup then refuses two words.
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i] == "--db" && i + 1 < all.size())
      db = all[++i];
    else
      args.push_back(all[i]);
  }
  try {
    // Both return before the store is opened: migrate names its own two locations, and backup must
    // see whether the file exists before anything opens it.
    if (all[0] == "migrate") return migrate_command(args, out, err);
    if (all[0] == "backup") return backup_command(db, args, out, err);
    auto store = store::Store::open(db, all_migrations());
    if (!store) {
      err << store.error() << "\n";
      return 1;
    }
    if (all[0] == "user") return auth::user_command(**store, args, in, out, err);
    if (all[0] == "rates" && args.size() == 2 && args[0] == "import") {
      return rates::import_command(**store, args[1], out, err);
    }
    if (all[0] == "supplier")
      return stock::supplier_command(**store, args_with(all[0], args), out, err);
    if (all[0] == "wms-code")
      return wms::code_command(**store, args_with(all[0], args), in, out, err);
    // Unknown subcommands end here too, as does `rates` with anything other than `import` and one
    // file.
    err << "очікується: rates import FILE [--db PATH]\n";
    return 2;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace tevaro
