/*
 * Converts bytes to and from Base64 and percent-encodes UTF-8 text for use in a URI component.
 * Both encoders share one template, while the decoder collects six bits per symbol and emits a
 * byte whenever eight are ready. Input that cannot be converted yields nullopt, never a partial
 * result.
 */
#include "ui/core/encoding.hpp"

namespace ui {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

template <class It>
std::string encode_range(It begin, It end) {
  std::string out;
  // Rounds up to whole groups of three: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
  out.reserve(static_cast<std::size_t>(end - begin + 2) / 3 * 4);
  while (end - begin >= 3) {
    // The cast to uint8_t comes first because char may be signed; a byte such as 0xFF would
    // otherwise widen to a value with all upper bits set and spoil its neighbours.
    unsigned v = (unsigned(std::uint8_t(begin[0])) << 16) |
                 (unsigned(std::uint8_t(begin[1])) << 8) | unsigned(std::uint8_t(begin[2]));
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
    begin += 3;
  }
  auto rest = end - begin;
  if (rest == 1) {
    // A single byte fills two symbols, the second padded with zero bits: "f" (0x66) splits into 25
    // and 32, giving "Zg==".
    unsigned v = unsigned(std::uint8_t(begin[0])) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    unsigned v = (unsigned(std::uint8_t(begin[0])) << 16) | (unsigned(std::uint8_t(begin[1])) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  return encode_range(bytes.begin(), bytes.end());
}
std::string base64_encode(const Bytes& bytes) {
  return encode_range(bytes.begin(), bytes.end());
}

std::optional<Bytes> base64_decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  unsigned acc = 0;
  int bits = 0;
  std::size_t symbols = 0, padding = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding) return std::nullopt;  // data after padding
    int v = b64_value(c);
    if (v < 0) return std::nullopt;
    ++symbols;
    // acc is never cleared. Bits already emitted drift upwards and drop off the unsigned value,
    // and the 0xFF mask below hides them.
    acc = (acc << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // One symbol beyond a full group carries six bits, too few for a byte. Padding may be absent,
  // but if present it must complete the group: "JVBERi0=" has 7 + 1 = 8.
  if (symbols % 4 == 1 || padding > 2 || (padding && (symbols + padding) % 4 != 0))
    return std::nullopt;
  return out;
}

std::optional<std::string> uri_encode_component(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
                 c == '\'' || c == '(' || c == ')';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace ui
