/*
 * Checks how the start settles its draw mode, and how the draw-mode dialog takes and keeps the
 * player's choice. The mode test passes ini values, a saved choice, a dialog answer and the
 * desktop depth straight to SettleStartMode and compares the result. The dialog tests send window
 * messages or queued commands instead, inside a temporary game folder that receives Boot.dat. They
 * share the global g_BootConfig, so each resets it before opening a dialog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/system_data.h"
#include "platform/window/msgbox.h"
#include "resources/resource.h"
#include "shell/entry/boot_dialog.h"
#include "shell/entry/startup.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Expected when a window's colour depth differs from the desktop's; kBoxOther covers depths the
// chosen back end cannot use at all.
const char* const kBoxWindow =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* const kBoxOther = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

// The cases fill this and Out by position, so reordering fields would silently shift their
// numbers.
struct In {
  int direct3d, windowMode, bpp, frameRate, vsync, seVolume;
};
struct Out {
  int direct3d, windowed, bpp, frameRate, vsync, seVolume;
  bool thickFrame;
  // Null means the mode is accepted and no box is due.
  const char* box;
  bool cancelled = false;
};

SystemIni Ini(const In& in) {
  SystemIni s;
  s.m_nDirect3D = in.direct3d;
  s.m_nWindowMode = in.windowMode;
  s.m_nBpp = in.bpp;
  s.m_nFrameRate = in.frameRate;
  s.m_nVSync = in.vsync;
  s.m_nSeVolume = in.seVolume;
  return s;
}

BootConfig Boot(int d3d, int noDialog) {
  BootConfig b;
  b.m_nDirect3D = d3d;
  b.m_bNoDialog = noDialog;
  return b;
}

}  // namespace

TEST(StartMode, SettlesBackEndModesAndDepth) {
  // An answer of -1 stands for no dialog answer and 1 for its start button; desktop is the
  // screen's depth in bits, and os6 is true from system version 6.0.
  struct Case {
    const char* what;
    In in;
    BootConfig boot;
    int answer;
    int desktop;
    bool os6;
    Out out;
  };
  const BootConfig none = Boot(1, 0);
  // A depth of 0 settles to 32, in full screen even over a 16-bit desktop. Direct3D with VSync 2
  // at 120 fps comes out as VSync 1 at 60, while without VSync the 120 stays. A SeVolume of 9000
  // becomes 9000 - 10000 = -1000, 20000 is held at 1, and -300 passes unchanged.
  const Case cases[] = {
      {"Direct3D with VSync 2 at 120 fps",
       {1, 1, 0, 120, 2, 0},
       none,
       -1,
       32,
       true,
       {1, 1, 32, 60, 1, 0, false, nullptr}},
      {"Direct3D without VSync keeps its rate",
       {1, 0, 0, 120, 0, 0},
       none,
       -1,
       16,
       true,
       {1, 0, 32, 120, 0, 0, false, nullptr}},
      {"DirectDraw full screen, VSync 2, from 6.0",
       {0, 0, 0, 60, 2, 0},
       none,
       -1,
       32,
       true,
       {0, 0, 32, 60, 0, 0, false, nullptr}},
      {"DirectDraw full screen, VSync 2, before 6.0",
       {0, 0, 0, 60, 2, 0},
       none,
       -1,
       32,
       false,
       {0, 0, 32, 60, 1, 0, false, nullptr}},
      {"DirectDraw in a window has no VSync",
       {0, 1, 0, 60, 1, 0},
       none,
       -1,
       32,
       true,
       {0, 1, 32, 60, 0, 0, false, nullptr}},
      {"a window of 16 bits on a 32-bit desktop",
       {1, 1, 16, 60, 0, 0},
       none,
       -1,
       32,
       true,
       {1, 1, 16, 60, 0, 0, false, kBoxWindow}},
      {"8 bits in a DirectDraw window", {0, 1, 8, 60, 0, 0}, none, -1, 8, true, {0, 1, 8, 60, 0, 0, false, kBoxOther}},
      {"8 bits in DirectDraw full screen",
       {0, 0, 8, 60, 0, 0},
       none,
       -1,
       32,
       true,
       {0, 0, 8, 60, 0, 0, false, nullptr}},
      {"8 bits with Direct3D", {1, 0, 8, 60, 0, 0}, none, -1, 32, true, {1, 0, 8, 60, 0, 0, false, kBoxOther}},
      {"24 bits is no mode", {0, 0, 24, 60, 0, 0}, none, -1, 32, true, {0, 0, 24, 60, 0, 0, false, kBoxOther}},
      {"Direct3D -1 acts as 1", {-1, 1, 0, 60, 2, 0}, none, -1, 32, true, {1, 1, 32, 60, 1, 0, false, nullptr}},
      {"Direct3D 2 with Boot.dat {0, 1}",
       {2, 1, 0, 60, 1, 0},
       Boot(0, 1),
       -1,
       32,
       true,
       {0, 1, 32, 60, 0, 0, false, nullptr}},
      {"Direct3D 2, the dialog chose Direct3D",
       {2, 2, 0, 60, 0, 0},
       Boot(1, 0),
       1,
       32,
       true,
       {1, 1, 32, 60, 0, 0, true, nullptr}},
      {"resizable only with Direct3D", {0, 2, 0, 60, 0, 0}, none, -1, 32, true, {0, 1, 32, 60, 0, 0, false, nullptr}},
      {"SeVolume 9000", {1, 1, 0, 60, 0, 9000}, none, -1, 32, true, {1, 1, 32, 60, 0, -1000, false, nullptr}},
      {"SeVolume above 10001", {1, 1, 0, 60, 0, 20000}, none, -1, 32, true, {1, 1, 32, 60, 0, 1, false, nullptr}},
      {"SeVolume negative", {1, 1, 0, 60, 0, -300}, none, -1, 32, true, {1, 1, 32, 60, 0, -300, false, nullptr}},
  };
  for (const Case& c : cases) {
    StartMode m = SettleStartMode(Ini(c.in), c.boot, c.answer, c.desktop, c.os6);
    EXPECT_EQ(m.ini.m_nDirect3D, c.out.direct3d) << c.what;
    EXPECT_EQ(m.bWindowed, c.out.windowed) << c.what;
    EXPECT_EQ(m.ini.m_nBpp, c.out.bpp) << c.what;
    EXPECT_EQ(m.ini.m_nFrameRate, c.out.frameRate) << c.what;
    EXPECT_EQ(m.ini.m_nVSync, c.out.vsync) << c.what;
    EXPECT_EQ(m.ini.m_nSeVolume, c.out.seVolume) << c.what;
    EXPECT_EQ(m.bThickFrame, c.out.thickFrame) << c.what;
    // Null becomes an empty string on both sides, because building a std::string from a null
    // pointer is undefined; the boxes are then compared by text, not by address.
    EXPECT_EQ(m.lpFailBox ? std::string(m.lpFailBox) : "", c.out.box ? std::string(c.out.box) : "") << c.what;
    EXPECT_FALSE(m.bCancelled) << c.what;
    // The window mode setting itself is kept for the window's placement.
    EXPECT_EQ(m.ini.m_nWindowMode, c.in.windowMode) << c.what;
  }
  EXPECT_TRUE(SettleStartMode(Ini({2, 1, 0, 60, 0, 0}), none, BOOTDIALOG_CANCEL, 32, true).bCancelled);
  // The dialog is due only when Direct3D is 2 and the saved choice has not switched it off.
  EXPECT_TRUE(BootDialogDue(Ini({2, 1, 0, 60, 0, 0}), Boot(1, 0)));
  EXPECT_FALSE(BootDialogDue(Ini({2, 1, 0, 60, 0, 0}), Boot(1, 1)));
  EXPECT_FALSE(BootDialogDue(Ini({1, 1, 0, 60, 0, 0}), Boot(1, 0)));
}

// Calls the dialog procedure directly on three dialogs in turn: one cancelled, one changed and
// started, one reopened to show what was kept.
TEST(BootDialog, ShowsTheChoiceAndSavesItOnlyOnStart) {
  TempGameDir dir;
  dir.MakeDir("user_data");
  g_SystemData.m_strTitle = "テスト";
  g_BootConfig = BootConfig();  // Boot.dat missing

  BootDialog dlg;
  dlg.panel = BootDialogTemplate();
  EXPECT_EQ(BootDlgProc(dlg, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(dlg.panel.caption, "テスト");
  // The pointer must start over the start button, so the widget found under it is compared by
  // index.
  EXPECT_EQ(WidgetAt(dlg.panel, dlg.panel.pointerX, dlg.panel.pointerY), WidgetIndex(dlg.panel, IDC_BOOT_START));
  EXPECT_TRUE(WidgetIsChecked(dlg.panel, IDC_BOOT_DIRECT3D));
  EXPECT_FALSE(WidgetIsChecked(dlg.panel, IDC_BOOT_NODIALOG));
  EXPECT_EQ(dlg.panel.closeCommand, -1);

  EXPECT_EQ(BootDlgProc(dlg, WM_LBUTTONDOWN, 0, 0), TRUE);
  EXPECT_EQ(BootDlgProc(dlg, WM_KEYDOWN, 0, 0), FALSE);
  // Escape must leave nResult at -1, the undecided state; only the cancel button below turns it to
  // 0.
  BootDlgProc(dlg, WM_COMMAND, 2, 0);  // Escape
  EXPECT_EQ(dlg.nResult, -1);
  BootDlgProc(dlg, WM_COMMAND, IDC_BOOT_CANCEL, 0);
  EXPECT_EQ(dlg.nResult, 0);
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Boot.dat"), "");

  BootDialog again;
  again.panel = BootDialogTemplate();
  BootDlgProc(again, WM_INITDIALOG, 0, 0);
  // Clicks change only the panel's widgets; the start command that follows turns them into the
  // saved choice.
  WidgetClick(again.panel, WidgetIndex(again.panel, IDC_BOOT_DIRECTDRAW));
  WidgetClick(again.panel, WidgetIndex(again.panel, IDC_BOOT_NODIALOG));
  BootDlgProc(again, WM_COMMAND, IDC_BOOT_START, 0);
  EXPECT_EQ(again.nResult, 1);
  // After the leading 410 come the member count 2, Direct3D 0, no-dialog 1 and a closing 0.
  EXPECT_EQ(ReadDataFileBytes("user_data\\Boot.dat"), RecordBytes().I32s({410, 2, 0, 1, 0}).bytes());

  // Reopened with that choice: DirectDraw and the box ticked.
  BootDialog third;
  third.panel = BootDialogTemplate();
  BootDlgProc(third, WM_INITDIALOG, 0, 0);
  EXPECT_TRUE(WidgetIsChecked(third.panel, IDC_BOOT_DIRECTDRAW));
  EXPECT_TRUE(WidgetIsChecked(third.panel, IDC_BOOT_NODIALOG));
}

// RunBootDialog takes queued commands in order until one ends the dialog, and presses start itself
// if the queue is empty.
TEST(BootDialog, WithoutADisplayItAnswersWhatATestQueuedThenStarts) {
  TempGameDir dir;
  dir.MakeDir("user_data");
  // A start stores its choice in this global, so a DirectDraw choice left by an earlier test would
  // spoil the Direct3D default expected next.
  g_BootConfig = BootConfig();
  EXPECT_EQ(RunBootDialog(), 1);  // nothing queued: "ゲーム開始" with Direct3D
  EXPECT_EQ(g_BootConfig.m_nDirect3D, 1);

  BootDialogQueueCommand(IDC_BOOT_DIRECTDRAW);
  BootDialogQueueCommand(2);  // Escape does nothing
  BootDialogQueueCommand(IDC_BOOT_START);
  EXPECT_EQ(RunBootDialog(), 1);
  EXPECT_EQ(g_BootConfig.m_nDirect3D, 0);

  BootDialogQueueCommand(IDC_BOOT_CANCEL);
  EXPECT_EQ(RunBootDialog(), 0);
}
