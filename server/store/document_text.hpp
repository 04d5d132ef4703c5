#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tevaro::store {

// A key an answer gives a stored record: its value as JSON text, and when it
// replaces what is stored. Both texts are views: they must outlive the write.
struct Member {
  enum class Put {
    always,               // set, whatever is stored
    if_missing,           // a default for a key the record lacks
    if_missing_or_empty,  // also over a stored ""
    erase,                // the key is left out of the answer
  };
  std::string_view key;  // plain: no character that JSON escapes
  std::string_view value;
  Put put = Put::always;
};

// The top-level members of a stored record's text, found without parsing the
// values. A list answers each record as its stored text with a few members
// spliced in, byte for byte what parsing the text, setting those members and
// writing it again would answer: documents are stored as the JSON writer
// writes them (keys in order, no blanks), and a text in any other form is
// normalised through the parser first.
class DocumentText {
 public:
  // Reads a stored text; a text that is not an object is read as {}. The
  // members are views into `stored`: it must outlive their use.
  void load(std::string_view stored);

  // The raw JSON text of a top-level key's value, or "" when absent.
  std::string_view value(std::string_view key) const;
  // The same with the lookup of a request body's keys: as given, with the
  // first letter's case flipped, then in any case (http::find_key).
  std::string_view value_in_either_case(std::string_view key) const;

  // Appends the object with `members` applied; `members` sorted by key.
  void write(std::string& out, const std::vector<Member>& members) const;

  // False when `text` is not an object in the writer's form at its top level
  // (load() then goes through the parser).
  bool read(std::string_view text);

 private:
  struct Span {
    std::string_view raw_key;  // as written, escapes included
    std::string unescaped;     // only for keys with escapes
    std::string_view value;
    std::string_view key() const { return unescaped.empty() ? raw_key : unescaped; }
  };
  std::vector<Span> m_members;
  std::string m_normalised;
};

// The members a list answer gives a record besides its `id` (answer-only
// keys), read from the record's stored text; appended sorted by key.
using RecordMembers =
    std::function<void(std::int64_t id, const DocumentText& doc, std::vector<Member>& members)>;

// Appends one element of a list answer: the stored text with its `id` and
// `members` spliced in. `doc` and `extra` are scratch space, reused between
// records.
void splice_record(std::string& out, std::int64_t id, std::string_view stored,
                   const RecordMembers& members, DocumentText& doc, std::vector<Member>& extra);

// Sorts members by key, as write() wants them.
void sort_members(std::vector<Member>& members);
// Puts one member into an already sorted list at its place.
void insert_member(std::vector<Member>& members, Member member);

}  // namespace tevaro::store
