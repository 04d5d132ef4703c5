#pragma once
// The native command open_pdf_from_bytes: write a document into the system
// temporary directory and hand it to the desktop's opener. No GTK here.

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
  std::string temp_dir;  // the system temporary directory
  std::string opener;    // program started with the file path as its only argument
  // Takes ownership of the started child (the host reaps it from its event
  // loop). Without it the child is reaped by a detached wait.
  std::function<void(pid_t)> adopt_child;

  // TMPDIR (else /tmp) and TEVARO_HOST_OPENER (else "xdg-open").
  [[nodiscard]] static OpenerSettings from_environment();
};

// "Report.PDF" stays as it is, "scan.png" becomes "scan.png.pdf".
[[nodiscard]] std::string pdf_file_name(std::string_view file_name);

// A name that could leave the temporary directory or cannot be a file name
// at all gets this refusal text; nothing otherwise.
[[nodiscard]] CommandError refuse_file_name(std::string_view file_name);

// Starts `program` with `argument` as its only argument, without a shell and
// without waiting for it.
[[nodiscard]] CommandError start_program(const std::string& program, const std::string& argument,
                                         const std::function<void(pid_t)>& adopt_child);

// Writes the bytes to <temp_dir>/<pdf_file_name>, replacing an earlier file of
// that name, closes it, then starts the opener with the path.
[[nodiscard]] CommandError open_pdf_from_bytes(const std::vector<std::uint8_t>& bytes,
                                               std::string_view file_name,
                                               const OpenerSettings& settings);

// The command as the bridge calls it: `args` is the call's JSON object with
// `bytes` (array of integers 0-255) and `fileName` (text).
[[nodiscard]] CommandError open_pdf_command(const nlohmann::json& args,
                                            const OpenerSettings& settings);

}  // namespace tevaro::host
