#pragma once

#include "server/family.hpp"
#include "server/reference/collection.hpp"

namespace tevaro::reference {

// The plant's reference collections: clients, materials, anilox rollers,
// repeats, employees, machine profiles, working and calculated dies.
Family family();

// The collection behind each path, for families that serve the same records
// under a path of their own (the warehouse's /api/Stock/materials) or refer
// to them. Other tables point at these by foreign keys without cascade:
// `materials (id)`, `employees (id)`, `clients (id)`; a delete of a record
// still referred to is then refused with 409 instead of leaving rows behind.
const Collection& clients();
const Collection& materials();
const Collection& aniloxes();
const Collection& raports();
const Collection& employees();
const Collection& machine_profiles();
const Collection& working_dies();
const Collection& calculated_dies();

// The oldest client whose name is `name`'s: compared trimmed and without
// letter case (common::match_key); nullopt for none or a blank name. Looked
// up by the kept, indexed form of the names, not by reading every client.
std::optional<nlohmann::json> client_named(store::Connection& db, const std::string& name);
// The form a client record's name is kept and looked up in: match_key of its
// `name`, "" when it has none (such a client is never found by name).
std::string client_name_key(const nlohmann::json& record);
// Keys the clients written without the kept form (before it existed); at
// start-up.
void key_client_names(store::Store& store);

// The warehouse keeps the stock figures of materials (`quantity`,
// `averagePrice`, `pricePerUnit`) from its history and fills them into every
// material answer through this; set once, when the stock family installs.
using MaterialFigures =
    std::function<void(store::Connection&, std::vector<nlohmann::json>& materials)>;
void set_material_figures(MaterialFigures fill);

// The id of the machine profile that holds the plant's financial constants.
inline constexpr std::int64_t kFinanceProfileId = 1;

}  // namespace tevaro::reference
