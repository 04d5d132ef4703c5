#include "server/commands.hpp"

#include <iostream>

#include "server/app.hpp"
#include "server/auth/admin.hpp"
#include "server/rates/import.hpp"

namespace tevaro {

int run_command(const std::vector<std::string>& all, std::istream& in, std::ostream& out,
                std::ostream& err) {
  std::string db = process_environment()("TEVARO_DB").value_or("var/tevaro.db");
  std::vector<std::string> args;
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i] == "--db" && i + 1 < all.size())
      db = all[++i];
    else
      args.push_back(all[i]);
  }
  try {
    auto store = store::Store::open(db, all_migrations());
    if (!store) {
      err << store.error() << "\n";
      return 1;
    }
    if (all[0] == "user") return auth::user_command(**store, args, in, out, err);
    if (all[0] == "rates" && args.size() == 2 && args[0] == "import") {
      return rates::import_command(**store, args[1], out, err);
    }
    err << "очікується: rates import FILE [--db PATH]\n";
    return 2;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace tevaro
