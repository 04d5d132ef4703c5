/*
 * Receives one uploaded file with its form fields and stores it under a random id. write feeds the
 * body to MultipartReader, whose callbacks begin, data and end write the file part to a partial
 * file and collect the other fields in m_upload. After the last write the caller asks finished
 * whether the upload is usable, then calls commit, which renames the partial file to its final
 * path. Until commit succeeds, a refusal or the destructor removes the partial file through
 * discard.
 */
#include "server/files/upload.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

namespace tevaro::files {

namespace {

constexpr std::string_view kPartialPrefix = ".upload-";
constexpr std::size_t kFieldLimit = 1024;
constexpr int kPartLimit = 16;

}  // namespace

FileFolder::FileFolder(std::filesystem::path dir) : m_dir(std::move(dir)) {
  std::error_code ec;
  std::filesystem::create_directories(m_dir, ec);
  if (ec) throw std::runtime_error("не вдалося створити теку файлів " + m_dir.string());
  std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  // Partial files left by an earlier run are removed here, so the folder must be constructed
  // before any sink starts writing into it.
  for (const auto& entry : std::filesystem::directory_iterator(m_dir, ec)) {
    if (entry.path().filename().string().rfind(kPartialPrefix, 0) == 0) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
}

bool FileFolder::is_id(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string FileFolder::new_id() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  // 16 bytes become 32 lowercase hex digits, exactly the form is_id accepts.
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char out[33];
  sodium_bin2hex(out, sizeof out, bytes, sizeof bytes);
  return out;
}

// The callbacks capture this, so in a copied or moved sink they would still refer to the old
// object.
UploadSink::UploadSink(const FileFolder& folder, std::string boundary, std::uint64_t file_limit,
                       std::string too_large_text)
    : m_folder(folder),
      m_reader(std::move(boundary),
               {[this](const PartHeader& p) { return begin(p); },
                [this](std::string_view b) { return data(b); }, [this] { return end(); }}),
      m_limit(file_limit),
      m_too_large(std::move(too_large_text)) {}

UploadSink::~UploadSink() {
  if (!m_committed) discard();
}

// Resetting m_fd and m_partial makes a second call harmless, as when a refused write is followed
// by the destructor.
void UploadSink::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_partial.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_partial, ec);
    m_partial.clear();
  }
}

std::optional<http::Response> UploadSink::write(std::string_view bytes) {
  if (auto refusal = m_reader.feed(bytes)) {
    discard();
    return http::text(refusal->status, refusal->text);
  }
  return std::nullopt;
}

std::optional<Refusal> UploadSink::begin(const PartHeader& part) {
  if (++m_parts > kPartLimit) return Refusal{400, "Забагато полів у формі завантаження"};
  if (part.name == "file" && part.filename) {
    if (m_has_file) return Refusal{400, "Завантажуйте один файл за раз"};
    m_has_file = true;
    m_in_file = true;
    m_upload.id = FileFolder::new_id();
    m_upload.file_name = safe_file_name(*part.filename);
    // The partial file lies in the same folder as the final one, so commit can rename it without
    // copying.
    m_partial = m_folder.dir() / (std::string(kPartialPrefix) + m_upload.id);
    m_fd = ::open(m_partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) {
      std::cerr << "upload: cannot create " << m_partial << ": " << std::strerror(errno)
                << std::endl;
      // With the path cleared, discard does not remove a file this sink did not create.
      m_partial.clear();
      return Refusal{500, "Не вдалося зберегти файл на сервері"};
    }
    return std::nullopt;
  }
  if (part.filename) return Refusal{400, "Файл має бути в полі file"};
  m_field = &m_upload.fields[part.name];
  // A repeated field name starts over, so the last value wins.
  m_field->clear();
  return std::nullopt;
}

std::optional<Refusal> UploadSink::data(std::string_view bytes) {
  if (m_in_file) {
    m_upload.size += bytes.size();
    // The size is checked before writing: with a limit of 10, chunks of 6 and 6 bytes are refused
    // at 12 and the second is never written.
    if (m_upload.size > m_limit) return Refusal{413, m_too_large};
    while (!bytes.empty()) {
      ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        std::cerr << "upload: write failed: " << std::strerror(errno) << std::endl;
        return Refusal{507, "Недостатньо місця для збереження файлу"};
      }
      // write may take only part of the bytes, so the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
  }
  if (m_field) {
    if (m_field->size() + bytes.size() > kFieldLimit) {
      return Refusal{400, "Поле форми завантаження задовге"};
    }
    m_field->append(bytes);
  }
  return std::nullopt;
}

std::optional<Refusal> UploadSink::end() {
  if (m_in_file) {
    m_in_file = false;
    // The answer says the file is stored: it must survive a power cut.
    if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
      m_fd = -1;
      return Refusal{500, "Не вдалося зберегти файл на сервері"};
    }
    m_fd = -1;
  }
  m_field = nullptr;
  return std::nullopt;
}

std::optional<Upload> UploadSink::finished(http::Response& refusal) const {
  if (!m_reader.complete()) {
    refusal = http::text(400, "Некоректне тіло multipart/form-data");
    return std::nullopt;
  }
  // m_partial is also empty after commit or discard, so finished must be called before commit.
  if (!m_has_file || m_partial.empty()) {
    refusal = http::text(400, "Оберіть файл для завантаження (поле file)");
    return std::nullopt;
  }
  return m_upload;
}

bool UploadSink::commit() {
  std::error_code ec;
  std::filesystem::rename(m_partial, m_folder.path_of(m_upload.id), ec);
  if (ec) {
    discard();
    return false;
  }
  // Clearing the path and setting m_committed keep the destructor from touching the stored file.
  m_partial.clear();
  m_committed = true;
  // end synced only the file's contents; syncing the folder makes the new name last as well.
  int dir = ::open(m_folder.dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace tevaro::files
