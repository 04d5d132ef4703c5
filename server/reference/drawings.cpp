/*
 * Decides whether a text is an acceptable drawing, and produces sample die drawings as Base64
 * PDFs. A check strips any data URL header, refuses oversized text, then walks the Base64 once for
 * its decoded size and leading bytes, which are matched against known file signatures. A sample is
 * built the other way round: page operators first, then numbered PDF objects with a table of their
 * byte offsets, then the encoding. Neither path keeps state between calls.
 */
#include "server/reference/drawings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tevaro::reference {

namespace {

constexpr const char* kNotBase64 = "Креслення пошкоджене: дані не є коректним Base64";
constexpr const char* kTooLarge = "Креслення завелике: дозволено не більше 20 МіБ";
constexpr const char* kWrongKind =
    "Креслення має бути файлом PDF або зображенням (PNG, JPEG, GIF, WebP)";

// Value of one character of the standard alphabet, or -1. The "-" and "_" of the URL-safe variant
// are refused; "=" is dealt with by the caller before it gets here.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Walks the Base64 text once: its decoded size and its first bytes, without
// holding a decoded copy of a drawing of many megabytes. Line breaks are
// allowed (some encoders wrap); padding only at the end.
struct Decoded {
  // Stays false on each early return of the scan; size and head then describe only the part
  // already read.
  bool ok = false;
  std::size_t size = 0;
  // Long enough for the furthest signature tested, "WEBP" at bytes 8 to 11. Later bytes are
  // counted in size but not kept.
  std::array<std::uint8_t, 16> head{};
};

Decoded scan_base64(std::string_view text) {
  Decoded out;
  std::uint32_t bits = 0;
  int count = 0, padding = 0;
  for (char c : text) {
    if (is_space(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return out;  // data after padding
    int v = sextet(c);
    if (v < 0) return out;
    // Four characters gather into 24 bits: "JVBE" is 9, 21, 1, 4, which makes 0x255044, the bytes
    // "%PD".
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      for (int shift = 16; shift >= 0; shift -= 8) {
        if (out.size < out.head.size())
          out.head[out.size] = static_cast<std::uint8_t>(bits >> shift);
        ++out.size;
      }
      bits = 0;
      count = 0;
    }
  }
  // A final group of 2 or 3 characters carries 1 or 2 bytes; 1 is impossible.
  if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return out;
  if (count >= 2) {
    // Shifts a short group to where a full one would sit, so its bytes are read from the top. The
    // "Ri" left over in "JVBERi" becomes 0x462000 and yields one byte, 0x46 or "F"; the spare low
    // bits are dropped.
    bits <<= 6 * (4 - count);
    for (int i = 0; i < count - 1; ++i) {
      if (out.size < out.head.size())
        out.head[out.size] = static_cast<std::uint8_t>(bits >> (16 - 8 * i));
      ++out.size;
    }
  }
  out.ok = true;
  return out;
}

bool starts_with(const Decoded& d, std::string_view magic, std::size_t at = 0) {
  // Keeps the zero filling of head from being compared as data. The index itself isn't checked, so
  // at plus the signature's length must stay within the 16 bytes.
  if (d.size < at + magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i)
    if (d.head[at + i] != static_cast<std::uint8_t>(magic[i])) return false;
  return true;
}

// Goes by the opening bytes only, whatever type a data URL claims. "RIFF" also opens WAV and AVI
// files, hence the second test after the four length bytes.
bool is_document(const Decoded& d) {
  return starts_with(d, "%PDF-") || starts_with(d, "\x89PNG\r\n\x1a\n") ||
         starts_with(d, "\xff\xd8\xff") || starts_with(d, "GIF87a") || starts_with(d, "GIF89a") ||
         (starts_with(d, "RIFF") && starts_with(d, "WEBP", 8));
}

}  // namespace

std::optional<std::string> check_drawing(std::string_view text) {
  // Leading whitespace goes first, or a data URL behind a line break wouldn't be recognised as
  // one.
  std::size_t first = 0;
  while (first < text.size() && is_space(text[first])) ++first;
  text.remove_prefix(first);
  if (text.empty() || text == kHasImage) return std::nullopt;
  if (text.rfind("data:", 0) == 0) {
    auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::string(kNotBase64);
    std::string_view header = text.substr(0, comma);
    // The length test comes first because header.size() - 7 would wrap round for a shorter header.
    if (header.size() < 7 || header.substr(header.size() - 7) != ";base64")
      return std::string(kNotBase64);
    text.remove_prefix(comma + 1);
  }
  // Base64 of 20 MiB is at most this long, whitespace aside: cheaper to
  // refuse a huge text before walking it.
  if (text.size() > kDrawingBodyLimit) return std::string(kTooLarge);
  Decoded d = scan_base64(text);
  // A data URL with nothing after its comma ends here: unlike an empty text, it claims a drawing
  // and has none.
  if (!d.ok || d.size == 0) return std::string(kNotBase64);
  if (d.size > kMaxDrawingBytes) return std::string(kTooLarge);
  if (!is_document(d)) return std::string(kWrongKind);
  return std::nullopt;
}

// ---------------------------------------------------------------- demo drawings

namespace {

constexpr double kPt = 72.0 / 25.4;  // points per millimetre

// Numbers for PDF operators: fixed notation, because PDF syntax has no exponents.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Sizes for people to read: 90 prints as "90" and 3.13 as "3.13", without trailing zeros.
std::string mm(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Text of the standard Helvetica font: only printable ASCII, with the
// string delimiters escaped.
std::string pdf_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) continue;
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string text_at(double x, double y, double size, std::string_view s) {
  return "BT /F1 " + num(size) + " Tf " + num(x) + " " + num(y) + " Td (" + pdf_text(s) +
         ") Tj ET\n";
}

// Coordinates are points from the lower left corner of the sheet, so the headings count down from
// page_h.
std::string page_content(const DieLayout& die) {
  const double page_w = 841.89, page_h = 595.28;
  std::string c;
  c += "0.2 0.2 0.2 RG 1 w 20 20 " + num(page_w - 40) + " " + num(page_h - 40) + " re S\n";
  c += "0 0 0 rg\n";
  c += text_at(36, page_h - 52, 18, "Die drawing " + die.name);
  c += text_at(36, page_h - 72, 10,
               "Z " + std::to_string(die.z) + "   repeat " + mm(die.z * 3.175) + " mm   label " +
                   mm(die.length) + " x " + mm(die.height) + " mm   " + std::to_string(die.around) +
                   " around x " + std::to_string(die.across) + " across");
  c += text_at(36, page_h - 86, 10,
               "gap along " + mm(die.gap_repeat) + " mm   gap across " + mm(die.gap_format) +
                   " mm   web " + mm(die.web_width) + " mm");

  // The repeat (around, along the web) runs left to right, the web width
  // bottom to top, scaled to fit the sheet.
  double repeat = die.around * (die.length + die.gap_repeat);
  // Widened if the labels need more than the stated web: 3 across at 60 + 3 mm take 189, so a web
  // of 200 stays 200.
  double width = std::max(die.web_width, die.across * (die.height + die.gap_format));
  double box_w = page_w - 120, box_h = page_h - 190;
  // The tighter direction sets one scale for both, keeping proportions. The floor of 1.0 avoids
  // dividing by zero for an empty layout; the next line caps small dies at three times life size.
  double scale = std::min(box_w / std::max(repeat, 1.0), box_h / std::max(width, 1.0));
  scale = std::min(scale, 3 * kPt);
  double x0 = 60, y0 = 60;
  // The web outline is dashed; the closing "[] 0 d" restores solid lines, or the labels would be
  // dashed too.
  c += "0.55 0.55 0.55 RG 0.6 w [4 3] 0 d " + num(x0) + " " + num(y0) + " " + num(repeat * scale) +
       " " + num(width * scale) + " re S [] 0 d\n";
  // Centres the rows on the web: (200 - 3 * 60 - 2 * 3) / 2 leaves 7 mm on each side.
  double side = (width - die.across * die.height - (die.across - 1) * die.gap_format) / 2;
  c += "0.8 0.1 0.1 RG 1.2 w\n";
  for (int i = 0; i < die.around; ++i) {
    for (int j = 0; j < die.across; ++j) {
      // Half a gap comes before the first label and half after the last, so consecutive repeats
      // join with one full gap.
      double x = x0 + (die.gap_repeat / 2 + i * (die.length + die.gap_repeat)) * scale;
      double y = y0 + (side + j * (die.height + die.gap_format)) * scale;
      c += num(x) + " " + num(y) + " " + num(die.length * scale) + " " + num(die.height * scale) +
           " re S\n";
    }
  }
  c += "0 0 0 rg\n";
  c += text_at(x0, y0 - 18, 9, "repeat " + mm(repeat) + " mm");
  c += text_at(x0 + repeat * scale + 8, y0 + width * scale / 2, 9, "web " + mm(width) + " mm");
  return c;
}

std::string encode_base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                      (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                      static_cast<std::uint8_t>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  // One byte left gives two characters and "==", two give three and "=": "%" alone becomes "JQ==".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string demo_drawing_base64(const DieLayout& die) {
  std::string content = page_content(die);
  // An object's number is its position plus one, and references such as "5 0 R" are written by
  // hand, so reordering this list breaks them.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.89 595.28] /Resources << /Font << /F1 4 "
      "0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  // The four high bytes in the second line mark the file as binary for tools that would otherwise
  // treat it as text.
  std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Must be noted before the object is appended, since the table gives where each one starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[24];
    // Each table entry has to be exactly 20 bytes, which is why there is a space before the line
    // break; the buffer has room for that and the terminator.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return encode_base64(pdf);
}

}  // namespace tevaro::reference
