#pragma once
// tevaro-quote: one JSON document of calculator inputs and reference lists in,
// the calculation result as JSON out.
#include <string>
#include <string_view>

namespace quote {

enum ExitCode { kOk = 0, kUnreadable = 1, kRefused = 2 };

struct Outcome {
  int exit_code = kOk;
  std::string out;  // the result document (standard output)
  std::string err;  // the message (standard error)
};

// `with_matrix` adds the eight price-matrix rows as `matrix`.
Outcome run(std::string_view document, bool with_matrix);

}  // namespace quote
