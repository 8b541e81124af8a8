/*
 * Feeds a fixed set of machine figures into the system report through SetSystemReportSource, then
 * reads the log back with ReportLogLines and compares it text for text. Further cases check
 * version comparison and the display report in two drawing modes. The report source is a global
 * setting, so the test that installs fakes puts nullptr back before it measures the real disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/draw/device.h"
#include "shell/entry/system_report.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kMB = 1048576.0;

void FakeInfo(HostSystemInfo& out) {
  out = HostSystemInfo{};
  out.osName = "Linux 6.1.0";
  out.osVersion = "#1 SMP";
  out.cpuVendor = "GenuineIntel";
  out.cpuBrand = "Test CPU @ 3.00GHz";
  out.memTotal = 4096 * kMB;
  // The fractions make rounding visible: free amounts print as whole megabytes, so 5.4 becomes 5
  // and 1234.6 becomes 1235, while the totals keep three decimals.
  out.memFree = 5.4 * kMB;
  out.virTotal = 2047.5 * kMB;
  out.virFree = 1234.6 * kMB;
}
uint64_t ThreeGigabytes(const char*) { return 3ull << 30; }
uint64_t SmallDisk(const char*) { return 1536 * 1024; }
// Divided by a million this is 2999.999999; the expected 2999 on the CPU line shows that the
// fraction is dropped, not rounded up.
double Clock() { return 2999999999.0; }

const SystemReportSource kFake{FakeInfo, ThreeGigabytes, Clock};
const SystemReportSource kFakeSmallDisk{FakeInfo, SmallDisk, Clock};

}  // namespace

TEST(SystemReport, WritesTheMachineInItsFormats) {
  TempGameDir dir;
  OpenTestReportLog();
  SetSystemReportSource(&kFake);
  ASSERT_TRUE(WriteSystemReport());
  // Read before the source changes: 3 GB is 3221225472 bytes, more than an int holds, so the
  // largest int comes back.
  const int held = GetDiskFree(nullptr);
  SetSystemReportSource(&kFakeSmallDisk);
  WriteSystemReport();
  SetSystemReportSource(nullptr);
  std::vector<std::string> lines = ReportLogLines();
  const std::vector<std::string> want = {
      "OS : Linux 6.1.0 #1 SMP PID 0 Build 0",
      "CPU : GenuineIntel Test CPU @ 3.00GHz 2999",
      "Mem Total : 4096.000MB",
      "Mem Free :   5MB",
      "Vir Total : 2047.500MB",
      "Vir Free : 1235MB",
      "HD Free : 2048MB",  // held to 2^31 - 1 bytes
  };
  // Two reports of seven lines each share one log, so the second report's disk line has index 13.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), want);
  EXPECT_EQ(lines[13], "HD Free :   2MB");  // 1.5 MB rounds as printf rounds
  EXPECT_EQ(held, 2147483647);
  // The real disk: whatever this machine has free, within the int's range.
  EXPECT_GE(GetDiskFree(nullptr), 0);
}

TEST(SystemReport, VersionQuestions) {
  struct Case {
    int vMajor, vMinor, major, minor;
    bool atLeast;
  };
  // The major number decides first: 7.0 satisfies 6.1 although its minor number is lower.
  const Case cases[] = {
      {5, 1, 6, 0, false}, {6, 0, 6, 0, true}, {6, 1, 6, 0, true}, {7, 0, 6, 1, true}, {6, 0, 6, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(VersionAtLeast(c.vMajor, c.vMinor, c.major, c.minor), c.atLeast) << c.vMajor << "." << c.vMinor;
  // Linux always counts as 6.0 or later.
  EXPECT_TRUE(IsOSVersionAtLeast(6, 0));
  EXPECT_EQ(GetDDIVersion(), 99999);
}

TEST(SystemReport, TheDisplayReportByBackEnd) {
  // DirectDraw: mode, depth, video memory and refresh rate; no Direct3D block.
  {
    DrawFixture dd(DrawMode::DD16);
    OpenTestReportLog();
    WriteDisplayReport(1);
    std::vector<std::string> lines = ReportLogLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Mode : Fullscreen");
    EXPECT_EQ(lines[1], "Bpp : 16");
    // With position 0, rfind can match only at the start, so this tests the prefix and leaves the
    // figure open.
    EXPECT_EQ(lines[2].rfind("VRAM Total : ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("VRAM Free : ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("RR : ", 0), 0u);
  }
  {
    DrawFixture d3d(DrawMode::D3D16Window);
    OpenTestReportLog();
    WriteDisplayReport(1);
    EXPECT_EQ(ReportLogLines(), (std::vector<std::string>{"Mode : Window", "Bpp : 16"}));
  }
}
