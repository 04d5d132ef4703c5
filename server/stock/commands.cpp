/*
 * Lists or adds suppliers from the command line, writing results to `out` and errors to `err`, and
 * returns 0 on success, 1 when the supplier is refused and 2 when the arguments fit neither form.
 */
#include "server/stock/commands.hpp"

#include <chrono>
#include <ostream>

#include "server/stock/catalog.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::stock {

int supplier_command(store::Store& store, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err) {
  if (args.size() == 2 && args[1] == "list") {
    auto all = store.read([](store::Connection& db) { return suppliers(db); });
    for (const auto& s : all) out << s.id << "\t" << s.name << "\n";
    return 0;
  }
  if (args.size() == 3 && args[1] == "add") {
    // The refusal comes back as a value through the transaction, before anything was inserted.
    auto added = store.write([&](store::Tx& tx) {
      return add_supplier(tx, args[2], iso_utc(std::chrono::system_clock::now()));
    });
    if (!added) {
      err << added.error() << "\n";
      return 1;
    }
    out << "Додано постачальника " << added->id << ": " << added->name << "\n";
    return 0;
  }
  err << "очікується: supplier add NAME | supplier list [--db PATH]\n";
  return 2;
}

}  // namespace tevaro::stock
