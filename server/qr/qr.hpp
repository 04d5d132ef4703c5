#pragma once
// QR images of roll barcodes, drawn by the plant server itself so that no
// outside service sees the plant's codes.

#include <optional>
#include <string>
#include <string_view>

#include "server/family.hpp"

namespace tevaro::qr {

struct Image {
  std::string content_type;
  std::string bytes;
};

struct Request {
  int width = 0, height = 0;
  std::string data;
  std::string format;  // "png" or "svg"
  std::uint32_t background = 0xffffff;
  std::uint32_t colour = 0x000000;
};

// Reads the query of the image path: size "120x120" (or "120"), data,
// format (png, svg; jpeg and jpg are answered as PNG), bgcolor as "ffffff".
// The error is the Ukrainian refusal text.
struct Parsed {
  std::optional<Request> request;
  std::string error;
};
Parsed parse_request(std::optional<std::string> size, std::optional<std::string> data,
                     std::optional<std::string> format, std::optional<std::string> bgcolor);

// The image; nullopt with `error` set when the data does not fit a QR code
// or the code does not fit the size.
std::optional<Image> draw(const Request& request, std::string& error);

inline constexpr int kMinSize = 10;
inline constexpr int kMaxSize = 1000;

// GET /v1/create-qr-code/ (session required).
Family family();

}  // namespace tevaro::qr
