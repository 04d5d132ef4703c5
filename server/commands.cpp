#include "server/commands.hpp"

#include <iostream>

#include "server/app.hpp"
#include "server/auth/admin.hpp"
#include "server/rates/import.hpp"
#include "server/stock/commands.hpp"
#include "server/wms/commands.hpp"

namespace tevaro {

namespace {

// The subcommand's words with its name first, as the family commands read them.
std::vector<std::string> args_with(const std::string& name, const std::vector<std::string>& rest) {
  std::vector<std::string> out{name};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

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
    if (all[0] == "supplier")
      return stock::supplier_command(**store, args_with(all[0], args), out, err);
    if (all[0] == "wms-code")
      return wms::code_command(**store, args_with(all[0], args), in, out, err);
    err << "очікується: rates import FILE [--db PATH]\n";
    return 2;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

}  // namespace tevaro
