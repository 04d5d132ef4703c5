#include "server/http/list_cache.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "server/http/compression.hpp"
#include "server/http/static_files.hpp"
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

// A RowList body's gzip form is kept in blocks of rows, each compressed on
// its own as raw deflate ended on a byte boundary (a sync flush; the last
// block ends the stream). The blocks joined after one gzip header are a
// single gzip member, which every client reads, and after a write only the
// blocks of the rows that changed are compressed again (brotli streams do not
// join like this). A block holds the rows of kBlockIds consecutive ids, so a
// row inserted or deleted moves no other block's bounds.
constexpr std::int64_t kBlockIds = 16;  // about 40 KB of orders

struct Block {
  std::size_t first = 0, end = 0;  // its rows [first, end)
  std::shared_ptr<const std::string> deflated;
  uLong crc = 0;
  std::size_t size = 0;  // bytes of the body it holds
};

// One list's bytes, as made at `versions`, and their compressed forms, each
// made when a client first asks for it.
struct Entry {
  store::Versions versions;
  std::string tag;
  bool row_list = false;
  std::vector<Row> rows;  // a RowList's rows, in the body's order
  std::shared_ptr<const std::string> identity;

  // By coding: the bytes, made once under their own lock (a brotli being
  // made does not hold up a gzip answer), and whether they are made yet.
  mutable std::array<std::mutex, 3> packing;
  std::array<std::shared_ptr<const std::string>, 3> packed;
  std::array<std::atomic<bool>, 3> made{};
  std::atomic<bool> aside{false};
  // A RowList's gzip blocks, under packing[gzip].
  std::vector<Block> blocks;
  bool blocks_made = false;

  std::shared_ptr<const std::string> in(Coding coding);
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

std::size_t index(Coding coding) {
  return static_cast<std::size_t>(coding);
}

// Raw deflate of a block, its matches reaching back into `before` (the
// bytes the decoder has just written); `last` ends the stream. nullopt when
// zlib refused.
std::optional<std::string> deflate_block(std::string_view before, std::string_view bytes,
                                         bool last) {
  z_stream z{};
  if (deflateInit2(&z, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  bool ok =
      before.empty() || deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(before.data()),
                                             static_cast<uInt>(before.size())) == Z_OK;
  std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = ok ? deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
  ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

// The rows of each block: runs of rows whose ids share id / kBlockIds.
std::vector<std::pair<std::size_t, std::size_t>> block_rows(const std::vector<Row>& rows) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t first = 0;
  for (std::size_t i = 1; i <= rows.size(); ++i) {
    if (i == rows.size() || rows[i].id / kBlockIds != rows[i - 1].id / kBlockIds) {
      out.emplace_back(first, i);
      first = i;
    }
  }
  if (out.empty()) out.emplace_back(0, 0);  // "[]"
  return out;
}

// Makes the entry's gzip blocks. Each block is compressed with the end of
// the block before it as its window (gzip's ratio, not that of blocks on
// their own), so a block holds the same bytes as one of `previous` when its
// rows are, in order, rows copied from that block (`from`: each row's index
// in `previous`, or -1), it is first or last exactly when that one was, and
// the block before it was taken over from the one before that: then it is
// taken over too. False when zlib refused.
bool make_blocks(Entry& entry, const Entry* previous, const std::vector<std::ptrdiff_t>* from) {
  constexpr std::size_t kWindow = 32768;
  const std::string& body = *entry.identity;
  const std::size_t n = entry.rows.size();
  std::vector<std::ptrdiff_t> block_at;  // a previous block by its first row
  if (previous && from) {
    block_at.assign(previous->rows.size() + 1, -1);
    for (std::size_t k = 0; k < previous->blocks.size(); ++k)
      block_at[previous->blocks[k].first] = static_cast<std::ptrdiff_t>(k);
  }
  entry.blocks.clear();
  std::ptrdiff_t last_taken = -1;  // the previous block the block before came from
  std::size_t before_start = 0;
  for (auto [a, b] : block_rows(entry.rows)) {
    // From the separator before its first row to the one before the next
    // block's (the last block holds the closing bracket).
    std::size_t start = n ? entry.rows[a].at - 1 : 0;
    std::size_t end = b == n ? body.size() : entry.rows[b].at - 1;
    Block block{a, b, nullptr, 0, 0};
    std::ptrdiff_t f = a < b && !block_at.empty() ? (*from)[a] : -1;
    std::ptrdiff_t k = f >= 0 ? block_at[f] : -1;
    bool same = false;
    if (k >= 0 && (a == 0 ? k == 0 : last_taken >= 0 && k == last_taken + 1)) {
      const Block& old = previous->blocks[k];
      same = old.end - old.first == b - a && (b == n) == (old.end == previous->rows.size());
      for (std::size_t i = 0; same && i < b - a; ++i)
        same = (*from)[a + i] == f + static_cast<std::ptrdiff_t>(i);
      if (same) {
        block.deflated = old.deflated;
        block.crc = old.crc;
        block.size = old.size;
      }
    }
    if (!same) {
      std::size_t reach = std::min(kWindow, start - before_start);
      std::string_view bytes(body.data() + start, end - start);
      auto deflated =
          deflate_block(std::string_view(body.data() + start - reach, reach), bytes, b == n);
      if (!deflated) {
        entry.blocks.clear();
        return false;
      }
      block.deflated = std::make_shared<const std::string>(std::move(*deflated));
      block.crc =
          crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
      block.size = bytes.size();
    }
    last_taken = same ? k : -1;
    before_start = start;
    entry.blocks.push_back(std::move(block));
  }
  entry.blocks_made = true;
  return true;
}

// One gzip member of the blocks joined.
std::string gzip_of(const std::vector<Block>& blocks) {
  std::size_t total = 18;
  for (const Block& b : blocks) total += b.deflated->size();
  std::string out;
  out.reserve(total);
  // No name, no time, made on Unix.
  static constexpr unsigned char kHeader[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
  out.append(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t size = 0;
  for (const Block& b : blocks) {
    out += *b.deflated;
    crc = crc32_combine(crc, b.crc, static_cast<z_off_t>(b.size));
    size += b.size;
  }
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  return out;
}

std::shared_ptr<const std::string> Entry::in(Coding coding) {
  if (coding == Coding::identity) return identity;
  const std::size_t i = index(coding);
  std::lock_guard lock(packing[i]);
  if (!packed[i]) {
    std::optional<std::string> bytes;
    if (row_list && coding == Coding::gzip && (blocks_made || make_blocks(*this, nullptr, nullptr)))
      bytes = gzip_of(blocks);
    else
      bytes = compress(*identity, coding, Effort::cached);
    // A coding that does not shrink the body is not used for it.
    packed[i] = bytes && bytes->size() < identity->size()
                    ? std::make_shared<const std::string>(std::move(*bytes))
                    : identity;
    made[i] = true;
  }
  return packed[i];
}

// Makes an entry's bytes in `coding` on a thread of its own, one such thread
// at a time in the process (when one is busy, a later reader asks again).
std::atomic<int> g_aside{0};
void pack_aside(const std::shared_ptr<Entry>& entry, Coding coding) {
  if (entry->aside.exchange(true)) return;
  if (g_aside.fetch_add(1) > 0) {
    --g_aside;
    entry->aside = false;
    return;
  }
  try {
    std::thread([entry, coding] {
      try {
        entry->in(coding);
      } catch (...) {
      }
      --g_aside;
    }).detach();
  } catch (...) {
    --g_aside;
    entry->aside = false;
  }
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

// The bodies of superseded RowList entries that no answer holds any more,
// for the next rebuild: writing into pages the process has already touched
// saves the page faults of a fresh 27 MB body (and of giving it back):
// most of what a rebuild took. Two bodies of the largest sizes, never freed.
class SpareBodies {
 public:
  std::string take(std::size_t at_least) {
    std::string out;
    {
      std::lock_guard lock(m_mutex);
      std::string* best = nullptr;  // the smallest that is large enough
      for (auto& spare : m_spares) {
        // Not a large one for a small list: the large list would then miss it.
        if (spare.capacity() >= at_least && spare.capacity() / 2 <= at_least &&
            (!best || spare.capacity() < best->capacity()))
          best = &spare;
      }
      if (best) std::swap(out, *best);
    }
    out.clear();
    // Room to grow, so that the next rebuilds fit into it too.
    if (out.capacity() < at_least) out.reserve(at_least + at_least / 16);
    return out;
  }
  void give(std::string&& body) {
    std::lock_guard lock(m_mutex);
    auto smallest = std::min_element(m_spares.begin(), m_spares.end(),
                                     [](auto& a, auto& b) { return a.capacity() < b.capacity(); });
    if (body.capacity() > smallest->capacity()) std::swap(*smallest, body);
  }

 private:
  std::mutex m_mutex;
  std::array<std::string, 2> m_spares;
};

SpareBodies& spare_bodies() {
  static auto* spares = new SpareBodies;  // outlives every entry, even at exit
  return *spares;
}

// Small bodies come from the heap as cheaply.
constexpr std::size_t kSpareFrom = 64 * 1024;

std::string spare_body(std::size_t at_least) {
  if (at_least < kSpareFrom) {
    std::string out;
    out.reserve(at_least);
    return out;
  }
  return spare_bodies().take(at_least);
}

// The body as the entry keeps it; it goes to the spares when the last answer
// holding it is sent.
std::shared_ptr<const std::string> kept_body(std::string body) {
  if (body.capacity() < kSpareFrom) return std::make_shared<const std::string>(std::move(body));
  return std::shared_ptr<const std::string>(
      new std::string(std::move(body)), [](const std::string* done) {
        spare_bodies().give(std::move(*const_cast<std::string*>(done)));
        delete done;
      });
}

// A RowList's body and rows as they are made, row by row.
class RowWriter {
 public:
  RowWriter(const RowList& list, const Entry* previous) : m_list(list), m_previous(previous) {
    m_entry = std::make_shared<Entry>();
    if (previous) {
      m_body = spare_body(previous->identity->size() + 65536);
      m_entry->rows.reserve(previous->rows.size() + 16);
    }
    m_body.push_back('[');
  }

  // A row answered as it was: its bytes copied from the previous body.
  void copy(const Row& kept) {
    m_from.push_back(&kept - m_previous->rows.data());
    Row row = begin(kept.id, kept.version);
    m_body.append(*m_previous->identity, kept.at, kept.size);
    row.digest = kept.digest;
    end(row);
  }

  // A row spliced from its stored text.
  void splice(std::int64_t id, std::int64_t version, std::string_view stored) {
    m_from.push_back(-1);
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
    m_entry->row_list = true;
    m_entry->identity = kept_body(std::move(m_body));
    // Clients took the previous entry in gzip: its blocks of unchanged rows
    // are taken over now, the others compressed.
    if (m_previous) {
      std::lock_guard lock(m_previous->packing[index(Coding::gzip)]);
      if (m_previous->blocks_made) make_blocks(*m_entry, m_previous, &m_from);
    }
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
  std::vector<std::ptrdiff_t> m_from;  // by row: its index in the previous entry, or -1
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

Response respond(const std::shared_ptr<Entry>& kept, const Request& request) {
  Entry& entry = *kept;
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
  const std::string accept = request.header("Accept-Encoding");
  Coding coding = large ? preferred_coding(accept) : Coding::identity;
  if (coding == Coding::br && entry.row_list && !entry.made[index(Coding::br)] &&
      accepts_encoding(accept, "gzip")) {
    // Brotli of 10 000 orders takes a tenth of a second, gzip from blocks
    // mostly kept a few milliseconds: until the brotli is made aside, a client
    // that takes both gets gzip.
    pack_aside(kept, Coding::br);
    coding = Coding::gzip;
  }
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
  return respond(entry, request);
}

Response list_answer(store::Connection& db, const Request& request, const KeptList& list,
                     const RowList& rows) {
  auto entry = current_entry(db, list, [&](store::Versions versions, const Entry* previous) {
    return make_row_entry(db, std::move(versions), rows, previous);
  });
  return respond(entry, request);
}

std::string row_list_text(store::Connection& db, const RowList& rows) {
  return *make_row_entry(db, {}, rows, nullptr)->identity;
}

}  // namespace tevaro::http
