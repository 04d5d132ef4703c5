#pragma once
// Substitutes from wider rolls: free running metres of materials of the same
// base (the name before " / ") and a larger width, offered for a request of
// a web material and booked in its place.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/procurement/requests.hpp"
#include "server/stock/ledger.hpp"
#include "server/store/store.hpp"

namespace tevaro::procurement {

struct Candidate {
  std::int64_t material_id = 0;
  std::string name;
  std::string unit;
  double width_mm = 0;
  double available_m = 0;  // free running metres, rounded down to the centimetre
  double per_metre = 0;    // quantity of the material's unit in one running metre
  double cost = 0;         // of the needed metres
};

struct Offer {
  double width_mm = 0;
  double meters = 0;  // running metres the request stands for
  double cost = 0;    // of the requested quantity of the original
  // Same base and wider, free or not (a booking names the one that ran out).
  std::vector<Candidate> compatible;
  json order;  // the order document, for the booking
};

// The offer for an open request of a web material; throws stock::Refusal.
Offer offer_for(store::Connection& db, const Request& request);
// GET /api/Procurement/substitutes/<id>: the candidates with free metres.
json offer_answer(const Offer& offer);

struct Allocation {
  std::int64_t material_id = 0;
  double meters = 0;
};
// Books the allocations for an open request inside `tx`: each is checked
// against the candidate's free metres now, the substitutes are reserved,
// the original's reservation gives up the part they cover, the order's
// materials list names the substitute, and the request is marked
// "Виконано (Заміна)". Throws stock::Refusal (nothing is kept then).
json book_substitutes(store::Tx& tx, const Request& request,
                      const std::vector<Allocation>& allocations, const std::string& when);

}  // namespace tevaro::procurement
