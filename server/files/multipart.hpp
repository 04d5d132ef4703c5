#pragma once
// A streaming reader of multipart/form-data bodies: the bytes go in as they
// arrive and come out part by part, so a file part never has to fit in
// memory. Only the current part's headers and a delimiter's length of
// undecided bytes are held.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tevaro::files {

// Why a body was refused: an HTTP status and its Ukrainian text.
struct Refusal {
  int status = 400;
  std::string text;
};

struct PartHeader {
  std::string name;                     // the form field's name
  std::optional<std::string> filename;  // present for a file field (as the client sent it)
  std::string content_type;
};

class MultipartReader {
 public:
  struct Events {
    std::function<std::optional<Refusal>(const PartHeader&)> begin;
    std::function<std::optional<Refusal>(std::string_view bytes)> data;
    std::function<std::optional<Refusal>()> end;
  };

  MultipartReader(std::string boundary, Events events);

  // The next bytes of the body; a refusal stops the reader for good.
  std::optional<Refusal> feed(std::string_view bytes);
  // Whether the closing delimiter was read.
  bool complete() const { return m_state == State::done; }

 private:
  enum class State { preamble, after_delimiter, headers, body, done, failed };
  std::optional<Refusal> step(bool& progressed);
  std::optional<Refusal> fail(std::string text);

  std::string m_delimiter;  // "\r\n--" + boundary
  Events m_events;
  std::string m_pending;
  std::size_t m_preamble_seen = 0;
  State m_state = State::preamble;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or
// nullopt when the type is another or the boundary is missing or invalid.
std::optional<std::string> boundary_of(std::string_view content_type);

// A file name as it may be shown and offered for download: the last part of
// any path, without control characters or invalid UTF-8, no leading dots,
// at most 200 bytes; "файл" when nothing is left. It is never used as a path.
std::string safe_file_name(std::string_view sent);

}  // namespace tevaro::files
