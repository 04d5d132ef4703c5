// tevaro-quote [--matrix] [FILE | -]: prices an order from a JSON document of
// calculator inputs and reference lists (standard input without FILE).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/quote/quote.hpp"

namespace {

// Goes to standard output when asked for with --help, and to standard error after a wrong
// argument, so a failed call does not mix it into the JSON.
constexpr const char* kUsage =
    "Використання: tevaro-quote [--matrix] [ФАЙЛ | -]\n"
    "Читає документ JSON з розрахунковими даними (з ФАЙЛУ або стандартного входу)\n"
    "і друкує результат розрахунку як JSON.\n"
    "  --matrix   додати матрицю цін для восьми тиражів\n"
    "Коди виходу: 0 успіх, 1 вхідні дані не прочитано, 2 розрахунок відхилено.\n";

}  // namespace

int main(int argc, char** argv) {
  bool matrix = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // The option may stand before or after the file. A lone "-" is one character long, so it
    // passes the option test below and is kept as the path.
    if (arg == "--matrix") {
      matrix = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "Невідомий параметр: " << arg << "\n" << kUsage;
      return quote::kUnreadable;
    } else if (!path.empty()) {
      std::cerr << "Можна вказати лише один файл\n" << kUsage;
      return quote::kUnreadable;
    } else {
      path = arg;
    }
  }

  std::string text;
  // No path and "-" both mean standard input, which is read to its end before anything is
  // calculated.
  if (path.empty() || path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::cerr << "Не вдалося відкрити файл: " << path << "\n";
      return quote::kUnreadable;
    }
    std::ostringstream buf;
    buf << file.rdbuf();
    text = buf.str();
  }

  quote::Outcome outcome = quote::run(text, matrix);
  // Messages go to standard error, which leaves only the outcome's own text on standard output for
  // a program that reads it.
  if (!outcome.err.empty()) std::cerr << outcome.err << "\n";
  std::cout << outcome.out;
  return outcome.exit_code;
}
