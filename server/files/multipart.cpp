/*
 * Cuts a multipart/form-data body that arrives in chunks of any size into begin, data and end
 * callbacks, and reads the boundary and file names that belong to it. feed appends each chunk to
 * m_pending and repeats step until nothing more can be decided. step moves from preamble to
 * after_delimiter, then cycles through headers, body and after_delimiter until the closing
 * delimiter sets done. Bytes leave m_pending only when their role is known, so a delimiter split
 * between two chunks is still found. A refusal, whether from parsing or from a callback, leaves
 * the reader in failed.
 */
#include "server/files/multipart.hpp"

#include <cctype>

#include "common/text.hpp"
#include "server/http/message.hpp"

namespace tevaro::files {

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;
// Preamble bytes are thrown away as they come, so this limit is checked against the running count
// m_preamble_seen and not against the size of m_pending.
constexpr std::size_t kPreambleLimit = 64 * 1024;
constexpr const char* kMalformed = "Некоректне тіло multipart/form-data";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key` among "; "-separated parameters, unquoted. Quoted
// values may escape a quote or backslash with a backslash.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  std::size_t at = 0;
  while (at < header.size()) {
    auto semi = header.find(';', at);
    if (semi == std::string_view::npos) return std::nullopt;
    std::size_t start = semi + 1;
    while (start < header.size() && (header[start] == ' ' || header[start] == '\t')) ++start;
    auto eq = header.find('=', start);
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view name = trim(header.substr(start, eq - start));
    std::size_t v = eq + 1;
    std::string value;
    if (v < header.size() && header[v] == '"') {
      ++v;
      while (v < header.size() && header[v] != '"') {
        // Dropping the backslash and taking the next character as it stands keeps an escaped quote
        // from ending the value: "a\"b" yields a"b.
        if (header[v] == '\\' && v + 1 < header.size()) ++v;
        value.push_back(header[v++]);
      }
      // The search resumes behind the closing quote, so a semicolon inside quotes does not
      // separate parameters. In form-data; name="a;b"; filename="x" the name is a;b and filename
      // is still found.
      at = v + 1;
    } else {
      auto end = header.find(';', v);
      value = std::string(trim(header.substr(v, end == std::string_view::npos ? end : end - v)));
      at = end == std::string_view::npos ? header.size() : end;
    }
    if (common::ascii_iequals(name, key)) return value;
  }
  return std::nullopt;
}

std::optional<PartHeader> parse_part_header(std::string_view block) {
  PartHeader part;
  bool disposition = false;
  while (!block.empty()) {
    auto eol = block.find("\r\n");
    std::string_view line = block.substr(0, eol);
    // The caller cuts the block before the blank line, so the last header line has no line break
    // and ends the loop by leaving the block empty.
    block = eol == std::string_view::npos ? std::string_view{} : block.substr(eol + 2);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = trim(line.substr(0, colon));
    std::string_view value = trim(line.substr(colon + 1));
    if (common::ascii_iequals(name, "Content-Disposition")) {
      auto semi = value.find(';');
      if (!common::ascii_iequals(trim(value.substr(0, semi)), "form-data")) return std::nullopt;
      auto field = parameter(value, "name");
      if (!field) return std::nullopt;
      part.name = *field;
      // This stays nullopt when the parameter is absent, which is how UploadSink::begin tells a
      // plain field from a file. An empty filename="" still counts as present.
      part.filename = parameter(value, "filename");
      disposition = true;
    } else if (common::ascii_iequals(name, "Content-Type")) {
      part.content_type = std::string(value);
    }
  }
  // A block without Content-Disposition, an empty one included, gives no field name, so step
  // refuses the part.
  if (!disposition) return std::nullopt;
  return part;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
  // A sequence cut off by the end of the string counts as invalid; the check also keeps the loop
  // below inside the view.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, which have a one-byte form.
  if (n == 2 && c < 0xC2) return 0;  // overlong
  return n;
}

}  // namespace

MultipartReader::MultipartReader(std::string boundary, Events events)
    : m_delimiter("\r\n--" + boundary), m_events(std::move(events)) {
  // The first delimiter has no line break before it; pretend it had one.
  m_pending = "\r\n";
}

std::optional<Refusal> MultipartReader::fail(std::string text) {
  m_state = State::failed;
  return Refusal{400, std::move(text)};
}

std::optional<Refusal> MultipartReader::feed(std::string_view bytes) {
  if (m_state == State::failed) return Refusal{400, kMalformed};
  if (m_state == State::done) return std::nullopt;  // the epilogue is ignored
  m_pending.append(bytes);
  // One chunk may hold several whole parts, so steps repeat until one needs more bytes or the
  // closing delimiter is read.
  for (;;) {
    bool progressed = false;
    if (auto refusal = step(progressed)) {
      m_state = State::failed;
      return refusal;
    }
    if (!progressed || m_state == State::done) return std::nullopt;
  }
}

std::optional<Refusal> MultipartReader::step(bool& progressed) {
  switch (m_state) {
    case State::preamble: {
      auto at = m_pending.find(m_delimiter);
      if (at == std::string::npos) {
        // The last bytes may be the start of a delimiter whose rest is still to come. With
        // boundary abc the delimiter has 7 bytes, so up to 6 are kept; keeping fewer could miss a
        // split delimiter.
        std::size_t keep = m_delimiter.size() - 1;
        if (m_pending.size() > keep) {
          m_preamble_seen += m_pending.size() - keep;
          m_pending.erase(0, m_pending.size() - keep);
        }
        if (m_preamble_seen > kPreambleLimit) return fail(kMalformed);
        return std::nullopt;
      }
      m_pending.erase(0, at + m_delimiter.size());
      m_state = State::after_delimiter;
      progressed = true;
      return std::nullopt;
    }
    case State::after_delimiter: {
      // Transport padding (spaces, tabs) may follow a delimiter.
      std::size_t pad = 0;
      while (pad < m_pending.size() && (m_pending[pad] == ' ' || m_pending[pad] == '\t')) ++pad;
      // Two characters are needed to tell the closing "--" from a line break. Until they arrive
      // the padding stays in m_pending and is scanned again.
      if (m_pending.size() < pad + 2) return std::nullopt;
      if (m_pending.compare(pad, 2, "--") == 0) {
        m_state = State::done;
        m_pending.clear();
      } else if (m_pending.compare(pad, 2, "\r\n") == 0) {
        m_pending.erase(0, pad + 2);
        m_state = State::headers;
      } else {
        return fail(kMalformed);
      }
      progressed = true;
      return std::nullopt;
    }
    case State::headers: {
      auto end = m_pending.find("\r\n\r\n");
      if (end == std::string::npos) {
        // A part without header lines starts with the blank line itself.
        if (m_pending.rfind("\r\n", 0) == 0) {
          end = 0;
        } else {
          // This stops a client that never sends the blank line from growing m_pending without
          // bound; the check after the search covers a long block that arrives together with its
          // end.
          if (m_pending.size() > kHeaderLimit) return fail("Заголовки частини multipart завеликі");
          return std::nullopt;
        }
      }
      if (end > kHeaderLimit) return fail("Заголовки частини multipart завеликі");
      auto part = parse_part_header(std::string_view(m_pending).substr(0, end));
      if (!part) return fail(kMalformed);
      m_pending.erase(0, end == 0 ? 2 : end + 4);
      m_state = State::body;
      progressed = true;
      if (m_events.begin) return m_events.begin(*part);
      return std::nullopt;
    }
    case State::body: {
      auto at = m_pending.find(m_delimiter);
      if (at == std::string::npos) {
        std::size_t keep = m_delimiter.size() - 1;
        if (m_pending.size() <= keep) return std::nullopt;
        std::size_t out = m_pending.size() - keep;
        // The view points into m_pending, so the callback must use the bytes before it returns;
        // they are erased right after.
        if (m_events.data) {
          if (auto r = m_events.data(std::string_view(m_pending).substr(0, out))) return r;
        }
        m_pending.erase(0, out);
        return std::nullopt;
      }
      // An empty part has its delimiter at position 0, so it gets begin and end with no data call
      // between them.
      if (at > 0 && m_events.data) {
        if (auto r = m_events.data(std::string_view(m_pending).substr(0, at))) return r;
      }
      m_pending.erase(0, at + m_delimiter.size());
      m_state = State::after_delimiter;
      progressed = true;
      if (m_events.end) return m_events.end();
      return std::nullopt;
    }
    case State::done:
    case State::failed:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> boundary_of(std::string_view content_type) {
  auto semi = content_type.find(';');
  if (!common::ascii_iequals(trim(content_type.substr(0, semi)), "multipart/form-data"))
    return std::nullopt;
  auto b = parameter(content_type, "boundary");
  // parameter has already removed any quotes, so the limit of 70 applies to the bare boundary.
  if (!b || b->empty() || b->size() > 70) return std::nullopt;
  for (char c : *b)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
      return std::nullopt;
  return b;
}

// Works on the last path component byte by byte: invalid bytes become '_', control characters
// vanish, and leading dots and spaces go last. For example, "C:\docs\..plan.pdf" is cut to
// "..plan.pdf" and ends as "plan.pdf".
std::string safe_file_name(std::string_view sent) {
  auto cut = sent.find_last_of("/\\");
  if (cut != std::string_view::npos) sent.remove_prefix(cut + 1);
  std::string out;
  for (std::size_t i = 0; i < sent.size();) {
    std::size_t n = utf8_length(sent, i);
    if (n == 0) {
      out.push_back('_');
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(sent[i]);
    if (n == 1 && (c < 0x20 || c == 0x7f)) {
      ++i;
      continue;
    }
    // The whole sequence is measured before it is appended, so the cut never splits a character. A
    // two-byte Cyrillic letter at 199 bytes is left out.
    if (out.size() + n > 200) break;
    out.append(sent.substr(i, n));
    i += n;
  }
  std::size_t lead = 0;
  while (lead < out.size() && (out[lead] == '.' || out[lead] == ' ')) ++lead;
  out.erase(0, lead);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? std::string("файл") : out;
}

}  // namespace tevaro::files
