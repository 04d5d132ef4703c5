/*
 * Parses a JSON array with one cursor that moves forward over the text. read_order_list gives the
 * text and the key filter to a Reader, whose list() takes the elements in turn: an object goes
 * through order(), which sends kept keys to value() and the others to skip_value(), while any
 * other element is skipped first and then parsed from its span. A step either leaves the cursor
 * just past what it read or returns false, and one false refuses the whole list. The spans are
 * offsets, so read_listed_order needs the same text that read_order_list was given.
 */
#include "ui/orders/order_list.hpp"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace orders {

namespace {

using ui::Json;

// Levels are counted from the value being skipped, which is level 0: a value at level 512 is still
// read, one at 513 is refused. This bounds the stack that skip_value can use.
constexpr int kMaxDepth = 512;

class Reader {
 public:
  Reader(std::string_view text, KeepKey keep) : m_s(text), m_keep(keep) {}

  std::optional<std::vector<ListedOrder>> list() {
    std::vector<ListedOrder> out;
    ws();
    if (!eat('[')) return std::nullopt;
    ws();
    if (!eat(']')) {
      for (;;) {
        ws();
        ListedOrder item;
        item.begin = m_i;
        if (peek() == '{') {
          if (!order(item.keys)) return std::nullopt;
        } else {
          std::size_t from = m_i;
          if (!skip_value()) return std::nullopt;
          item.keys = Json::parse(m_s.substr(from, m_i - from), nullptr, false);
          if (item.keys.is_discarded()) return std::nullopt;
        }
        item.size = m_i - item.begin;
        out.push_back(std::move(item));
        ws();
        // A comma leads straight back to reading an element, so "[1,]" fails at the bracket.
        if (eat(',')) continue;
        if (eat(']')) break;
        return std::nullopt;
      }
    }
    ws();
    if (m_i != m_s.size()) return std::nullopt;
    return out;
  }

 private:
  // Past the end this gives '\0', which no caller looks for, so eat() and the tests on a first
  // character fail there without a bounds check of their own.
  char peek() const { return m_i < m_s.size() ? m_s[m_i] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++m_i;
    return true;
  }
  void ws() {
    while (m_i < m_s.size() &&
           (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\r' || m_s[m_i] == '\t'))
      ++m_i;
  }

  // An order object: the kept keys become values, the others are skipped.
  bool order(Json& into) {
    // Set before any key is read, so an object with no kept keys gives {} and not null.
    into = Json::object();
    ++m_i;  // {
    ws();
    if (eat('}')) return true;
    for (;;) {
      ws();
      std::size_t key_from = m_i;
      bool escaped = false;
      if (!skip_string(escaped)) return false;
      // Cuts off both quotes: for "id" starting at 5 the cursor ends at 9, and substr(6, 2) gives
      // id.
      std::string_view raw = m_s.substr(key_from + 1, m_i - key_from - 2);
      std::string key;
      if (escaped) {
        Json k = Json::parse(m_s.substr(key_from, m_i - key_from), nullptr, false);
        if (!k.is_string()) return false;
        key = k.get<std::string>();
      } else {
        key = std::string(raw);
      }
      ws();
      if (!eat(':')) return false;
      ws();
      if (m_keep(key)) {
        Json v;
        if (!value(v)) return false;
        // A repeated key overwrites the earlier value: the last one wins.
        into[key] = std::move(v);
      } else if (!skip_value()) {
        return false;
      }
      ws();
      if (eat(',')) continue;
      if (eat('}')) return true;
      return false;
    }
  }

  // A kept value: plain strings and numbers directly, anything else through
  // the JSON library.
  bool value(Json& v) {
    std::size_t from = m_i;
    char c = peek();
    if (c == '"') {
      bool escaped = false;
      if (!skip_string(escaped)) return false;
      // A string with escapes leaves this branch for the library parse at the end, which decodes
      // it.
      if (!escaped) {
        v = std::string(m_s.substr(from + 1, m_i - from - 2));
        return true;
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      bool integer = true;
      if (!skip_number(integer)) return false;
      std::string text(m_s.substr(from, m_i - from));
      if (integer) {
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // be mistaken for a new one. An integer beyond 64 bits, such as 99999999999999999999, goes
        // on to strtod and is kept as a double.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(text.c_str(), &end, 10);
        if (errno == 0 && end == text.c_str() + text.size()) {
          v = static_cast<std::int64_t>(n);
          return true;
        }
      }
      v = std::strtod(text.c_str(), nullptr);
      return true;
    } else if (!skip_value()) {
      return false;
    }
    v = Json::parse(m_s.substr(from, m_i - from), nullptr, false);
    return !v.is_discarded();
  }

  // Any value, checked but not built. Nesting deeper than any answer of
  // ours counts as malformed (the skipper recurses).
  bool skip_value(int depth = 0) {
    if (depth > kMaxDepth) return false;
    char c = peek();
    bool escaped = false;
    if (c == '"') return skip_string(escaped);
    if (c == '-' || (c >= '0' && c <= '9')) {
      bool integer = true;
      return skip_number(integer);
    }
    if (c == '{') {
      ++m_i;
      ws();
      if (eat('}')) return true;
      for (;;) {
        ws();
        if (!skip_string(escaped)) return false;
        ws();
        if (!eat(':')) return false;
        ws();
        if (!skip_value(depth + 1)) return false;
        ws();
        if (eat(',')) continue;
        return eat('}');
      }
    }
    if (c == '[') {
      ++m_i;
      ws();
      if (eat(']')) return true;
      for (;;) {
        ws();
        if (!skip_value(depth + 1)) return false;
        ws();
        if (eat(',')) continue;
        return eat(']');
      }
    }
    return skip_word("true") || skip_word("false") || skip_word("null");
  }

  bool skip_word(std::string_view w) {
    // The cursor never passes the end, so substr cannot throw; near the end it gives a shorter
    // piece, which does not match.
    if (m_s.substr(m_i, w.size()) != w) return false;
    m_i += w.size();
    return true;
  }

  // "…": control characters refused, escapes checked.
  bool skip_string(bool& escaped) {
    if (!eat('"')) return false;
    while (m_i < m_s.size()) {
      // Unsigned, because where char is signed the bytes of Cyrillic text would be negative and
      // fail the control character test below.
      unsigned char c = static_cast<unsigned char>(m_s[m_i++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      escaped = true;
      if (m_i >= m_s.size()) return false;
      char e = m_s[m_i++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++m_i)
          if (m_i >= m_s.size() || !std::isxdigit(static_cast<unsigned char>(m_s[m_i])))
            return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool skip_number(bool& integer) {
    auto digits = [&] {
      std::size_t from = m_i;
      while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
      return m_i > from;
    };
    eat('-');
    // A leading 0 ends the whole part: for 01 the cursor stops before the 1, and the caller fails
    // when it finds no comma or closing bracket there.
    if (eat('0')) {
    } else if (!digits()) {
      return false;
    }
    if (eat('.')) {
      integer = false;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++m_i;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view m_s;
  KeepKey m_keep;
  std::size_t m_i = 0;
};

}  // namespace

std::optional<std::vector<ListedOrder>> read_order_list(std::string_view text, KeepKey keep) {
  return Reader(text, keep).list();
}

ui::Json read_listed_order(std::string_view text, const ListedOrder& order) {
  // substr would silently shorten a span that runs past the end, so the bound is checked first.
  if (order.begin + order.size > text.size()) return nullptr;
  Json j = Json::parse(text.substr(order.begin, order.size), nullptr, false);
  return j.is_discarded() ? Json() : j;
}

}  // namespace orders
