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

// A row of a RowList as answered: its id and version, where its element
// lies in the body, and the digest of the element's bytes.
struct Row {
  std::int64_t id = 0;
  std::int64_t version = 0;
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

// What a rebuild reads: every row's id and version (row_versions_sql), one
// row's stored text, or everything at once.
std::string stored_sql(const RowList& rows) {
  store::require_identifier(rows.table);
  return "SELECT doc FROM " + rows.table + " WHERE id = ?";
}
std::string rows_sql(const RowList& rows) {
  store::require_identifier(rows.table);
  return "SELECT id, row_version, doc FROM " + rows.table + " ORDER BY id" +
         (rows.newest_first ? " DESC" : "");
}

// The rows of a previous entry, looked up in the body's order: a row is kept
// when its id and version are those it was answered at.
class KeptRows {
 public:
  KeptRows(const Entry* previous, bool newest_first)
      : m_rows(previous ? &previous->rows : nullptr), m_newest_first(newest_first) {}

  const Row* find(std::int64_t id, std::int64_t version) {
    if (!m_rows) return nullptr;
    const auto& rows = *m_rows;
    // Rows deleted since are passed over.
    while (m_at < rows.size() && (m_newest_first ? rows[m_at].id > id : rows[m_at].id < id)) ++m_at;
    if (m_at < rows.size() && rows[m_at].id == id && rows[m_at].version == version)
      return &rows[m_at];
    return nullptr;
  }

 private:
  const std::vector<Row>* m_rows;
  bool m_newest_first;
  std::size_t m_at = 0;
};

// A RowList's body and rows as they are made, row by row.
class RowWriter {
 public:
  RowWriter(const RowList& list, const Entry* previous) : m_list(list), m_previous(previous) {
    m_entry = std::make_shared<Entry>();
    if (previous) {
      m_body.reserve(previous->identity->size() + previous->identity->size() / 16 + 4096);
      m_entry->rows.reserve(previous->rows.size() + 16);
    }
    m_body.push_back('[');
  }

  // A row answered as it was: its bytes copied from the previous body.
  void copy(const Row& kept) {
    Row row = begin(kept.id, kept.version);
    m_body.append(*m_previous->identity, kept.at, kept.size);
    row.digest = kept.digest;
    end(row);
  }

  // A row spliced from its stored text.
  void splice(std::int64_t id, std::int64_t version, std::string_view stored) {
    Row row = begin(id, version);
    store::splice_record(m_body, id, stored, m_list.members, m_doc, m_extra);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(m_body.data() + row.at, m_body.size() - row.at, digest, &length, EVP_sha256(),
               nullptr);
    std::copy(digest, digest + row.digest.size(), row.digest.begin());
    end(row);
  }

  std::shared_ptr<Entry> finish(store::Versions versions) {
    m_body.push_back(']');
    // The tag names the rows' bytes in their order: a digest of their digests.
    std::string digests;
    digests.reserve(m_entry->rows.size() * 16);
    for (const Row& r : m_entry->rows)
      digests.append(reinterpret_cast<const char*>(r.digest.data()), r.digest.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(digests.data(), digests.size(), digest, &length, EVP_sha256(), nullptr);
    m_entry->versions = std::move(versions);
    m_entry->tag = tag_of(digest, length);
    m_entry->identity = std::make_shared<const std::string>(std::move(m_body));
    return std::move(m_entry);
  }

 private:
  Row begin(std::int64_t id, std::int64_t version) {
    if (m_body.size() > 1) m_body.push_back(',');
    Row row;
    row.id = id;
    row.version = version;
    row.at = m_body.size();
    return row;
  }
  void end(Row& row) {
    row.size = m_body.size() - row.at;
    m_entry->rows.push_back(row);
  }

  const RowList& m_list;
  const Entry* m_previous;
  std::shared_ptr<Entry> m_entry;
  std::string m_body;
  store::DocumentText m_doc;
  std::vector<store::Member> m_extra;
};

// Makes a RowList's entry. A row whose id and version are those it had in
// `previous` (an entry of the same database) is copied from there; the
// others are read and spliced. When few rows changed only their stored texts
// are read, one by one; otherwise everything is read in one pass.
std::shared_ptr<Entry> make_row_entry(store::Connection& db, store::Versions versions,
                                      const RowList& list, const Entry* previous) {
  // Versions are numbers of one database: another's (tests run several
  // servers in one process) or an uncounted one's say nothing.
  if (previous && (versions.database == 0 || previous->versions.database != versions.database))
    previous = nullptr;
  RowWriter out(list, previous);
  if (previous) {
    struct Listed {
      std::int64_t id, version;
      const Row* kept;
    };
    std::vector<Listed> listed;
    listed.reserve(previous->rows.size() + 16);
    std::size_t changed = 0;
    KeptRows kept(previous, list.newest_first);
    auto s = db.query(store::row_versions_sql(list.table, list.newest_first));
    while (s.step()) {
      Listed row{s.integer(0), s.integer(1), nullptr};
      row.kept = kept.find(row.id, row.version);
      if (!row.kept) ++changed;
      listed.push_back(row);
    }
    // A lookup by id costs a few times a row of the full pass (on PostgreSQL a
    // round trip): beyond an eighth of the rows the full pass is cheaper.
    if (changed * 8 <= listed.size()) {
      const std::string one_sql = stored_sql(list);
      for (const Listed& row : listed) {
        if (row.kept) {
          out.copy(*row.kept);
          continue;
        }
        auto one = db.query(one_sql, row.id);
        if (one.step()) out.splice(row.id, row.version, one.text(0));
      }
      return out.finish(std::move(versions));
    }
  }
  KeptRows kept(previous, list.newest_first);
  auto s = db.query(rows_sql(list));
  while (s.step()) {
    std::int64_t id = s.integer(0), version = s.integer(1);
    if (const Row* row = kept.find(id, version))
      out.copy(*row);
    else
      out.splice(id, version, s.text(2));
  }
  return out.finish(std::move(versions));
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
