#pragma once

#include <filesystem>
#include <string_view>

#include "server/http/message.hpp"

namespace tevaro::http {

// Files of the built web UI under one folder. A request path is decoded once;
// "..", NUL, a backslash or an encoded separator refuse it, and the resolved
// file must still lie under the folder after symlinks are followed.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);

  // `raw_rest` is the encoded path after the mount point ("assets/x.js").
  Response serve(std::string_view raw_rest, bool head_only) const;

 private:
  std::filesystem::path m_root;
};

std::string_view content_type_for(const std::filesystem::path& file);

}  // namespace tevaro::http
