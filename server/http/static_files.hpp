#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/http/message.hpp"

namespace tevaro::http {

// Files of the built web UI under one folder. A request path is decoded once;
// "..", NUL, a backslash, an encoded separator or a dotfile refuse it, and the
// resolved file must still lie under the folder after symlinks are followed.
//
// Each file is read once into memory and every answer shares that copy (the
// folder changes only when the UI is deployed; a changed size or time reloads
// it). The precompressed copies the build writes beside a file (name.br,
// name.gz) are sent to a browser that accepts them.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);

  // `raw_rest` is the encoded path after the mount point ("assets/x.js");
  // `accept_encoding` is the request's Accept-Encoding header.
  Response serve(std::string_view raw_rest, std::string_view accept_encoding) const;

 private:
  struct Cached {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    std::shared_ptr<const std::string> bytes;
  };
  // nullptr when the file cannot be read.
  std::shared_ptr<const std::string> load(const std::filesystem::path& file) const;

  std::filesystem::path m_root;
  mutable std::mutex m_mutex;
  mutable std::map<std::string, Cached> m_cache;
};

std::string_view content_type_for(const std::filesystem::path& file);

// Whether a browser that sent this Accept-Encoding takes `coding` ("gzip",
// "br"): listed, or covered by "*", and not with q=0.
bool accepts_encoding(std::string_view accept_encoding, std::string_view coding);

// Whether the name carries the build's content hash ("index-pT364f_F.js"),
// so it never changes under that name.
bool content_hashed(std::string_view relative_path);

}  // namespace tevaro::http
