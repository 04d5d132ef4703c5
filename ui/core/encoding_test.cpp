/*
 * Pins the codecs with round trips, known encodings and inputs that must be refused.
 */
#include "ui/core/encoding.hpp"

#include <gtest/gtest.h>

namespace {

std::string text_of(const ui::Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(Encoding, Base64RoundTripsAndIsLenientLikeAtob) {
  // Lengths 0 to 4 cover every remainder of the three-byte grouping. The last string is given its
  // length explicitly, because construction from a plain literal would stop at the leading zero
  // byte.
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "Олена",
                                                       std::string("\0\xff\x10", 3)}) {
    auto back = ui::base64_decode(ui::base64_encode(s));
    ASSERT_TRUE(back) << s;
    EXPECT_EQ(text_of(*back), s);
  }
  EXPECT_EQ(ui::base64_encode(std::string_view("%PDF-")), "JVBERi0=");
  EXPECT_EQ(text_of(*ui::base64_decode("JVBE Ri0\n")), "%PDF-")
      << "white space and missing padding";
  EXPECT_FALSE(ui::base64_decode("JVB*")) << "foreign character";
  // Five symbols are one full group plus a single symbol, which cannot form a byte.
  EXPECT_FALSE(ui::base64_decode("JVBER")) << "impossible length";
  EXPECT_FALSE(ui::base64_decode("JV=BE")) << "data after padding";
}

TEST(Encoding, UriComponentMatchesEncodeUriComponent) {
  EXPECT_EQ(*ui::uri_encode_component("Олена !~*()'-_.a b&=/?#+"),
            "%D0%9E%D0%BB%D0%B5%D0%BD%D0%B0%20!~*()'-_.a%20b%26%3D%2F%3F%23%2B");
  EXPECT_FALSE(ui::uri_encode_component("\xff")) << "invalid UTF-8, where the browser throws";
}

TEST(Encoding, Utf8CodePoints) {
  auto cps = ui::utf8_decode("Ніж-1");
  EXPECT_EQ(cps.size(), 5u);
  EXPECT_EQ(cps[0], U'Н');
  EXPECT_EQ(ui::utf8_encode(U'ї'), "ї");
  // These three bytes would decode to U+D800, which UTF-8 does not allow.
  EXPECT_FALSE(ui::is_valid_utf8("\xed\xa0\x80")) << "surrogate";
}

}  // namespace
