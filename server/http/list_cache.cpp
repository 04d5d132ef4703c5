#include "server/http/list_cache.hpp"

#include <openssl/evp.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>

#include "server/http/compression.hpp"
#include "server/store/changes.hpp"
#include "server/store/documents.hpp"

namespace tevaro::http {

namespace {

// A row of a RowList as answered: where its element lies in the body, made
// from which stored text, and the digest of the element's bytes.
struct Row {
  std::int64_t id = 0;
  std::string stored;
  std::size_t at = 0, size = 0;
  std::array<unsigned char, 16> digest{};
};

// One list's bytes, as made at `versions`, and their compressed forms, each
// made when a client first asks for it.
struct Entry {
  store::Versions versions;
  std::string tag;
  std::vector<Row> rows;  // a RowList's rows, in the body's order
  std::shared_ptr<const std::string> identity;
  std::mutex packing;
  std::map<Coding, std::shared_ptr<const std::string>> packed;

  std::shared_ptr<const std::string> in(Coding coding) {
    if (coding == Coding::identity) return identity;
    std::lock_guard lock(packing);
    auto& slot = packed[coding];
    if (!slot) {
      auto bytes = compress(*identity, coding, Effort::cached);
      // A coding that does not shrink the body is not used for it.
      slot = bytes && bytes->size() < identity->size()
                 ? std::make_shared<const std::string>(std::move(*bytes))
                 : identity;
    }
    return slot;
  }
};

// The lists of the process, by name. Entries of several databases (tests run
// a few servers in one process) never mix: the database's own number is part
// of the versions.
struct Slot {
  std::mutex building;  // one worker makes a list while the others wait for it
  std::shared_ptr<Entry> entry;
};
std::mutex g_slots_mutex;
std::map<std::string, std::unique_ptr<Slot>, std::less<>> g_slots;

Slot& slot_of(const std::string& name) {
  std::lock_guard lock(g_slots_mutex);
  auto& slot = g_slots[name];
  if (!slot) slot = std::make_unique<Slot>();
  return *slot;
}

std::shared_ptr<Entry> entry_of(Slot& slot) {
  std::lock_guard lock(g_slots_mutex);
  return slot.entry;
}

void keep(Slot& slot, std::shared_ptr<Entry> entry) {
  std::lock_guard lock(g_slots_mutex);
  slot.entry = std::move(entry);
}

std::shared_ptr<Entry> make_entry(store::Versions versions, std::string body) {
  auto entry = std::make_shared<Entry>();
  entry->versions = std::move(versions);
  entry->tag = entity_tag(body);
  entry->identity = std::make_shared<const std::string>(std::move(body));
  return entry;
}

std::string tag_of(const unsigned char* digest, unsigned int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "W/\"";
  // Half of a SHA-256 names the bytes.
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    tag.push_back(kHex[digest[i] >> 4]);
    tag.push_back(kHex[digest[i] & 15]);
  }
  tag.push_back('"');
  return tag;
}

std::string rows_sql(const RowList& rows) {
  store::require_identifier(rows.table);
  return "SELECT id, doc FROM " + rows.table + " ORDER BY id" + (rows.newest_first ? " DESC" : "");
}

// Makes a RowList's entry, taking each row whose stored text is what it was
// in `previous` from there. Bytes are compared, never versions, so an entry of
// another database or of an earlier write is only ever a source of equal bytes.
std::shared_ptr<Entry> make_row_entry(store::Connection& db, store::Versions versions,
                                      const RowList& list, const Entry* previous) {
  auto entry = std::make_shared<Entry>();
  entry->versions = std::move(versions);
  std::string body;
  if (previous) {
    body.reserve(previous->identity->size() + previous->identity->size() / 16 + 4096);
    entry->rows.reserve(previous->rows.size() + 16);
  }
  body.push_back('[');
  store::DocumentText doc;
  std::vector<store::Member> extra;
  std::size_t k = 0;  // the walk through previous->rows, in the same order
  auto before = [&](std::int64_t a, std::int64_t b) { return list.newest_first ? a > b : a < b; };
  auto s = db.query(rows_sql(list));
  while (s.step()) {
    Row row;
    row.id = s.integer(0);
    row.stored = s.text(1);
    if (body.size() > 1) body.push_back(',');
    row.at = body.size();
    const Row* kept = nullptr;
    if (previous) {
      const auto& old = previous->rows;
      while (k < old.size() && before(old[k].id, row.id)) ++k;  // rows deleted since
      if (k < old.size() && old[k].id == row.id && old[k].stored == row.stored) kept = &old[k];
    }
    if (kept) {
      body.append(*previous->identity, kept->at, kept->size);
      row.digest = kept->digest;
    } else {
      store::splice_record(body, row.id, row.stored, list.members, doc, extra);
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      EVP_Digest(body.data() + row.at, body.size() - row.at, digest, &length, EVP_sha256(),
                 nullptr);
      std::copy(digest, digest + row.digest.size(), row.digest.begin());
    }
    row.size = body.size() - row.at;
    entry->rows.push_back(std::move(row));
  }
  body.push_back(']');
  // The tag names the rows' bytes in their order: a digest of their digests.
  std::string digests;
  digests.reserve(entry->rows.size() * 16);
  for (const Row& r : entry->rows)
    digests.append(reinterpret_cast<const char*>(r.digest.data()), r.digest.size());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(digests.data(), digests.size(), digest, &length, EVP_sha256(), nullptr);
  entry->tag = tag_of(digest, length);
  entry->identity = std::make_shared<const std::string>(std::move(body));
  return entry;
}

// The kept entry of the list when its sources are as `db` sees them, else one
// made by `make(versions, previous)` and kept.
template <class Make>
std::shared_ptr<Entry> current_entry(store::Connection& db, const KeptList& list, Make&& make) {
  auto versions = store::change_versions(db, list.sources);
  if (!versions) return make(store::Versions{}, nullptr);
  Slot& slot = slot_of(list.name);
  auto entry = entry_of(slot);
  if (!entry || entry->versions != *versions) {
    std::lock_guard building(slot.building);
    entry = entry_of(slot);
    if (!entry || entry->versions != *versions) {
      entry = make(*versions, entry.get());
      keep(slot, entry);
    }
  }
  return entry;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view opaque(std::string_view tag) {
  if (tag.rfind("W/", 0) == 0) tag.remove_prefix(2);
  return tag;
}

Response respond(Entry& entry, const Request& request) {
  Response r;
  r.status = 200;
  r.content_type = "application/json; charset=utf-8";
  r.header("ETag", entry.tag);
  r.header("Cache-Control", "private, no-cache");
  bool large = entry.identity->size() >= kCompressFrom;
  if (large) r.header("Vary", "Accept-Encoding");
  if (none_match_names(request.header("If-None-Match"), entry.tag)) {
    r.status = 304;
    r.content_type.clear();
    return r;
  }
  Coding coding = large ? preferred_coding(request.header("Accept-Encoding")) : Coding::identity;
  r.shared_body = entry.in(coding);
  if (r.shared_body != entry.identity) {
    r.header("Content-Encoding", std::string(coding_name(coding)));
  }
  return r;
}

}  // namespace

std::string entity_tag(std::string_view body) {
  // SHA-256 runs at about 1.4 GB/s here (the CPU has SHA instructions).
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(body.data(), body.size(), digest, &length, EVP_sha256(), nullptr);
  return tag_of(digest, length);
}

bool none_match_names(std::string_view if_none_match, std::string_view tag) {
  std::string_view rest = if_none_match;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string_view item = trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (item == "*") return true;
    // Weak comparison: the same bytes, whatever their coding on the wire.
    if (!item.empty() && opaque(item) == opaque(tag)) return true;
  }
  return false;
}

Response list_answer(store::Connection& db, const Request& request, const KeptList& list,
                     const ListBuild& build) {
  auto entry = current_entry(db, list, [&](store::Versions versions, const Entry*) {
    return make_entry(std::move(versions), build(db));
  });
  return respond(*entry, request);
}

Response list_answer(store::Connection& db, const Request& request, const KeptList& list,
                     const RowList& rows) {
  auto entry = current_entry(db, list, [&](store::Versions versions, const Entry* previous) {
    return make_row_entry(db, std::move(versions), rows, previous);
  });
  return respond(*entry, request);
}

std::string row_list_text(store::Connection& db, const RowList& rows) {
  return *make_row_entry(db, {}, rows, nullptr)->identity;
}

}  // namespace tevaro::http
