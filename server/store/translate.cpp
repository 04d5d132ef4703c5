/*
 * Rewrites SQL written for SQLite into PostgreSQL's dialect in a single pass from left to right,
 * without parsing it into a tree. Quoted text and comments are copied untouched, placeholders are
 * numbered, and words are replaced by looking at the word before and a few characters ahead. Some
 * rewrites apply only to scripts, where tables are defined. State such as the depth of parentheses
 * is reset for each statement, while the parameter count runs through the whole text.
 */
#include <cctype>
#include <string>
#include <string_view>

#include "server/store/postgres.hpp"

namespace tevaro::store {

namespace {

// SQLite's CURRENT_TIMESTAMP is UTC text "YYYY-MM-DD HH:MM:SS"; the families
// store and compare it as text.
constexpr std::string_view kClock = "to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')";

// The cast matters because the <cctype> functions are undefined for negative values, which a plain
// char holding a UTF-8 byte can have.
bool word_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string upper(std::string_view w) {
  std::string out(w);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Serves one text: run moves the output away and leaves the position at the end of the input, so a
// second run would have nothing to translate.
class Translator {
 public:
  Translator(std::string_view sql, SqlUse use) : m_in(sql), m_script(use == SqlUse::script) {}

  std::string run(int* parameters) {
    while (m_at < m_in.size()) statement();
    if (parameters) *parameters = m_parameters;
    return std::move(m_out);
  }

 private:
  // Skips a quoted run ('...', "..." or a comment) starting at m_at, copying it.
  bool copy_quoted() {
    char c = m_in[m_at];
    std::size_t end = m_at;
    if (c == '\'' || c == '"') {
      end = m_at + 1;
      while (end < m_in.size()) {
        if (m_in[end] == c) {
          // A doubled quote is an escaped one and does not end the run: 'it''s' is copied as one
          // piece.
          if (end + 1 < m_in.size() && m_in[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // Steps past the closing quote; for an unclosed run the limit keeps the end within the
      // input.
      end = std::min(end + 1, m_in.size());
    } else if (c == '-' && m_at + 1 < m_in.size() && m_in[m_at + 1] == '-') {
      // The newline is left for the main loop, which copies it, so the comment still ends where it
      // did.
      end = m_in.find('\n', m_at);
      if (end == std::string_view::npos) end = m_in.size();
    } else if (c == '/' && m_at + 1 < m_in.size() && m_in[m_at + 1] == '*') {
      end = m_in.find("*/", m_at + 2);
      end = end == std::string_view::npos ? m_in.size() : end + 2;
    } else {
      return false;
    }
    m_out.append(m_in.substr(m_at, end - m_at));
    m_at = end;
    return true;
  }

  // The next word after `from` (skipping blanks), upper-cased, or "".
  std::string peek_word(std::size_t from, std::size_t* end = nullptr) const {
    while (from < m_in.size() && std::isspace(static_cast<unsigned char>(m_in[from]))) ++from;
    std::size_t stop = from;
    if (stop < m_in.size() && word_start(m_in[stop])) {
      while (stop < m_in.size() && word_char(m_in[stop])) ++stop;
    }
    // With no word there, the end is the first character that is not blank, and the result is
    // empty.
    if (end) *end = stop;
    return upper(m_in.substr(from, stop - from));
  }

  char peek_char(std::size_t from) const {
    while (from < m_in.size() && std::isspace(static_cast<unsigned char>(m_in[from]))) ++from;
    return from < m_in.size() ? m_in[from] : '\0';
  }

  // True when the parenthesis opening at `open` holds a comma at its own level.
  bool has_top_comma(std::size_t open) const {
    // The opening parenthesis itself raises the depth to 1, so commas in nested calls are at 2 or
    // more. MAX(a, b) gives true, MAX(f(a, b)) gives false.
    int depth = 0;
    for (std::size_t i = open; i < m_in.size(); ++i) {
      char c = m_in[i];
      if (c == '\'' || c == '"') {
        std::size_t j = i + 1;
        while (j < m_in.size() && m_in[j] != c) ++j;
        i = j;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) return false;
      } else if (c == ',' && depth == 1) {
        return true;
      }
    }
    return false;
  }

  // Translates up to and including the next semicolon outside parentheses, or to the end of the
  // input. Quoted runs are taken first, so a semicolon, question mark or keyword inside them has
  // no effect.
  void statement() {
    m_ignore = false;
    m_returning_at = std::string::npos;
    m_depth = 0;
    m_previous.clear();
    std::size_t statement_start = m_out.size();
    while (m_at < m_in.size()) {
      char c = m_in[m_at];
      if (copy_quoted()) continue;
      if (c == ';' && m_depth == 0) {
        finish_statement(statement_start);
        m_out += ';';
        ++m_at;
        return;
      }
      if (c == '(') ++m_depth;
      if (c == ')') --m_depth;
      if (c == '?') {
        // PostgreSQL numbers its placeholders: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
        m_out += '$' + std::to_string(++m_parameters);
        ++m_at;
        continue;
      }
      if (c == '=' && m_at + 1 < m_in.size() && m_in[m_at + 1] == '=') {
        m_out += '=';
        m_at += 2;
        continue;
      }
      if (word_start(c)) {
        word();
        continue;
      }
      m_out += c;
      ++m_at;
    }
    finish_statement(statement_start);
  }

  // Completes INSERT OR IGNORE, whose PostgreSQL form comes after the values and so can be placed
  // only once the statement has been read. "INSERT OR IGNORE INTO t(a) VALUES (?)" becomes "INSERT
  // INTO t(a) VALUES ($1) ON CONFLICT DO NOTHING".
  void finish_statement(std::size_t statement_start) {
    if (!m_ignore) return;
    const std::string clause = " ON CONFLICT DO NOTHING";
    if (m_returning_at != std::string::npos) {
      // The clause has to stand before RETURNING, whose position in the output was noted when that
      // word was copied.
      m_out.insert(m_returning_at, clause + " ");
    } else {
      std::size_t end = m_out.size();
      while (end > statement_start && std::isspace(static_cast<unsigned char>(m_out[end - 1])))
        --end;
      m_out.insert(end, clause);
    }
  }

  void word() {
    std::size_t end = m_at;
    while (end < m_in.size() && word_char(m_in[end])) ++end;
    std::string_view original = m_in.substr(m_at, end - m_at);
    std::string w = upper(original);
    m_at = end;
    // A name after a dot (table.column) is never a keyword.
    bool qualified = !m_out.empty() && m_out.back() == '.';
    std::string previous = std::move(m_previous);
    // Remembered even for a qualified name, in upper case; punctuation and quoted text between two
    // words do not clear it.
    m_previous = w;
    if (qualified) {
      m_out.append(original);
      return;
    }
    if (w == "CURRENT_TIMESTAMP") {
      m_out.append(kClock);
    } else if (w == "IFNULL") {
      m_out.append("COALESCE");
    } else if (w == "LIKE") {
      // SQLite's LIKE ignores letter case.
      m_out.append("ILIKE");
    } else if (w == "NOCASE" && previous == "COLLATE") {
      // Replaces only the collation's name, since COLLATE has already been copied.
      m_out.append("tevaro_nocase");
    } else if (w == "INSERT" && peek_word(m_at) == "OR") {
      std::size_t after_or = 0;
      peek_word(m_at, &after_or);
      std::size_t after_ignore = 0;
      if (peek_word(after_or, &after_ignore) == "IGNORE") {
        m_ignore = true;
        // Jumps over OR IGNORE, so neither word reaches the output.
        m_at = after_ignore;
      }
      m_out.append(original);
    } else if (w == "RETURNING" && m_depth == 0) {
      m_returning_at = m_out.size();
      m_out.append(original);
    } else if ((w == "MAX" || w == "MIN") && peek_char(m_at) == '(') {
      std::size_t open = m_in.find('(', m_at);
      // SQLite's MAX and MIN with several arguments compare values within a row, which PostgreSQL
      // calls GREATEST and LEAST. With one argument they are aggregates in both and stay.
      m_out.append(has_top_comma(open) ? (w == "MAX" ? "GREATEST" : "LEAST") : original);
    } else if (w == "REAL") {
      // SQLite's REAL has eight bytes, PostgreSQL's only four.
      m_out.append("DOUBLE PRECISION");
    } else if (w == "BLOB") {
      m_out.append("BYTEA");
    } else if (w == "INTEGER") {
      std::size_t after = 0;
      if (m_script && peek_word(m_at, &after) == "PRIMARY" && peek_word(after) == "KEY") {
        // PRIMARY KEY is only looked at, not consumed, so it follows in the output. BY DEFAULT
        // still lets an INSERT give its own id.
        m_out.append("BIGINT GENERATED BY DEFAULT AS IDENTITY");
      } else {
        m_out.append("BIGINT");
      }
    } else if (m_script && w == "AUTOINCREMENT") {
      // An identity column already never reuses an id.
    } else if (m_script && w == "WITHOUT" && peek_word(m_at) == "ROWID") {
      std::size_t after = 0;
      peek_word(m_at, &after);
      // Drops WITHOUT ROWID, a SQLite table option that PostgreSQL does not have.
      m_at = after;
    } else if (m_script && w == "TEXT" && previous != "AS" && peek_word(m_at) != "COLLATE") {
      // Text columns order and compare byte by byte, as SQLite's do, whatever
      // locale the database was made with.
      m_out.append(original);
      m_out.append(" COLLATE \"C\"");
    } else {
      m_out.append(original);
    }
  }

  std::string_view m_in;
  bool m_script;
  std::size_t m_at = 0;
  std::string m_out;
  int m_parameters = 0;
  int m_depth = 0;
  bool m_ignore = false;
  std::size_t m_returning_at = std::string::npos;
  std::string m_previous;
};

}  // namespace

// `parameters`, when not null, receives the number of placeholders in the whole text.
std::string translate_to_postgresql(std::string_view sql, SqlUse use, int* parameters) {
  return Translator(sql, use).run(parameters);
}

}  // namespace tevaro::store
