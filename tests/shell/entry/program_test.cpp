#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/text.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/font_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/record_bytes.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_peer.h"
#include "tests/support/watchdog.h"
#include "tests/support/xvfb_display.h"
#include "tools/samplegame/sample_art.h"

namespace {

// The title's menu is new game, continue, quit: twice down, then decide.
const char* const kQuitFromTitle = "60 DOWN down\n61 DOWN up\n70 DOWN down\n71 DOWN up\n80 Z down\n81 Z up\n";

std::string Utf8(const char* cp932) { return Cp932ToUtf8Lossy(cp932); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The environment of a run in a window on the display. The OpenGL libraries
// SDL loads and unloads keep memory the leak checker can no longer name; the
// headless runs check the program's own.
std::vector<std::pair<std::string, std::string>> WindowEnv(const XvfbDisplay& x) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"DISPLAY", x.name()},
          {"SDL_VIDEODRIVER", "x11"},
          {"VELLUMTIDE_HEADLESS", ""},
          {"WAYLAND_DISPLAY", ""},
          {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
}

// A game folder made the working directory, with a private runtime folder
// that the test's own tool peer shares with the program.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = MakeRuntimeDir(dir_.path());
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    savedRuntime_ = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string Script(const std::string& text) {
    dir_.WriteFile("script.txt", text);
    return dir_.path() + "/script.txt";
  }

  Watchdog watchdog_{120};
  TempGameDir dir_;
  std::string runtime_;
  bool hadRuntime_ = false;
  std::string savedRuntime_;
};

}  // namespace

TEST_F(ProgramTest, StartsOnTheGameReachesTheTitleAndQuitsThroughIt) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  ASSERT_TRUE(WriteProgramGame(kProgramSystemIni));
  ToolPeer tool;
  ASSERT_TRUE(tool.ok());
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_,
                 {{"VELLUMTIDE_SHOWCMD", "5"},
                  {"VELLUMTIDE_FAKE_CLOCK", "1"},
                  {"VELLUMTIDE_SEED", "7"},
                  {"VELLUMTIDE_INPUT", Script(kQuitFromTitle)}});
  ASSERT_TRUE(run.started());
  EXPECT_EQ(run.Wait(60000), 0) << run.Errors();

  std::vector<ToolNotice> notices = tool.WaitFor(3, 2000);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].dwData, 1);  // started, with the window
  EXPECT_EQ(notices[0].value, 1);
  EXPECT_NE(notices[0].windowId, 0u);
  for (int i : {1, 2}) {
    EXPECT_EQ(notices[i].dwData, 0);  // ended: from WM_DESTROY, then after the pump
    EXPECT_EQ(notices[i].value, 1);
    EXPECT_EQ(notices[i].windowId, 0u);
  }

  // The report: the version, the machine, the display, and the glyphs cached.
  std::vector<std::string> lines = ReportLogLines();
  const char* const order[] = {"App : ver 410", "OS : ",        "CPU : ",     "Mem Total : ",  "Mem Free : ",
                               "Vir Total : ",  "Vir Free : ",  "HD Free : ", "Mode : Window", "Bpp : 32",
                               "VRAM Total : ", "VRAM Free : ", "RR : ",      "Font16 : "};
  size_t at = 0;
  for (const char* want : order) {
    while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << want;
  }
  for (const std::string& line : lines) EXPECT_EQ(line.find("err"), std::string::npos) << line;
  // The standard folders are made, each once whatever its case.
  for (const char* folder : {"user_data", "data/stg", "bmp/convert", "wave/SkillAndItem", "bgm"})
    EXPECT_EQ(access(folder, F_OK), 0) << folder;
  // The window's place and size are kept for the next start.
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Window.dat").size(), 32u);
}

TEST_F(ProgramTest, AMissingSystemDatabaseEndsTheStartWithItsBox) {
  ToolPeer tool;
  ASSERT_TRUE(tool.ok());
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, {{"VELLUMTIDE_SHOWCMD", "5"}});
  EXPECT_EQ(run.Wait(30000), 0);
  EXPECT_TRUE(Contains(run.Errors(), Utf8("[エラー] data\\database\\System.dat のロードに失敗！"))) << run.Errors();
  std::vector<ToolNotice> notices = tool.WaitFor(2, 2000);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].dwData, 1);
  EXPECT_EQ(notices[1].dwData, 0);  // the start failed
  EXPECT_EQ(notices[1].value, 0);
  EXPECT_EQ(ReportLogLines().at(0), "App : ver 410");
}

TEST_F(ProgramTest, ASystemIniWithoutItsEndLineIsReportedOnceAndTheStartGoesOnWithDefaults) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  // TestMode=0 is lost with the failed read: the default 1 draws the frame rate.
  ASSERT_TRUE(WriteProgramGame("Direct3D=0\r\nBgm=0\r\nTestMode=0"));
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_,
                 {{"VELLUMTIDE_FAKE_CLOCK", "1"}, {"VELLUMTIDE_INPUT", Script(kQuitFromTitle)}});
  EXPECT_EQ(run.Wait(60000), 0) << run.Errors();
  const std::string box = Utf8("[エラー] System.ini の読み込みに失敗しました！");
  std::string errors = run.Errors();
  ASSERT_TRUE(Contains(errors, box)) << errors;
  EXPECT_FALSE(Contains(errors.substr(errors.find(box) + box.size()), box));  // once
  std::vector<std::string> lines = ReportLogLines();
  int at = -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "System.ini の読み込みに失敗しました！") at = static_cast<int>(i);
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines.at(at + 1), "System.ini のバージョンが古い可能性があります。");
  // The defaults of the game: music on, DirectDraw in a window.
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Mode : Window") != lines.end());
}

TEST_F(ProgramTest, AHeadlessSecondStartLeavesTheRunningOneAlone) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  ASSERT_TRUE(WriteProgramGame(kProgramSystemIni));
  ProgramRun first(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, {{"VELLUMTIDE_FAKE_CLOCK", "1"}});
  ASSERT_TRUE(first.started());
  // The first holds the lock once it has written its version line.
  for (int i = 0; i < 2000 && ReportLogLines().size() < 9; ++i) usleep(5000);
  ASSERT_TRUE(first.Running()) << first.Errors();

  ProgramRun second(VT_VELLUMTIDE_PATH, dir_.path(), runtime_);
  EXPECT_EQ(second.Wait(30000), 0);
  EXPECT_TRUE(Contains(second.Errors(), Utf8("[二重起動] 既に起動しています。"))) << second.Errors();
  EXPECT_TRUE(first.Running());  // nobody said yes
}

// On a real X server: the window opens at 640 x 480, shows the title, and
// closes on ESC.
TEST_F(ProgramTest, OpensItsWindowShowsTheTitleAndClosesOnEscapeUnderXvfb) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  ASSERT_TRUE(WriteProgramGame(""));  // Direct3D in a window
  // ESC once the title has faded in and been captured (about five seconds).
  std::vector<std::pair<std::string, std::string>> env = WindowEnv(x);
  env.emplace_back("VELLUMTIDE_INPUT", Script("300 ESCAPE down\n301 ESCAPE up\n"));
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, env);
  ASSERT_TRUE(run.started());
  // The title picture's probe, in its own colour once the fade is over.
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  const SampleCell& title = SampleCellOf(CELL_TITLE_PICTURE);
  const Probe want{title.x + title.probeX, title.y + title.probeY, SampleColour(title.colour)};
  WindowCapture shot;
  bool captured = CaptureWindow(
      x.name(), 640, 480, 20000,
      [](const WindowCapture& c, const void* w) {
        const Probe& p = *static_cast<const Probe*>(w);
        return NearRgb(c.At(p.x, p.y), p.rgb);
      },
      &want, shot);
  ASSERT_TRUE(captured) << run.Errors();
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);
  // Centred on the 800 x 600 screen, and kept there for the next start.
  int wx = -1, wy = -1;
  ASSERT_TRUE(WindowPosition(x.name(), shot.window, &wx, &wy));
  EXPECT_EQ(wx, 80);
  EXPECT_EQ(wy, 60);
  EXPECT_EQ(run.Wait(30000), 0) << run.Errors();
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Window.dat"),
            RecordBytes().I32s({410, 5, 80, 60, 640, 480, 0, 0}).bytes());
}

// A window placed by Window.dat opens there, and closed by its close button
// is saved there again.
TEST_F(ProgramTest, OpensItsWindowWhereItWasLastUnderXvfb) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  ASSERT_TRUE(WriteProgramGame(kProgramSystemIni));  // DirectDraw in a window
  const std::string placed = RecordBytes().I32s({410, 5, 30, 40, 640, 480, 0, 0}).bytes();
  dir_.WriteFile("user_data/Window.dat", placed);
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, WindowEnv(x));
  ASSERT_TRUE(run.started());
  WindowCapture shot;
  ASSERT_TRUE(CaptureWindow(x.name(), 640, 480, 20000, nullptr, nullptr, shot)) << run.Errors();
  int wx = -1, wy = -1;
  for (int tries = 0; tries < 50 && !(wx == 30 && wy == 40); ++tries) {  // the move may follow the mapping
    WindowPosition(x.name(), shot.window, &wx, &wy);
    if (!(wx == 30 && wy == 40)) usleep(20000);
  }
  EXPECT_EQ(wx, 30);
  EXPECT_EQ(wy, 40);
  ASSERT_TRUE(CloseWindow(x.name(), shot.window));
  EXPECT_EQ(run.Wait(30000), 0) << run.Errors();
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Window.dat"), placed);
}

// With a display the draw-mode dialog opens in a window of its own, before the
// main window, with the pointer on "ゲーム開始".
TEST_F(ProgramTest, TheDrawModeDialogOpensWithThePointerOnItsStartButtonUnderXvfb) {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  ASSERT_TRUE(WriteProgramGame("Direct3D=2\r\nBgm=0\r\nExit\r\n"));
  ProgramRun run(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, WindowEnv(x));
  ASSERT_TRUE(run.started());
  // 222 x 171 dialog units at 1.5 pixels each.
  WindowCapture dialog;
  ASSERT_TRUE(CaptureWindow(x.name(), 333, 256, 20000, nullptr, nullptr, dialog)) << run.Errors();
  int px = -1, py = -1;
  for (int tries = 0; tries < 100 && !(px == 178 && py == 176); ++tries) {  // the warp may follow the mapping
    PointerInWindow(x.name(), dialog.window, &px, &py);
    if (!(px == 178 && py == 176)) usleep(20000);
  }
  // Inside "ゲーム開始" (80, 105, 50 x 25 units).
  EXPECT_GE(px, 120);
  EXPECT_LT(px, 195);
  EXPECT_GE(py, 157);
  EXPECT_LT(py, 195);
  // The dialog has no close box: a close request leaves it up.
  CloseWindow(x.name(), dialog.window);
  usleep(200000);
  EXPECT_TRUE(run.Running());
}
