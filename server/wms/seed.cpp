/*
 * Fills the demo warehouse inside the caller's transaction: it stores an access code, creates the
 * named racks, then cuts the latest receipt of each material into rolls and spreads them over
 * those racks. The order matters, because rolls refer to rack ids gathered from the rack inserts
 * and to receipts already in stock history. Announcing the code is left to a callback queued in
 * after_commit, apart from the database work.
 */
#include "server/wms/seed.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "common/stock_units.hpp"
#include "server/settings.hpp"
#include "server/stock/ledger.hpp"
#include "server/wms/access.hpp"
#include "server/wms/rolls.hpp"

namespace tevaro::wms {

namespace {

struct Rack {
  const char* name;
  const char* description;
};

const Rack kRacks[] = {
    {"A-1-1", "Самоклейка, нижня полиця"},
    {"A-1-2", "Самоклейка"},
    {"A-2-1", "Самоклейка"},
    {"A-2-2", "Самоклейка, верх"},
    {"B-1-1", "Плівки BOPP"},
    {"B-1-2", "Плівки BOPET"},
    {"B-2-1", "Фольга"},
    {"C-1-1", "Фарби UV"},
    {"C-1-2", "Лаки і праймери"},
    {"D-1-1", "Повернення з виробництва"},
};

// Four random bytes become eight upper-case hex digits: 0A 1B 2C 3D gives RACK-0A1B2C3D, 13
// characters that fit the buffer with their terminator.
std::string rack_barcode() {
  unsigned char raw[4];
  randombytes_buf(raw, sizeof raw);
  char buf[16];
  std::snprintf(buf, sizeof buf, "RACK-%02X%02X%02X%02X", raw[0], raw[1], raw[2], raw[3]);
  return buf;
}

std::string demo_code() {
  // A known code for test plants, else a random one, printed once.
  if (auto fixed = process_environment()("TEVARO_DEMO_WMS_CODE")) return *fixed;
  // Padding keeps leading zeros, so a draw of 42 becomes 00042 and the code has five digits for
  // any draw below 100000.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%05u", randombytes_uniform(100000));
  return buf;
}

}  // namespace

void seed_demo(SeedContext& seed) {
  store::Tx& tx = seed.tx;
  std::string code = demo_code();
  auto set = set_access_code(tx, code);
  // A refused code, such as an unsuitable TEVARO_DEMO_WMS_CODE, stops the seeding here before any
  // rack is written.
  if (!set) throw std::runtime_error(set.error());

  std::vector<std::int64_t> racks;
  for (const auto& r : kRacks) {
    std::string name = r.name;
    auto s = tx.query(
        "INSERT INTO wms_racks (name, name_key, barcode, description, created_at) "
        "VALUES (?, lower(?), ?, ?, ?) RETURNING id",
        name, name, rack_barcode(), std::string(r.description), seed.today.iso() + "T08:00:00Z");
    // The insert hands its id back as a result row, so the step must come before the id is read.
    s.step();
    racks.push_back(s.integer(0));
  }

  // Rolls for the latest receipt of every roll material (square metres or
  // kilograms), as much as its balance still holds, on the locations in turn.
  auto receipts = tx.query(
      "SELECT h.id, h.material_id, h.quantity, h.unit, h.operation_date FROM stock_history h "
      "WHERE h.operation_type = 'IN' AND h.id = (SELECT MAX(id) FROM stock_history x "
      "WHERE x.material_id = h.material_id AND x.operation_type = 'IN') ORDER BY h.material_id");
  struct Lot {
    std::int64_t receipt, material;
    double quantity;
    std::string unit, date;
  };
  std::vector<Lot> lots;
  while (receipts.step()) {
    lots.push_back({receipts.integer(0), receipts.integer(1), receipts.real(2), receipts.text(3),
                    receipts.text(4)});
  }
  std::size_t turn = 0;
  for (const auto& lot : lots) {
    auto unit = common::stock_unit(lot.unit);
    if (unit == common::StockUnit::Other) continue;
    // Later issues may have taken stock from the receipt, so the smaller of receipt and balance is
    // shared out.
    double left = std::min(lot.quantity, stock::figures_of(tx, lot.material).quantity);
    double size = unit == common::StockUnit::SquareMetres ? 1000 : 25;
    // At most four rolls per receipt: 60 kg gives 25, 25 and 10, while 60000 square metres stops
    // after four rolls of 1000. A remainder of 0.5 or less gets no roll.
    for (int i = 0; i < 4 && left > 0.5; ++i) {
      double q = std::min(size, left);
      left -= q;
      // Every fifth roll is waiting for a place, as in a real warehouse.
      bool placed = turn % 5 != 4;
      std::optional<std::int64_t> rack;
      if (placed) rack = racks[turn % racks.size()];
      tx.run(
          "INSERT INTO wms_rolls (barcode, material_id, initial_quantity, current_quantity, "
          "status, rack_id, date_added, invoice_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          new_roll_barcode(), lot.material, q, q, std::string(kInStock), rack, lot.date,
          lot.receipt);
      ++turn;
    }
  }

  auto file = seed.db_folder / "demo-credentials.txt";
  // The lambda copies what it needs because it outlives this call. With umask 077 a newly created
  // file is open to its owner only; the mask belongs to the whole process, so the former one is
  // put back.
  seed.after_commit.push_back([code, file, say = seed.say] {
    std::string line = "demo warehouse access code (X-WMS-Auth): " + code;
    say(line);
    mode_t old = umask(077);
    {
      std::ofstream out(file, std::ios::app);
      out << line << "\n";
    }
    umask(old);
  });
}

}  // namespace tevaro::wms
