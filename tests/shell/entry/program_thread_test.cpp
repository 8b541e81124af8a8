// The program run inside the test process (each case is a process of its
// own: a run ends its worker threads for good).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/gfx/d3d.h"
#include "platform/window/msgbox.h"
#include "shell/entry/boot_dialog.h"
#include "shell/entry/startup.h"
#include "shell/scene.h"
#include "shell/thread.h"
#include "shell/window_link.h"
#include "tests/support/font_fixture.h"
#include "tests/support/program_env.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_peer.h"
#include "tests/support/watchdog.h"

namespace {

const char* const kQuitFromTitle = "60 DOWN down\n61 DOWN up\n70 DOWN down\n71 DOWN up\n80 Z down\n81 Z up\n";

void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// A game folder and runtime folder of the test's own, and the fake clock.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool ran = false;
    if (ran) GTEST_SKIP() << "the program runs once a process; run this case by itself";
    ran = true;
    if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
    runtime_ = MakeRuntimeDir(dir_.path());
    SetEnv("XDG_RUNTIME_DIR", runtime_);
    SetEnv("VELLUMTIDE_FAKE_CLOCK", "1");
    ASSERT_TRUE(WriteProgramGame(SystemIniText()));
    MessageBoxSetHeadless(true);
    MessageBoxTakeRecord();
  }
  void TearDown() override {
    unsetenv("VELLUMTIDE_FAKE_CLOCK");
    unsetenv("VELLUMTIDE_INPUT");
  }
  std::string Script(const std::string& text) {
    dir_.WriteFile("script.txt", text);
    return dir_.path() + "/script.txt";
  }
  virtual std::string SystemIniText() { return kProgramSystemIni; }
  int CountLines(const char* prefix) {
    int n = 0;
    for (const std::string& line : ReportLogLines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }

  Watchdog watchdog_{120};
  TempGameDir dir_;
  std::string runtime_;
};

// ---- a stage-like scene whose event page is running when the close comes ----

std::atomic<int> g_step{0};
std::vector<std::string> g_order;  // written by the game thread until it ends
std::atomic<bool> g_eventEnded{false};

void EventPage() {
  MSG m;
  for (;;) {
    WorkerHoldPoint();
    if (PeekMessage(&m, PM_REMOVE) && m.message == WM_QUIT) break;
    Sleep(1);
  }
  // The page's last request: the stage music, asked for as the page ends.
  thEvent.PostMsg(THREADMSG_STAGEBGM, 0, 0);
  g_eventEnded = true;
}

class PageScene final : public SceneBase {
 public:
  PageScene() : SceneBase(3, kStates) {}
  void StateFadeIn() override {
    if (g_step++ != 0) return;
    ASSERT_TRUE(thEvent.Start(EventPage));
    PostCloseToMainWindow();
    // The stage's event runner: serve the page's requests until it has ended.
    for (;;) {
      bool ended = thEvent.WaitRequestOrEnd();
      ThreadMsg msg;
      while (thEvent.TakeMsg(msg)) {
        g_order.push_back("request");
        SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, 2);
        g_order.push_back("music request answered");
      }
      if (ended) break;
    }
    thEvent.CloseHandle();
    g_order.push_back("page over");
  }
  static const Handler kStates[1];
};
const SceneBase::Handler PageScene::kStates[1] = {&SceneBase::StateFadeIn};

}  // namespace

TEST_F(InProcess, ASecondStartAnsweredYesEndsTheFirstAndRunsItself) {
  ProgramRun first(VT_VELLUMTIDE_PATH, dir_.path(), runtime_, {{"VELLUMTIDE_FAKE_CLOCK", "1"}});
  ASSERT_TRUE(first.started());
  for (int i = 0; i < 2000 && ReportLogLines().size() < 9; ++i) usleep(5000);
  ASSERT_TRUE(first.Running()) << first.Errors();

  SetEnv("VELLUMTIDE_INPUT", Script(kQuitFromTitle));
  MessageBoxQueueAnswer(IDYES);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(first.Wait(5000), -1);  // killed
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "二重起動");
  EXPECT_EQ(boxes[0].text, "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？");
  EXPECT_TRUE(g_bInitialized);
}

TEST_F(InProcess, ClosingWhileAnEventPageRunsEndsThePageFirstAndServesItsMusicRequest) {
  g_SceneCreate[SCENE_TITLE] = [] { return static_cast<SceneBase*>(new PageScene); };
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(g_eventEnded);
  EXPECT_EQ(g_order, (std::vector<std::string>{"request", "music request answered", "page over"}));
  EXPECT_FALSE(thEvent.HasHandle());
  EXPECT_FALSE(thGame.HasHandle());
  EXPECT_FALSE(thEvent.Start(EventPage));  // once shut-down has begun no page starts
}

// The sample's own System.ini: Direct3D in a window.
class InProcessDirect3D : public InProcess {
  std::string SystemIniText() override { return ""; }
};

TEST_F(InProcessDirect3D, AFailingDirect3DStartRunsTheWholeGameWithDirectDraw) {
  D3DSetFault(D3DFault::CreateDevice, 100);
  SetEnv("VELLUMTIDE_INPUT", Script(kQuitFromTitle));
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  D3DClearFaults();
  EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
  EXPECT_EQ(CountLines("Mode : Window"), 1);
  EXPECT_EQ(CountLines("VRAM Total : "), 1);  // the DirectDraw display report
  EXPECT_EQ(CountLines("Font16 : "), 1);      // glyph caches are DirectDraw's
  // The end ran once: a second call reports and releases nothing.
  UnInitGame();
  EXPECT_EQ(CountLines("Font16 : "), 1);
}

class InProcessDialog : public InProcess {
  std::string SystemIniText() override {
    return "Direct3D=2\r\nBgm=0\r\nWindowMode=1\r\nVSync=0\r\nTestMode=0\r\nExit\r\n";
  }
};

TEST_F(InProcessDialog, TheDialogsCancelEndsTheStartAndTellsTheTool) {
  ToolPeer tool;
  ASSERT_TRUE(tool.ok());
  BootDialogQueueCommand(1001);  // "ゲーム中止"
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 5), 0);
  EXPECT_FALSE(g_bInitialized);
  std::vector<ToolNotice> notices = tool.WaitFor(2, 2000);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].dwData, 1);
  EXPECT_EQ(notices[1].dwData, 0);
  EXPECT_EQ(notices[1].value, 0);
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Boot.dat"), "");  // nothing chosen, nothing kept
  EXPECT_TRUE(MessageBoxTakeRecord().empty());                 // the cancel shows no box
}
