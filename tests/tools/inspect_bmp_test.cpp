/*
 * Runs the inspect tool as a separate command on small bitmaps in a temporary folder and checks
 * its JSON line, its exit code and the PNG it writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/bmp.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

std::string RunInspect(const std::string& args, int* code) {
  return RunCommand(std::string(VT_INSPECT_PATH) + " " + args, code);
}

TEST(InspectBmp, PrintsSizeDepthAndTableAndWritesThePicture) {
  TempGameDir dir;
  TestBmp b = MakeIndexedBmp(5, 3, {0x112233, 0x445566, 0x778899}, [](int x, int y) { return (x + y) % 3u; });
  // Three colours fit in 4 bits, and a row of 5 pixels takes 20 bits, so it ends in the middle of
  // a byte.
  b.bits = 4;
  dir.WriteFile("a.bmp", EncodeBmp(b));
  dir.WriteFile("broken.bmp", EncodeBmp(b).substr(0, 40));
  int code = -1;
  EXPECT_EQ(RunInspect("bmp a.bmp --png a.png", &code),
            "{\"file\":\"a.bmp\",\"status\":\"ok\",\"width\":5,\"height\":3,\"bitCount\":4,\"colorCount\":3}\n");
  EXPECT_EQ(code, 0);
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(ReadPngRgb("a.png", w, h, rgb));
  ASSERT_EQ(w * h, 15);
  const uint32_t pal[3] = {0x112233, 0x445566, 0x778899};
  // Pixel i lies at x = i % 5, y = i / 5. For i = 7 that is (2, 1), sum 3, so colour 0.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(rgb[i], pal[(i % 5 + i / 5) % 3]) << i;
  EXPECT_EQ(RunInspect("bmp broken.bmp", &code), "{\"file\":\"broken.bmp\",\"status\":\"truncated\"}\n");
  EXPECT_EQ(code, 1);
  RunInspect("bmp", &code);
  EXPECT_EQ(code, 2);
}

}  // namespace
