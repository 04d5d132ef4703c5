#pragma once
// Reservations: the material an order holds. A virtual reserve: the material
// stays in the balance, and free stock is the balance less what active
// reservations hold.
#include <cstdint>
#include <map>
#include <string>

#include "server/store/store.hpp"

namespace tevaro::stock {

// What the active reservations of all orders hold of a material.
double reserved_quantity(store::Connection& db, std::int64_t material_id);
// The same by material id.
std::map<std::int64_t, double> reserved_by_material(store::Connection& db);

// Reserves the entries of an order's materials list (`materialsJson` text)
// that name a material (`MaterialId` > 0) with `CalculatedQuantity` > 0, in
// the material's unit, replacing whatever the order held before. A list that
// does not parse reserves nothing.
void reserve_order(store::Tx& tx, std::int64_t order_id, const std::string& materials_json,
                   const std::string& when);
// Ends the order's active reservations (rejected, deleted, done, cancelled).
void release_order(store::Tx& tx, std::int64_t order_id, const std::string& when);
// Marks the order's reservation of a material as used by production.
void consume_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                         const std::string& when);
// The order's active reservations by material.
std::map<std::int64_t, double> order_reservations(store::Connection& db, std::int64_t order_id);

// What `reserve_order` takes from a materials list, by material: the same
// entries, added up. Other families (procurement) read an order's need here
// so that they count exactly what the warehouse holds for it.
std::map<std::int64_t, double> reservable_needs(store::Connection& db,
                                                const std::string& materials_json);
// Free stock of a material: its balance less what active reservations hold
// (below 0 when orders want more than there is).
double free_quantity(store::Connection& db, std::int64_t material_id);
// Adds `quantity` of a material to the order's active reservation (a
// substitute booked for it).
void add_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                     double quantity, const std::string& when);
// Takes up to `quantity` off the order's active reservation of a material
// (the part a substitute now covers); a reservation brought to 0 is released.
void reduce_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                        double quantity, const std::string& when);

}  // namespace tevaro::stock
