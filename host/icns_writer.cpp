// Writes an Apple icon container from PNG files:
//   tevaro_icns_writer OUT.icns TYPE=FILE.png ...   (TYPE: ic07 128, ic08 256, ic10 1024)
// The format is a big-endian 'icns' header (magic, total length) followed by
// chunks of (four-letter type, length including the 8 header bytes, PNG data).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void put_u32(std::vector<char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.icns TYPE=FILE.png ...\n", argv[0]);
    return 2;
  }
  std::vector<char> body;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.size() < 6 || arg[4] != '=') {
      std::fprintf(stderr, "icns: expected TYPE=FILE, got %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(5), std::ios::binary);
    std::vector<char> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "icns: cannot read %s\n", arg.c_str() + 5);
      return 1;
    }
    if (png.size() < 8 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') {
      std::fprintf(stderr, "icns: %s is not a PNG file\n", arg.c_str() + 5);
      return 1;
    }
    body.insert(body.end(), arg.begin(), arg.begin() + 4);
    put_u32(body, static_cast<std::uint32_t>(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  std::vector<char> file{'i', 'c', 'n', 's'};
  put_u32(file, static_cast<std::uint32_t>(body.size() + 8));
  file.insert(file.end(), body.begin(), body.end());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "icns: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
