#include <gtest/gtest.h>

#include <string>

#include "platform/core/text.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

}  // namespace

// Japanese literals in the source reach the program as CP932 bytes.
TEST(Cp932Literals, AreCp932Bytes) {
  EXPECT_EQ(std::string("エラー"), Bytes({0x83, 0x47, 0x83, 0x89, 0x81, 0x5B}));
  EXPECT_EQ(std::string("ゲーム"), Bytes({0x83, 0x51, 0x81, 0x5B, 0x83, 0x80}));
  // A trail byte 0x5C survives as part of its character.
  EXPECT_EQ(std::string("ソ"), Bytes({0x83, 0x5C}));
}

TEST(Cp932, RoundTripsThroughUtf8) {
  std::string utf8;
  ASSERT_TRUE(Cp932ToUtf8("wave\\カーソル移動.wav", utf8));
  EXPECT_EQ(utf8, U8(u8"wave\\カーソル移動.wav"));
  std::string back;
  ASSERT_TRUE(Utf8ToCp932(utf8, back));
  EXPECT_EQ(back, std::string("wave\\カーソル移動.wav"));
  // Windows extensions: the circled digit and the NEC row.
  ASSERT_TRUE(Cp932ToUtf8(Bytes({0x87, 0x40}), utf8));
  EXPECT_EQ(utf8, U8(u8"①"));
  // Half-width katakana are single bytes.
  ASSERT_TRUE(Cp932ToUtf8(Bytes({0xB1}), utf8));
  EXPECT_EQ(utf8, U8(u8"ｱ"));
}

TEST(Cp932, BadInputIsReported) {
  std::string out;
  EXPECT_FALSE(Cp932ToUtf8(Bytes({'a', 0x81}), out));               // cut lead byte
  EXPECT_FALSE(Utf8ToCp932(std::string("\xF0\x9F\x98\x80"), out));  // no CP932 form
  EXPECT_EQ(Cp932ToUtf8Lossy(Bytes({'a', 0x81})), "a?");
  EXPECT_EQ(Utf8ToCp932Lossy(std::string("a\xF0\x9F\x98\x80"
                                         "b"))
                .front(),
            'a');
}

TEST(Cp932, LeadAndTrailTests) {
  EXPECT_TRUE(IsSjisLead(0x81));
  EXPECT_TRUE(IsSjisLead(0x9F));
  EXPECT_TRUE(IsSjisLead(0xE0));
  EXPECT_TRUE(IsSjisLead(0xFC));
  EXPECT_FALSE(IsSjisLead(0xA1));  // half-width katakana
  EXPECT_FALSE(IsSjisLead(0x80));
  EXPECT_TRUE(IsSjisTrail(0x40));
  EXPECT_TRUE(IsSjisTrail(0x5C));
  EXPECT_FALSE(IsSjisTrail(0x7F));
  EXPECT_FALSE(IsSjisTrail(0xFD));
}

TEST(Utf8, Validity) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8(U8(u8"データ")));
  EXPECT_FALSE(IsValidUtf8(std::string("データ")));      // CP932 bytes
  EXPECT_FALSE(IsValidUtf8(Bytes({0xC0, 0x80})));        // overlong
  EXPECT_FALSE(IsValidUtf8(Bytes({0xED, 0xA0, 0x80})));  // surrogate
}
