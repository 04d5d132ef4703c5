/*
 * Turns a JSON command from a web page into a PDF file on disk and starts a viewer on it.
 * open_pdf_command checks the argument types and collects the bytes; open_pdf_from_bytes then
 * refuses bad names, prepares the private folder, creates a file under a free name, writes and
 * closes it, and passes its path to start_program. The order matters: nothing touches the disk
 * until arguments and name are accepted, and the viewer starts only after the file is complete.
 * Errors travel back as text, with an empty optional meaning success.
 */
#include "host/open_pdf.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tevaro::host {
namespace {

// The text is copied into a string at once, because a later strerror call may overwrite its
// buffer.
std::string os_error(int number) {
  return std::strerror(number);
}

// Only ASCII capitals are folded, by hand, so the result does not depend on the locale: ".PDF" and
// ".Pdf" match, while "notpdf" fails at the dot.
bool ends_with_pdf(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  const char* pdf = ".pdf";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != pdf[i]) return false;
  }
  return true;
}

// A relative value counts as unset, so a folder never depends on the current directory.
std::string absolute_env(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// Opens `path` as a folder without following a link in its last step.
int open_dir(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

OpenerSettings OpenerSettings::from_environment() {
  OpenerSettings settings;
  // The runtime folder is the user's own (0700, emptied at logout); the cache
  // folder is the fallback where a session has none.
  if (std::string runtime = absolute_env("XDG_RUNTIME_DIR"); !runtime.empty()) {
    settings.documents_dir = runtime + "/tevaro-documents";
  } else {
    std::string cache = absolute_env("XDG_CACHE_HOME");
    if (cache.empty()) {
      std::string home = absolute_env("HOME");
      // Without a usable HOME the path becomes /nonexistent/.cache/tevaro/documents, which is
      // still absolute, as ensure_private_dir demands.
      cache = (home.empty() ? std::string("/nonexistent") : home) + "/.cache";
    }
    settings.documents_dir = cache + "/tevaro/documents";
  }
  const char* opener = std::getenv("TEVARO_HOST_OPENER");
  settings.opener = opener && *opener ? opener : "xdg-open";
  return settings;
}

std::string pdf_file_name(std::string_view file_name) {
  std::string name(file_name);
  if (!ends_with_pdf(file_name)) name += ".pdf";
  return name;
}

CommandError refuse_file_name(std::string_view name) {
  if (name.empty()) return "Назва файлу порожня";
  // A JSON string can carry a zero character, and c_str() would cut the name there, so the file
  // created would differ from the name checked.
  if (name.find('\0') != std::string_view::npos) return "Назва файлу містить нульовий символ";
  // The name comes from a web page: it names a file inside the documents
  // folder and nothing else.
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "Назва файлу не може містити роздільник шляху";
  // Any ".." is refused, even inside a name such as "a..b".
  if (name.find("..") != std::string_view::npos) return "Назва файлу не може містити \"..\"";
  return std::nullopt;
}

CommandError start_program(const std::string& program, const std::string& argument,
                           const std::function<void(pid_t)>& adopt_child) {
  // The exec interface wants non-const pointers, hence the casts. The array must end with a null
  // pointer, and both strings must outlive the spawn call.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc and not errno is turned into text. A
  // program name without a slash is looked up in PATH.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return os_error(rc);
  if (adopt_child) {
    // From here the callback must reap the child; no waiting thread is started in this case.
    adopt_child(pid);
  } else {
    // Never leave a zombie behind, and never wait for the viewer.
    std::thread([pid] {
      int status = 0;
      // A signal can interrupt waitpid, and giving up then would leave the child unreaped.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return std::nullopt;
}

std::string numbered_file_name(std::string_view pdf_name, int n) {
  if (n <= 1) return std::string(pdf_name);
  // The name must have at least four characters, or size() - 4 wraps around. pdf_file_name
  // guarantees this by ending every name in a four-character extension. "Креслення.PDF" with n = 2
  // gives "Креслення (2).PDF".
  std::string_view stem = pdf_name.substr(0, pdf_name.size() - 4);
  std::string_view extension = pdf_name.substr(pdf_name.size() - 4);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

CommandError ensure_private_dir(const std::string& dir) {
  if (dir.empty() || dir.front() != '/') return "Тека документів має бути абсолютним шляхом";
  // Missing parents are made 0700 too: nothing on the way is shared by us.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    // For "/a/b" the prefixes are "/a" and then "/a/b"; the search starts at 1 to skip the root.
    // When no slash is left, substr takes the whole path and the loop ends after that mkdir.
    std::string prefix = dir.substr(0, slash);
    // EEXIST says only that something has this name, possibly a file or a link. For the last step,
    // open_dir settles that.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
    if (slash == std::string::npos) break;
  }
  int fd = open_dir(dir);
  if (fd < 0)
    return errno == ENOTDIR || errno == ELOOP ? "Тека документів «" + dir + "» не є текою"
                                              : os_error(errno);
  struct stat st {};
  CommandError refused;
  // Owner and mode are read and changed through the descriptor, so both concern the very folder
  // that was opened. Mode 0755 has group and other bits (0755 & 077 = 055) and is narrowed, while
  // 0700 is left alone.
  if (::fstat(fd, &st) != 0) {
    refused = os_error(errno);
  } else if (st.st_uid != ::geteuid()) {
    refused = "Тека документів «" + dir + "» належить іншому користувачеві";
  } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    refused = os_error(errno);
  }
  ::close(fd);
  return refused;
}

CommandError open_pdf_from_bytes(const std::vector<std::uint8_t>& bytes, std::string_view file_name,
                                 const OpenerSettings& settings) {
  if (auto refused = refuse_file_name(file_name)) return refused;
  if (auto refused = ensure_private_dir(settings.documents_dir)) return refused;
  int dir = open_dir(settings.documents_dir);
  if (dir < 0) return os_error(errno);

  // Exclusive create: an earlier document of the same name stays as it is
  // (its viewer may still show it) and nothing planted is ever written to.
  const std::string pdf_name = pdf_file_name(file_name);
  constexpr int kMaxNumbered = 10000;
  std::string name;
  int fd = -1;
  for (int n = 1; n <= kMaxNumbered && fd < 0; ++n) {
    name = numbered_file_name(pdf_name, n);
    // O_EXCL makes an existing link count as taken too, even a dangling one, so the loop moves on
    // to the next number.
    fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a taken name is worth another try; other errors would repeat for each number.
    if (fd < 0 && errno != EEXIST) break;
  }
  // Saved before close(dir), which may change errno. If it is still EEXIST, all 10000 names were
  // taken.
  int open_error = errno;
  ::close(dir);
  if (fd < 0)
    return open_error == EEXIST ? "Забагато документів з назвою «" + pdf_name + "»"
                                : os_error(open_error);
  std::string path = settings.documents_dir;
  if (path.back() != '/') path += '/';
  path += name;

  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may accept fewer bytes than offered, so each round continues at the offset reached so
    // far. Empty input skips the loop and leaves an empty file.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the cause of the failed write is kept first.
      int error = errno;
      ::close(fd);
      return os_error(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // Closed before the viewer gets the path, so it never sees a partial file.
  if (::close(fd) != 0 && errno != EINTR) return os_error(errno);
  // If the opener cannot be started, its error is returned but the finished file stays in the
  // folder.
  return start_program(settings.opener, path, settings.adopt_child);
}

CommandError open_pdf_command(const nlohmann::json& args, const OpenerSettings& settings) {
  if (!args.is_object()) return "Аргументи команди мають бути об'єктом з полями bytes і fileName";
  auto name = args.find("fileName");
  if (name == args.end() || !name->is_string()) return "Поле fileName має бути текстом";
  auto bytes_value = args.find("bytes");
  if (bytes_value == args.end() || !bytes_value->is_array())
    return "Поле bytes має бути масивом байтів";
  std::vector<std::uint8_t> bytes;
  bytes.reserve(bytes_value->size());
  for (const auto& item : *bytes_value) {
    // The parser stores non-negative numbers as unsigned, and the second test admits signed values
    // built in code. 256 and -1 fail the range, and 1.5 is a float, so it matches neither type.
    // The check must precede the cast, which would turn 256 into 0.
    bool in_range = (item.is_number_unsigned() && item.get<std::uint64_t>() <= 255) ||
                    (item.is_number_integer() && item.get<std::int64_t>() >= 0 &&
                     item.get<std::int64_t>() <= 255);
    if (!in_range) return "Поле bytes має містити лише цілі числа від 0 до 255";
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return open_pdf_from_bytes(bytes, name->get<std::string>(), settings);
}

}  // namespace tevaro::host
