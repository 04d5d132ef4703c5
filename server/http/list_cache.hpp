#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/http/message.hpp"
#include "server/store/document_text.hpp"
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

// A list that is one table's rows, each answered as its stored text with
// `members` spliced in (and its `id`). `members` reads nothing but the row
// itself, so a row of the version it had is answered as it was: the table
// keeps row versions (store::version_rows), and after a write only the rows
// whose version moved are read and spliced again, the others are copied from
// the bytes kept; the tag is made from the rows' own digests.
struct RowList {
  std::string table;  // a constant of the code, never outside input
  bool newest_first = false;
  store::RecordMembers members;
};

// list_answer for such a list; the same bytes as splicing every row anew.
Response list_answer(store::Connection& db, const Request& request, const KeptList& list,
                     const RowList& rows);

// The list's bytes made from scratch, as list_answer answers them.
std::string row_list_text(store::Connection& db, const RowList& rows);

// The entity tag of a body: W/"<hash>".
std::string entity_tag(std::string_view body);

// Whether an If-None-Match header names this tag ("*" names any).
bool none_match_names(std::string_view if_none_match, std::string_view tag);

}  // namespace tevaro::http
