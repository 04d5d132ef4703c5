#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::http {

// A list the server keeps serialised: the whole answer is made once per
// change of the tables it is made from and then sent as it is, compressed
// once per coding, and answered 304 to a client that already holds it.
struct KeptList {
  std::string name;                  // unique among lists: the path it is served at
  std::vector<std::string> sources;  // every table the answer is made from (counted,
                                     // store/changes.hpp); a table left out here
                                     // would leave the list stale after its writes
};

using ListBuild = std::function<std::string(store::Connection&)>;

// Answers a GET of the list inside the caller's read transaction: the kept
// bytes while the counters of its sources are those they were made at, else
// `build`'s (then kept). The answer carries a weak `ETag` of its bytes and
// `Cache-Control: private, no-cache` (the browser keeps it but asks every
// time); `If-None-Match` naming it answers 304 without a body. Bodies from
// kCompressFrom bytes go out in the best coding the client accepts.
Response list_answer(store::Connection& db, const Request& request, const KeptList& list,
                     const ListBuild& build);

// The entity tag of a body: W/"<hash>".
std::string entity_tag(std::string_view body);

// Whether an If-None-Match header names this tag ("*" names any).
bool none_match_names(std::string_view if_none_match, std::string_view tag);

}  // namespace tevaro::http
