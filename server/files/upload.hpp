#pragma once
// The private folder of uploaded files and the sink that streams one
// multipart upload into it. A file is stored under a generated name (32 hex
// digits); the name the client gave is kept only as data.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/files/multipart.hpp"
#include "server/http/message.hpp"

namespace tevaro::files {

class FileFolder {
 public:
  // Creates the folder (owner only) and removes partial files a crash left.
  explicit FileFolder(std::filesystem::path dir);
  const std::filesystem::path& dir() const { return m_dir; }
  // The stored file of an id; only ever called with an id that is_id accepts.
  std::filesystem::path path_of(std::string_view id) const { return m_dir / std::string(id); }

  static bool is_id(std::string_view text);
  static std::string new_id();

 private:
  std::filesystem::path m_dir;
};

// What one upload carried, once its body was read whole.
struct Upload {
  std::string id;
  std::string file_name;  // safe_file_name of what the client sent
  std::uint64_t size = 0;
  std::map<std::string, std::string> fields;  // the text fields by name
};

// Streams the body into a partial file beside the stored ones. Only the
// field named "file" may carry a file; text fields are small. Destroyed
// before commit(), it removes the partial file.
class UploadSink final : public http::BodySink {
 public:
  UploadSink(const FileFolder& folder, std::string boundary, std::uint64_t file_limit,
             std::string too_large_text);
  ~UploadSink() override;

  std::optional<http::Response> write(std::string_view bytes) override;

  // After the whole body: the upload, or the refusal (no file, a malformed body).
  std::optional<Upload> finished(http::Response& refusal) const;
  // Moves the file to its stored name; false (and the partial file gone) on failure.
  bool commit();

 private:
  std::optional<Refusal> begin(const PartHeader& part);
  std::optional<Refusal> data(std::string_view bytes);
  std::optional<Refusal> end();
  void discard();

  const FileFolder& m_folder;
  MultipartReader m_reader;
  std::uint64_t m_limit;
  std::string m_too_large;
  Upload m_upload;
  std::filesystem::path m_partial;
  int m_fd = -1;
  bool m_has_file = false;
  bool m_in_file = false;
  std::string* m_field = nullptr;
  int m_parts = 0;
  bool m_committed = false;
};

}  // namespace tevaro::files
