/*
 * Edits the top level of a JSON object as text, leaving the values unparsed. read() cuts the text
 * into views of keys and values and refuses a form it does not expect, in which case load() lets
 * the parser rewrite the text and reads that instead. write() then merges the stored members with
 * the given ones in a single pass, and splice_record runs load and write for one record. Lookup
 * and merge both rest on the keys being in ascending order.
 */
#include "server/store/document_text.hpp"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/keys.hpp"
#include "common/text.hpp"

namespace tevaro::store {

namespace {

// The position after the string that starts at `at` (its opening quote), or
// npos when it does not end.
std::size_t skip_string(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  for (;;) {
    const void* found = std::memchr(text.data() + i, '"', text.size() - i);
    if (!found) return std::string_view::npos;
    std::size_t quote = static_cast<const char*>(found) - text.data();
    // Backslashes pair up, so an even run before the quote leaves it unescaped and the string
    // ends; an odd run escapes it and the search goes on. In "x\\" the run is 2 and the last quote
    // closes; in "a\"b" the inner quote has a run of 1.
    std::size_t slashes = 0;
    while (quote - slashes > at + 1 && text[quote - slashes - 1] == '\\') ++slashes;
    if (slashes % 2 == 0) return quote + 1;
    i = quote + 1;
  }
}

// The position after the value that starts at `at`. Values inside an object
// or array are passed over as written; only their brackets and strings are
// followed.
std::size_t skip_value(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  char first = text[at];
  if (first == '"') return skip_string(text, at);
  if (first == '{' || first == '[') {
    int depth = 0;
    for (std::size_t i = at; i < text.size();) {
      char c = text[i];
      // Strings are jumped over whole so that brackets inside them do not count: in {"a":"]}"}
      // depth goes to 1 and only the last brace brings it back to 0.
      if (c == '"') {
        i = skip_string(text, i);
        if (i == std::string_view::npos) return i;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return std::string_view::npos;
  }
  // A number or a literal, as the writer spells them: no blanks around.
  if (first != '-' && (first < '0' || first > '9') && first != 't' && first != 'f' && first != 'n')
    return std::string_view::npos;
  // The scan stops on the delimiter without consuming it, because read() decides by that character
  // whether the object goes on. A blank fails the scan, which sends load() to the parser.
  std::size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']') {
    char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') return std::string_view::npos;
    ++i;
  }
  return i;
}

// A key's text with the writer's escapes undone; false for an escape the
// writer never writes.
bool unescape_key(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= raw.size()) return false;
    switch (raw[i]) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'u': {
        // Only control characters, in lower-case hex.
        if (i + 4 >= raw.size()) return false;
        std::string_view hex = raw.substr(i + 1, 4);
        if (hex.size() != 4 || hex[0] != '0' || hex[1] != '0' || (hex[2] != '0' && hex[2] != '1'))
          return false;
        char low = hex[3];
        int value;
        if (low >= '0' && low <= '9')
          value = low - '0';
        else if (low >= 'a' && low <= 'f')
          value = low - 'a' + 10;
        else
          return false;
        value += (hex[2] - '0') * 16;
        // The writer uses the short forms for these.
        if (value == '\b' || value == '\t' || value == '\n' || value == '\f' || value == '\r')
          return false;
        out.push_back(static_cast<char>(value));
        // i stands on the u, so this moves it to the last digit and the loop's own step goes past
        // it.
        i += 4;
        break;
      }
      default:
        // An escape such as \/ is valid JSON, but the writer has another spelling for it, so the
        // text must be normalised first.
        return false;
    }
  }
  return true;
}

// The key is copied without escaping, so it must already be in its written form; write() passes
// raw_key for stored members for this reason.
void append_member(std::string& out, bool& first, std::string_view raw_key,
                   std::string_view value) {
  if (!first) out.push_back(',');
  first = false;
  out.push_back('"');
  out.append(raw_key);
  out.append("\":");
  out.append(value);
}

}  // namespace

bool DocumentText::read(std::string_view text) {
  m_members.clear();
  if (text.size() < 2 || text.front() != '{') return false;
  // The loop below expects a key after the brace, so the empty object is answered here.
  if (text == "{}") return true;
  std::size_t i = 1;
  for (;;) {
    if (i >= text.size() || text[i] != '"') return false;
    std::size_t key_end = skip_string(text, i);
    if (key_end == std::string_view::npos) return false;
    Span span;
    // key_end is one past the closing quote. For {"id":7}, i is 1 and key_end is 5, so the key has
    // 5 - 1 - 2 = 2 characters.
    span.raw_key = text.substr(i + 1, key_end - i - 2);
    // Only keys with a backslash need a decoded copy; order and lookup compare decoded keys.
    if (span.raw_key.find('\\') != std::string_view::npos) {
      if (!unescape_key(span.raw_key, span.unescaped)) return false;
    }
    // The writer keeps an object's keys in order, each once.
    if (!m_members.empty() && !(m_members.back().key() < span.key())) return false;
    i = key_end;
    if (i >= text.size() || text[i] != ':') return false;
    std::size_t value_end = skip_value(text, i + 1);
    if (value_end == std::string_view::npos) return false;
    span.value = text.substr(i + 1, value_end - i - 1);
    m_members.push_back(std::move(span));
    i = value_end;
    if (i >= text.size()) return false;
    // The brace must be the last character, so even a trailing blank makes the read fail.
    if (text[i] == '}') return i + 1 == text.size();
    if (text[i] != ',') return false;
    ++i;
  }
}

void DocumentText::load(std::string_view stored) {
  if (read(stored)) return;
  auto doc = nlohmann::json::parse(stored, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) doc = nlohmann::json::object();
  m_normalised = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // From here the members are views into m_normalised, so they hold only until the next load().
  if (!read(m_normalised)) {
    // A failed read() can leave the members it had already found; without this they would be
    // answered as a partial record.
    m_members.clear();
  }
}

std::string_view DocumentText::value(std::string_view key) const {
  auto it = std::lower_bound(m_members.begin(), m_members.end(), key,
                             [](const Span& s, std::string_view k) { return s.key() < k; });
  // A stored value has at least one character, so an empty view can only mean absent; a stored
  // empty string comes back as its two quotes.
  if (it == m_members.end() || it->key() != key) return {};
  return it->value;
}

std::string_view DocumentText::value_in_either_case(std::string_view key) const {
  if (auto v = value(key); !v.empty()) return v;
  if (auto v = value(common::flip_first(key)); !v.empty()) return v;
  // When several keys differ only in case, the first in key order answers.
  for (const auto& span : m_members) {
    if (common::ascii_iequals(span.key(), key)) return span.value;
  }
  return {};
}

void DocumentText::write(std::string& out, const std::vector<Member>& members) const {
  out.push_back('{');
  bool first = true;
  auto stored = m_members.begin();
  auto given = members.begin();
  // Used for keys the record lacks, where the three setting modes come to the same thing and erase
  // adds nothing.
  auto put_given = [&](const Member& m) {
    if (m.put != Member::Put::erase) append_member(out, first, m.key, m.value);
  };
  // The smaller key goes out first, which keeps the result sorted. Stored id and name with given
  // id (always, 42) and quantity (if_missing, 0) come out as id 42, the stored name, then quantity
  // 0.
  while (stored != m_members.end() || given != members.end()) {
    if (given == members.end() || (stored != m_members.end() && stored->key() < given->key)) {
      append_member(out, first, stored->raw_key, stored->value);
      ++stored;
      continue;
    }
    if (stored == m_members.end() || given->key < stored->key()) {
      put_given(*given);
      ++given;
      continue;
    }
    switch (given->put) {
      case Member::Put::always:
        append_member(out, first, stored->raw_key, given->value);
        break;
      case Member::Put::if_missing:
        append_member(out, first, stored->raw_key, stored->value);
        break;
      case Member::Put::if_missing_or_empty:
        // The comparison is with the JSON text of an empty string, so a stored 0 or null is kept.
        append_member(out, first, stored->raw_key,
                      stored->value == "\"\"" ? given->value : stored->value);
        break;
      case Member::Put::erase:
        break;
    }
    // Both sides advance, so a given key must occur once: a repeat would find no stored partner
    // and be written a second time.
    ++stored;
    ++given;
  }
  out.push_back('}');
}

void splice_record(std::string& out, std::int64_t id, std::string_view stored,
                   const RecordMembers& members, DocumentText& doc, std::vector<Member>& extra) {
  doc.load(stored);
  extra.clear();
  if (members) members(id, doc, extra);
  std::string id_text = std::to_string(id);
  // The member holds only a view of id_text, which therefore has to live until write() returns.
  // Inserting at the sorted place keeps the order the callback delivered.
  insert_member(extra, {"id", id_text, Member::Put::always});
  doc.write(out, extra);
}

void sort_members(std::vector<Member>& members) {
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.key < b.key; });
}

// An equal key is not replaced: the new member goes in before it.
void insert_member(std::vector<Member>& members, Member member) {
  auto at = std::lower_bound(members.begin(), members.end(), member.key,
                             [](const Member& m, std::string_view key) { return m.key < key; });
  members.insert(at, member);
}

}  // namespace tevaro::store
