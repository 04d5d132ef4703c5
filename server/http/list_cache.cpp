#include "server/http/list_cache.hpp"

#include <openssl/evp.h>

#include <map>
#include <memory>
#include <mutex>

#include "server/http/compression.hpp"
#include "server/store/changes.hpp"

namespace tevaro::http {

namespace {

// One list's bytes, as made at `versions`, and their compressed forms, each
// made when a client first asks for it.
struct Entry {
  store::Versions versions;
  std::string tag;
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
  // SHA-256 runs at about 1.4 GB/s here (the CPU has SHA instructions): 20 ms
  // for 10 000 orders, made once per change. Half of it names the bytes.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(body.data(), body.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = "W/\"";
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    tag.push_back(kHex[digest[i] >> 4]);
    tag.push_back(kHex[digest[i] & 15]);
  }
  tag.push_back('"');
  return tag;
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
  auto versions = store::change_versions(db, list.sources);
  if (!versions) return respond(*make_entry({}, build(db)), request);
  Slot& slot = slot_of(list.name);
  auto entry = entry_of(slot);
  if (!entry || entry->versions != *versions) {
    std::lock_guard building(slot.building);
    entry = entry_of(slot);
    if (!entry || entry->versions != *versions) {
      entry = make_entry(*versions, build(db));
      keep(slot, entry);
    }
  }
  return respond(*entry, request);
}

}  // namespace tevaro::http
