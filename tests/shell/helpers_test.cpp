/*
 * Checks the text, chance and file-name helpers with literal inputs and mostly exact results. The
 * Japanese literals take two bytes a character here, and the counting and cutting cases depend on
 * that.
 */
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "shell/helpers.h"

TEST(CountMbcsChars, CountsCharactersAsThePlayerSeesThem) {
  struct Case {
    std::string text;
    int expected;
  };
  // The newline in the first row adds nothing, so three characters give 3.
  const Case cases[] = {
      {"あいう\n", 3},
      {"ab", 2},
      {std::string("あい") + "\xB1", 3},  // half-width katakana is one byte
      {std::string("\x81"), 1},           // a lead byte at the end
      {std::string("\x81") + " ", 2},     // a lead byte before a non-trail byte
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountMbcsChars(c.text.c_str()), c.expected) << c.text;
}

TEST(RandPercent, BoundsAreNeverAndAlways) {
  // The fixed seed comes before the draws so that the wide bounds around 5000 are tested on a
  // repeatable sequence.
  GameSRand(7);
  int zero = 0, hundred = 0, half = 0;
  for (int i = 0; i < 10000; ++i) {
    zero += RandPercent(0);
    hundred += RandPercent(100);
    half += RandPercent(50);
  }
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(hundred, 10000);
  EXPECT_GT(half, 4000);
  EXPECT_LT(half, 6000);
}

TEST(FileExt, ReplaceAndGet) {
  std::string out = "untouched";
  EXPECT_TRUE(ReplaceFileExt(out, "bgm\\Title.mid", "ogg"));
  EXPECT_EQ(out, "bgm\\Title.ogg");
  EXPECT_TRUE(ReplaceFileExt(out, "dir.d\\file", "ogg"));  // the last '.' of the whole path
  EXPECT_EQ(out, "dir.ogg");
  // Without a dot the call returns false but still copies the name to out, whereas GetFileExt
  // leaves its output untouched on failure.
  EXPECT_FALSE(ReplaceFileExt(out, "bgm\\Title", "ogg"));
  EXPECT_EQ(out, "bgm\\Title");
  // A null extension removes the dot as well.
  EXPECT_TRUE(ReplaceFileExt(out, "a.mid", nullptr));
  EXPECT_EQ(out, "a");
  // A name far longer than any buffer is handled whole.
  std::string longName(10000, 'x');
  EXPECT_TRUE(ReplaceFileExt(out, (longName + ".mid").c_str(), "stg"));
  EXPECT_EQ(out, longName + ".stg");

  std::string ext = "untouched";
  EXPECT_FALSE(GetFileExt(ext, "bgm\\Title"));
  EXPECT_EQ(ext, "untouched");
  EXPECT_TRUE(GetFileExt(ext, "a.b.mid"));
  EXPECT_EQ(ext, "mid");
  // A dot at the very end counts as an extension of no characters, so the call succeeds.
  EXPECT_TRUE(GetFileExt(ext, "name."));
  EXPECT_EQ(ext, "");
}

TEST(FormatString, CutsLongTextAtACharacterBoundary) {
  std::string out;
  FormatString(out, "%d-%s", 12, "ab");
  EXPECT_EQ(out, "12-ab");
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "あ";  // 6000 bytes
  FormatString(out, "x%s", big.c_str());
  // The leading x makes the length odd: 1 + 2 * 2559 = 5119, and one more character would reach
  // 5121.
  EXPECT_EQ(out.size(), 5119u);  // "x" and 2559 whole characters
  // Ending on the character's second byte shows that the cut did not split it.
  EXPECT_EQ(out.back(), big.back());

  Vector<std::string> lines;
  AddMessage(lines, "%s", big.c_str());
  AddMessage(lines, "%d", 5);
  ASSERT_EQ(lines.size(), 2u);
  // AddMessage cuts sooner: 254 bytes are 127 two-byte characters.
  EXPECT_EQ(lines[0].size(), 254u);
  EXPECT_EQ(lines[1], "5");
}
