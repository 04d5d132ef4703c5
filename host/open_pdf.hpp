#pragma once
// The native command open_pdf_from_bytes: write a document into the user's
// private documents folder and hand it to the desktop's opener. No GTK here.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevaro::host {

// Nothing on success, else the error text the caller sees.
using CommandError = std::optional<std::string>;

struct OpenerSettings {
  // Where documents are written: a folder only this user can enter. It is
  // created (0700) when missing; an existing one must be the user's own.
  std::string documents_dir;
  std::string opener;  // program started with the file path as its only argument
  // Takes ownership of the started child (the host reaps it from its event
  // loop). Without it the child is reaped by a detached wait.
  std::function<void(pid_t)> adopt_child;

  // $XDG_RUNTIME_DIR/tevaro-documents, else <user cache>/tevaro/documents
  // ($XDG_CACHE_HOME, else ~/.cache); TEVARO_HOST_OPENER, else "xdg-open".
  [[nodiscard]] static OpenerSettings from_environment();
};

// "Report.PDF" stays as it is, "scan.png" becomes "scan.png.pdf".
[[nodiscard]] std::string pdf_file_name(std::string_view file_name);

// A name that could leave the documents folder or cannot be a file name at
// all gets this refusal text; nothing otherwise.
[[nodiscard]] CommandError refuse_file_name(std::string_view file_name);

// Starts `program` with `argument` as its only argument, without a shell and
// without waiting for it.
[[nodiscard]] CommandError start_program(const std::string& program, const std::string& argument,
                                         const std::function<void(pid_t)>& adopt_child);

// The n-th candidate name of a document: "Креслення.pdf", then
// "Креслення (2).pdf", "Креслення (3).pdf", ... (the given name stays visible).
[[nodiscard]] std::string numbered_file_name(std::string_view pdf_name, int n);

// Makes sure `dir` exists as a folder of this user that nobody else may
// enter (created 0700 with its missing parents; an existing one is narrowed
// to 0700). Refuses a symbolic link or a folder of another user.
[[nodiscard]] CommandError ensure_private_dir(const std::string& dir);

// Writes the bytes to a new file (mode 0600, created exclusively: never an
// earlier document, never a planted file) in the documents folder, named by
// numbered_file_name, closes it, then starts the opener with the path.
[[nodiscard]] CommandError open_pdf_from_bytes(const std::vector<std::uint8_t>& bytes,
                                               std::string_view file_name,
                                               const OpenerSettings& settings);

// The command as the bridge calls it: `args` is the call's JSON object with
// `bytes` (array of integers 0-255) and `fileName` (text).
[[nodiscard]] CommandError open_pdf_command(const nlohmann::json& args,
                                            const OpenerSettings& settings);

}  // namespace tevaro::host
