// The BMP decoder: the public picture suite (good pictures decode to their
// reference renderings, bad ones are refused), and fixtures for the cases
// the game's files meet.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/bmp.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The suite lies in shared/testdata beside the checkout (or where
// VT_BMPSUITE points).
std::string SuiteDir() {
  if (const char* env = std::getenv("VT_BMPSUITE")) return env;
  // Climbs from this source file's folder towards the root and takes the first parent that holds
  // the suite. The test for an empty path ends the climb when the compiler was given a relative
  // file name: "tests/platform", "tests", then nothing.
  for (fs::path p = fs::path(__FILE__).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    fs::path candidate = p / "shared" / "testdata" / "bmpsuite";
    if (fs::exists(candidate / "good")) return candidate.string();
  }
  return "";
}

BmpError DecodeString(const std::string& bytes, BmpImage& img) {
  return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img);
}

BmpError DecodeFile(const std::string& path, BmpImage& img) { return DecodeString(TempGameDir::ReadFile(path), img); }

// Overwrites four bytes in little-endian order, as BMP headers store them, whatever the machine's
// own order: 257 becomes 01 01 00 00. The string must already reach past at + 3.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(BmpSuite, GoodPicturesDecodeToTheirReferencePixels) {
  const std::string dir = SuiteDir();
  // A checkout without the suite skips the test instead of failing it.
  if (dir.empty()) GTEST_SKIP() << "the BMP suite is not here";
  // The suite's table; pal8nonsquare is compared with its stored pixels
  // (-e), the -v picture being its stretched display.
  const std::pair<const char*, const char*> table[] = {
      {"pal1", "pal1"},
      {"pal1wb", "pal1"},
      {"pal1bg", "pal1bg"},
      {"pal4", "pal4"},
      {"pal4gs", "pal4gs"},
      {"pal4rle", "pal4"},
      {"pal8", "pal8"},
      {"pal8-0", "pal8"},
      {"pal8gs", "pal8gs"},
      {"pal8rle", "pal8"},
      {"pal8w126", "pal8w126"},
      {"pal8w125", "pal8w125"},
      {"pal8w124", "pal8w124"},
      {"pal8topdown", "pal8"},
      {"pal8nonsquare", "pal8nonsquare-e"},
      {"pal8os2", "pal8"},
      {"pal8v4", "pal8"},
      {"pal8v5", "pal8"},
      {"rgb16", "rgb16"},
      {"rgb16bfdef", "rgb16"},
      {"rgb16-565", "rgb16-565"},
      {"rgb16-565pal", "rgb16-565"},
      {"rgb24", "rgb24"},
      {"rgb24pal", "rgb24"},
      {"rgb32", "rgb24"},
      {"rgb32bfdef", "rgb24"},
      {"rgb32bf", "rgb24"},
  };
  // Each comparison adds 0 or 1, so this counts the .bmp files. A picture added to the suite
  // without a row in the table fails the test rather than going unchecked.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/good")) files += e.path().extension() == ".bmp";
  EXPECT_EQ(files, std::size(table));  // every good picture is in the table
  for (const auto& [bmp, png] : table) {
    BmpImage img;
    ASSERT_EQ(DecodeFile(dir + "/good/" + bmp + ".bmp", img), BmpError::None) << bmp;
    int w = 0, h = 0;
    std::vector<uint32_t> ref;
    ASSERT_TRUE(ReadPngRgb(dir + "/reference/" + png + ".png", w, h, ref)) << png;
    // The sizes are asserted before the pixels, since the loop below indexes the decoded picture
    // by the reference's length.
    ASSERT_EQ(img.width, w) << bmp;
    ASSERT_EQ(img.height, h) << bmp;
    size_t wrong = 0;
    // The top byte is masked off so that only colour is compared. Counting the differences gives
    // one failure per picture instead of one per pixel.
    for (size_t i = 0; i < ref.size(); ++i) wrong += (img.rgb[i] & 0xFFFFFF) != ref[i];
    EXPECT_EQ(wrong, 0u) << bmp;
  }
}

TEST(BmpSuite, BadPicturesAreRefused) {
  const std::string dir = SuiteDir();
  if (dir.empty()) GTEST_SKIP() << "the BMP suite is not here";
  const std::pair<const char*, BmpError> table[] = {
      {"badbitcount", BmpError::Unsupported},
      {"badbitssize", BmpError::Truncated},
      {"baddens1", BmpError::Header},
      {"baddens2", BmpError::Header},
      {"badfilesize", BmpError::Truncated},
      {"badheadersize", BmpError::Unsupported},
      {"badpalettesize", BmpError::Header},
      {"badplanes", BmpError::Header},
      {"badrle", BmpError::Rle},
      {"badrle4", BmpError::Rle},
      {"badrle4bis", BmpError::Rle},
      {"badrle4ter", BmpError::Rle},
      {"badrlebis", BmpError::Rle},
      {"badrleter", BmpError::Rle},
      {"badwidth", BmpError::Size},
      {"pal8badindex", BmpError::Index},
      {"reallybig", BmpError::Truncated},
      {"rgb16-880", BmpError::Header},
      {"rletopdown", BmpError::Header},
      {"shortfile", BmpError::Truncated},
  };
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir + "/bad")) files += e.path().extension() == ".bmp";
  EXPECT_EQ(files, std::size(table));
  for (const auto& [name, why] : table) {
    BmpImage img;
    EXPECT_EQ(DecodeFile(dir + "/bad/" + name + ".bmp", img), why) << name;
    // A refused picture must leave no pixels behind, so a caller can't draw half of one.
    EXPECT_TRUE(img.rgb.empty()) << name;
  }
}

TEST(BmpDecoder, TopDownAndBottomUpAndEveryPaletteDepthGiveTheSameRows) {
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFFFFFF, 0x654321,
                                     0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888};
  for (int bits : {1, 4, 8}) {
    const int colours = bits == 1 ? 2 : 16;
    // The odd width makes row padding matter at each depth: 13 pixels take 2, 7 or 13 bytes,
    // padded to 4, 8 and 16. The pattern also changes with y, so a picture decoded upside down
    // would not match.
    TestBmp b = MakeIndexedBmp(13, 5, std::vector<uint32_t>(pal.begin(), pal.begin() + colours),
                               [&](int x, int y) { return static_cast<uint32_t>((x * 3 + y) % colours); });
    b.bits = bits;
    for (bool topDown : {false, true}) {
      b.topDown = topDown;
      BmpImage img;
      ASSERT_EQ(DecodeString(EncodeBmp(b), img), BmpError::None) << bits;
      EXPECT_EQ(img.bitCount, bits);
      EXPECT_EQ(img.colorCount, colours);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) {
          // Rows come out top first for both storage orders, so row y starts at y * 13 either way.
          EXPECT_EQ(img.index[y * 13 + x], (x * 3 + y) % colours);
          EXPECT_EQ(img.rgb[y * 13 + x], pal[(x * 3 + y) % colours]);
        }
    }
  }
}

TEST(BmpDecoder, ShortTablesTrueColourAndFiveBitPictures) {
  // Two colours in an 8-bit picture: the rest of the table is black and unused.
  BmpImage img;
  ASSERT_EQ(DecodeString(EncodeBmp(MakeIndexedBmp(3, 2, {0x102030, 0x405060}, [](int x, int) { return x & 1u; })), img),
            BmpError::None);
  EXPECT_EQ(img.colorCount, 2);
  EXPECT_EQ(img.colorTable[5], 0u);
  EXPECT_EQ(img.rgb[1], 0x405060u);
  // A pixel beyond the short table is refused.
  EXPECT_EQ(DecodeString(EncodeBmp(MakeIndexedBmp(3, 2, {0x102030, 0x405060}, [](int x, int) { return x + 0u; })), img),
            BmpError::Index);
  // The largest factor is 4 + 10 * 2 = 24, which takes the channels to 24, 48 and 72. None carries
  // into the next, so a wrong byte order or row shows up as another colour.
  TestBmp t32 = MakeRgbBmp(5, 3, [](int x, int y) { return 0x010203u * (x + 10 * y); });
  t32.bits = 32;
  ASSERT_EQ(DecodeString(EncodeBmp(t32), img), BmpError::None);
  EXPECT_EQ(img.rgb[2 * 5 + 4], 0x010203u * 24);
  // 16 bits without masks: 5-5-5, widened with rounding.
  TestBmp t16 = MakeRgbBmp(2, 1, [](int x, int) { return x ? 0x7FFFu : (16u << 10 | 1u << 5 | 31u); });
  t16.bits = 16;
  ASSERT_EQ(DecodeString(EncodeBmp(t16), img), BmpError::None);
  // Red 16 of 31 is 131.6 in eight bits and becomes 132, where truncating would give 131; green 1
  // is 8.2 and becomes 8; blue 31 becomes 255.
  EXPECT_EQ(img.rgb[0], 132u << 16 | 8u << 8 | 255u);
  EXPECT_EQ(img.rgb[1], 0xFFFFFFu);
}

TEST(BmpDecoder, DamagedFilesAreRefusedWithoutReadingOutside) {
  const std::string good = EncodeBmp(MakeRgbBmp(16, 16, [](int x, int y) { return 0x10101u * (x + y); }));
  BmpImage img;
  ASSERT_EQ(DecodeString(good, img), BmpError::None);
  // Every truncation of the file is refused.
  for (size_t n = 0; n < good.size(); n += 7) {
    EXPECT_NE(DecodeString(good.substr(0, n), img), BmpError::None) << n;
    // The picture object still held a good decode before the first cut, so this also shows that a
    // failing decode clears what an earlier one left.
    EXPECT_TRUE(img.rgb.empty());
  }
  struct Case {
    const char* what;
    // Byte offset in the file of the 32-bit header field to overwrite; the 14-byte file header
    // comes first, so the width at 18 is 4 bytes into the info header.
    size_t at;
    uint32_t value;
    BmpError why;
  } cases[] = {
      {"width that overflows with the height", 18, 0x7FFFFFFF, BmpError::Size},
      {"negative width", 18, 0xFFFFFFF0, BmpError::Size},
      {"zero height", 22, 0, BmpError::Size},
      {"pixels beyond the end", 10, 0x00FFFFFF, BmpError::Truncated},
      {"colour count above 256", 46, 257, BmpError::Header},
      {"unknown compression", 30, 9, BmpError::Unsupported},
      {"file size above the file", 2, 0x01000000, BmpError::Truncated},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the expected error comes from one field alone.
    std::string bad = good;
    Put32(bad, c.at, c.value);
    EXPECT_EQ(DecodeString(bad, img), c.why) << c.what;
  }
  EXPECT_EQ(DecodeString("BX", img), BmpError::NotBmp);
  EXPECT_EQ(LoadBmp("bmp\\Missing.bmp", img), BmpError::Open);
  // A path that leaves the game folder reports the same error as a missing file; callers can't
  // tell the two apart.
  EXPECT_EQ(LoadBmp("..\\outside.bmp", img), BmpError::Open);
}

TEST(BmpDecoder, RunLengthStreamsThatLeaveThePictureOrNeverEnd) {
  // A 4 x 2 RLE8 picture with a two-colour table: header, then the stream.
  auto rle = [](const std::string& stream) {
    TestBmp b = MakeIndexedBmp(4, 2, {0x000000, 0xFFFFFF}, [](int, int) { return 0u; });
    std::string s = EncodeBmp(b);
    // Keeps the file header, the info header and two 4-byte table entries, 62 bytes, and drops the
    // uncompressed pixels to make room for the stream.
    s.resize(14 + 40 + 8);
    s += stream;
    // File size, compression and stream size are patched to agree with the new contents. Otherwise
    // the header checks could refuse the file before the stream is looked at.
    Put32(s, 2, static_cast<uint32_t>(s.size()));
    Put32(s, 30, 1);  // RLE8
    Put32(s, 34, static_cast<uint32_t>(stream.size()));
    return s;
  };
  BmpImage img;
  // Bottom row: 4 of colour 1; top row: two literal pixels 1, 0, then 2 of 1.
  ASSERT_EQ(DecodeString(rle(std::string("\x04\x01\x00\x00\x00\x03\x01\x00\x01\x00\x00\x01", 12)), img),
            BmpError::None);
  // Rows are listed top first although the stream starts at the bottom. The literal run holds
  // three pixels, 1, 0, 1, and a pad byte that makes its length even; the top row's fourth pixel
  // is not written and reads as 0.
  EXPECT_EQ(img.index, (std::vector<uint8_t>{1, 0, 1, 0, 1, 1, 1, 1}));
  // The streams contain zero bytes, so each string is given its length; without it the text would
  // end at the first zero. Here a run of 5 meets a row of 4.
  EXPECT_EQ(DecodeString(rle(std::string("\x05\x01\x00\x01", 4)), img), BmpError::Rle);          // row overrun
  // The move goes 1 right and 5 up in a picture 2 rows high.
  EXPECT_EQ(DecodeString(rle(std::string("\x00\x02\x01\x05\x00\x01", 6)), img), BmpError::Rle);  // moves out
  // The run itself fits; what is missing is the end-of-picture mark.
  EXPECT_EQ(DecodeString(rle(std::string("\x02\x01", 2)), img), BmpError::Truncated);            // no end
  // Three row ends lead past the second and last row, and the run that follows has nowhere to go.
  EXPECT_EQ(DecodeString(rle(std::string("\x00\x00\x00\x00\x00\x00\x02\x01", 8)), img), BmpError::Rle);
}
