/*
 * Reads a new warehouse code as one line from the input stream and stores it in a write
 * transaction, returning 0 on success, 1 when the code is refused and 2 on wrong arguments.
 */
#include "server/wms/commands.hpp"

#include <istream>
#include <ostream>

#include "server/http/json_body.hpp"
#include "server/wms/access.hpp"

namespace tevaro::wms {

int code_command(store::Store& store, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[1] != "set") {
    err << "очікується: wms-code set [--db PATH] (код — п'ять цифр — зі стандартного входу)\n";
    return 2;
  }
  std::string line;
  // On empty input the line stays empty and set_access_code refuses it.
  std::getline(in, line);
  std::string code = http::trim(line);
  auto done = store.write([&](store::Tx& tx) { return set_access_code(tx, code); });
  if (!done) {
    err << done.error() << "\n";
    return 1;
  }
  out << "Код доступу складу змінено\n";
  return 0;
}

}  // namespace tevaro::wms
