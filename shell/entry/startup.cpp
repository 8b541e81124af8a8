/*
 * Brings the process up, runs it and takes it down. WinMain opens the report log, settles which
 * instance may run and creates the window; InitGame then runs its steps in a fixed order, because
 * later ones read globals that earlier ones filled, such as the settled g_SystemIni that drives
 * the drawing and sound set-up. A step that returns false ends the start, and UnInitGame cleans up
 * just as after a normal run. Once started, the main thread pumps messages while the game thread
 * drives the scene frames.
 */
#include "shell/entry/startup.h"

#include <cstring>

#include "data/databases.h"
#include "data/event_data.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "data/worldmap_data.h"
#include "game/anim_seq.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "media/music/bgm.h"
#include "media/sound/ds.h"
#include "platform/core/clock.h"
#include "platform/core/host.h"
#include "platform/core/path.h"
#include "platform/core/random.h"
#include "platform/gfx/presenter.h"
#include "platform/input/input_devices.h"
#include "platform/window/instance.h"
#include "platform/window/main_window.h"
#include "platform/window/msgbox.h"
#include "resources/resource.h"
#include "shell/entry/boot_dialog.h"
#include "shell/entry/game_window.h"
#include "shell/entry/scenes.h"
#include "shell/entry/system_report.h"
#include "shell/frame_services.h"
#include "shell/log.h"
#include "shell/scene.h"
#include "shell/thread.h"
#include "shell/window_link.h"

void* g_hInstance = nullptr;
int g_bFromTool = 0;
bool g_bInitialized = false;
int g_bWindowed = 0;

namespace {

// Each parent stands before its subfolders, since LoadSettings creates the folders in table order.
const char* const kStandardFolders[] = {
    "user_data", "data",         "data\\database", "data\\stg", "data\\plt",          "data\\wplt", "bmp",
    "bmp\\back", "bmp\\convert", "bmp\\plt",       "wave",      "wave\\SkillAndItem", "bgm",
};

const char* const kDepthBoxWindow =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* const kDepthBoxOther = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
const char* const kTextureFailText =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\nSystem.ini"
    "ファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";

constexpr int kSaveSlotEntries = 99;
// The fixed start of the fake clock, so that every run sees the same times.
constexpr DWORD kFakeClockStart = 0x00100000;

// Returns false in every case, so that a loader can report, ask the main window to close and fail
// in one statement.
bool LoadFailed(const char* path) {
  ErrorBoxF("%s のロードに失敗！", path);
  PostCloseToMainWindow();
  return false;
}

// Keys pressed by a script reach the main window as the window system's would.
void PostScriptKey(int vk) { PostMessage(g_hWnd.load(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }

// Converts the designed key-repeat counts to the running frame rate. With a scale of 0.5, 18 and 6
// become 9 and 3; a scale of 0.1 would truncate the interval to 0, so it is held at 1. SettleModes
// sets the frame rate before it calls this, since the scale is read from the scene manager.
void ScaleFrameCounts() {
  const double scale = g_SceneManager.m_dFrameScale;
  int interval = static_cast<int>(6 * scale);
  g_Input.at(0).SetRepeat(static_cast<int>(18 * scale), interval < 1 ? 1 : interval);
  // The designed tables are scaled in place: once a process.
  static bool scaled = false;
  if (!scaled) ScaleAnimTables(scale);
  scaled = true;
}

// Steps 1 to 4: the clock and seed, the folders, System.dat, System.ini.
bool LoadSettings() {
  // Paired with timeEndPeriod in UnInitGame, which WinMain also runs after a failed start.
  timeBeginPeriod(1);
  unsigned int seed = 0;
  // A seed from PlatformSeed is used even when its value is 0; the clock serves only when there is
  // none.
  GameSRand(PlatformSeed(seed) ? seed : timeGetTime());
  g_nDataVersion = DATA_VERSION;
  for (const char* folder : kStandardFolders) CreateDataDirectory(folder);
  // Entry 0 must load ahead of the other databases, because the System.ini calls below need
  // m_IniKey. LoadGameData therefore begins at entry 1.
  if (!kGameDatabases[0].load()) return LoadFailed(DataPathTable[kGameDatabases[0].path]);
  SetSystemIniDefault(&g_SystemIni, g_SystemData.m_IniKey);
  if (!LoadSystemIni("System.ini", &g_SystemIni, g_SystemData.m_IniKey)) {
    ReportLogErrorBoxF("System.ini の読み込みに失敗しました！\nSystem.ini のバージョンが古い可能性があります。");
    // A bad System.ini does not end the start. The defaults are set again so that values from a
    // half-finished read cannot remain.
    SetSystemIniDefault(&g_SystemIni, g_SystemData.m_IniKey);
  }
  return true;
}

// Steps 5 to 10: the drawing back end, the modes and the frame rate.
bool SettleModes() {
  int answer = BOOTDIALOG_NOTSHOWN;
  if (g_SystemIni.m_nDirect3D >= 2) {
    g_BootConfig.LoadFile(DataPathTable[DATAPATH_BOOT], 0);
    if (BootDialogDue(g_SystemIni, g_BootConfig)) answer = RunBootDialog();
  }
  // Without a dialog the answer stays BOOTDIALOG_NOTSHOWN, and a Direct3D setting of 2 or more is
  // then decided by Boot.dat alone.
  StartMode mode = SettleStartMode(g_SystemIni, g_BootConfig, answer, PresenterDesktopBpp(), IsOSVersionAtLeast(6, 0));
  if (mode.bCancelled) return false;
  g_SystemIni = mode.ini;
  g_bWindowed = mode.bWindowed;
  g_SceneManager.SetFrameRate(g_SystemIni.m_nFrameRate);
  // The rate is read back from the scene manager, so that later users of the setting, such as the
  // refresh comparison in LoadPictures, see the rate actually held there.
  g_SystemIni.m_nFrameRate = g_SceneManager.m_nFrameRate;
  ScaleFrameCounts();
  if (mode.lpFailBox) {
    ErrorBox(mode.lpFailBox);
    return false;
  }
  if (mode.bThickFrame) g_GameWindow.AddStyle(WS_THICKFRAME);
  return true;
}

// Reads the settings afresh at each call. OpenDrawing relies on this: it clears m_nDirect3D and
// calls again to get the DirectDraw set-up.
int CallDDInit(HWND hwnd) {
  return DDInit(g_SystemIni.m_nDirect3D, hwnd, 640, 480, g_SystemIni.m_nBpp, g_SystemIni.m_nVSync != 0, g_bWindowed, 1,
                60, g_SystemIni.m_nVSync != 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0);
}

// Steps 11 to 14: the drawing layer, the window's place, showing it.
bool OpenDrawing(HWND hwnd, int showCmd) {
  SetMainWindowHandle(hwnd);
  DDSetMonitorFrequency(static_cast<DWORD>(GetDesktopInfo().refreshHz));
  bool shown = false;
  if (!CallDDInit(hwnd)) {
    // With Direct3D already off there is no other back end to try. Otherwise the failed attempt is
    // undone and DirectDraw gets one try, with the window shown beforehand.
    if (!g_SystemIni.m_nDirect3D) {
      ECLog("DDInit失敗");
      return false;
    }
    DDUnInit();
    g_SystemIni.m_nDirect3D = 0;
    ShowWindow(hwnd, g_bWindowed ? showCmd : SW_SHOWMAXIMIZED);
    shown = true;
    if (!CallDDInit(hwnd)) {
      ECLog("DDInit失敗");
      return false;
    }
  }
  if (lpDTCon) {
    lpDTCon->strFailText = kTextureFailText;
    SetSurfaceLinks();
  } else {
    g_GameWindow.ApplyClientLimits();
  }
  bool maximized = false;
  // The saved placement is read only in window mode, and a file that fails to load leaves the
  // window where it is. The saved size is applied only for Direct3D with WindowMode 2, the
  // combination that SettleStartMode gives a resizable frame.
  if (g_SystemIni.m_nWindowMode != 0 && g_WindowSetting.LoadFile(DataPathTable[DATAPATH_WINDOW], 0)) {
    g_GameWindow.Move(g_WindowSetting.m_nX, g_WindowSetting.m_nY);
    if (lpDTCon && g_SystemIni.m_nWindowMode == 2)
      g_GameWindow.ResizeClient(g_WindowSetting.m_nWidth, g_WindowSetting.m_nHeight);
    maximized = g_WindowSetting.m_bMaximized != 0;
  }
  // Full-screen Direct3D also takes this branch, with showCmd, as maximized is still false there.
  // Full-screen DirectDraw is shown maximized below, unless the fallback has already done so.
  if (g_bWindowed || lpDTCon) {
    ShowWindow(hwnd, maximized ? SW_SHOWMAXIMIZED : showCmd);
  } else if (!shown) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  }
  WriteDisplayReport(1);
  return true;
}

// Steps 15 to 18: palette, present mode, the start-up surfaces, the fonts.
bool LoadPictures() {
  if (lpDTCon || g_lpDDPalette) {
    if (!DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0)) {
      ECLog("DDLoadPaletteFromFile失敗");
      return false;
    }
    // The working palette starts as an exact copy of the one just loaded, so this has to follow
    // the load.
    std::memcpy(g_PaletteWork, g_Palette, sizeof g_PaletteWork);
    if (!DDSetTransmit(g_SurfaceDef[0].szFile)) {
      ECLog("DDSetTransmit失敗");
      return false;
    }
  }
  if (!lpDTCon && !g_bWindowed) {
    DWORD hz = 0;
    if (g_lpDD) g_lpDD->GetMonitorFrequency(&hz);
    // Copying is avoided only when VSync is on and the monitor is at least as fast as the game: 60
    // Hz with 60 frames gives 0, 60 Hz with 75 frames gives 1. If the frequency cannot be had, hz
    // stays 0 and a positive frame rate gives 1.
    g_bPresentByCopy = g_SystemIni.m_nVSync != 0 && static_cast<int>(hz) >= g_SystemIni.m_nFrameRate ? 0 : 1;
  }
  const int startSurfaces[] = {1, 14};
  if (!DDCreateSurfaceTable(g_SD, startSurfaces, 2)) return false;
  // Works on surface 14, so it must come after the table call that creates it.
  DDShiftPaletteIndex(&g_SD[14]);
  g_FontDef[0].nCache = g_FontDef[1].nCache = lpDTCon ? 0 : 1;
  if (!DDCreateFontTable(g_Font, g_FontDef, 3)) return false;
  g_Font[0].m_bIcons = 1;
  return true;
}

// Steps 19 to 21: sound effects, music, input.
bool OpenSoundAndInput(HWND hwnd) {
  // Clearing first makes resize build every entry anew rather than keep old ones. Both tables hold
  // SE_COUNT entries.
  g_BufferGrope.clear();
  g_BufferGrope.resize(SE_COUNT);
  g_SEDef.assign(g_SEDefTable, g_SEDefTable + SE_COUNT);
  if (!DS_Init(hwnd, 22050, 8, 1)) {
    ECLog("DS_Init失敗！");
    return false;
  }
  DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, g_SystemIni.m_nSeVolume);
  if (g_SystemIni.m_nBgm != 0) {
    Bgm.Init(kBgmChannelCount, kBgmDefaultOggNames, kBgmDefaultMidNames, kBgmTrackCount);
    Bgm.PreloadMidi();
  }
  // A script that cannot be read is reported; the keyboard still plays.
  if (!InputDevicesOpen()) ReportLogF("VELLUMTIDE_INPUT の読み込みに失敗しました！");
  SetScriptKeyDownSink(PostScriptKey);
  for (InputState& input : g_Input) input.SetDefaultButtons();
  // A key file that does not load is no error; the standard configuration takes its place.
  if (!LoadKeyConfig("user_data\\CustomKey.dat", &g_KeyConfig)) SetDefaultKeyConfig(&g_KeyConfig);
  return true;
}

// Steps 22 to 25: the databases, the world map and start event, the slots.
bool LoadGameData(HWND hwnd) {
  for (int i = 1; i < kGameDatabaseCount; ++i)
    if (!kGameDatabases[i].load()) return LoadFailed(DataPathTable[kGameDatabases[i].path]);
  if (!LoadWorldMap()) return LoadFailed(DataPathTable[DATAPATH_WORLDMAP]);
  if (!LoadStartEvent()) return LoadFailed(DataPathTable[DATAPATH_STARTEVENT]);
  g_SaveSlots.assign(kSaveSlotEntries, SaveSlotInfo());
  SetWindowText(hwnd, g_SystemData.m_strTitle.c_str());
  return true;
}

// Runs on the main thread until WM_QUIT, which it leaves in msg so that WinMain can take the exit
// code from it. An empty queue is polled about every millisecond while the application is active;
// when inactive, the thread blocks in WaitMessage.
void RunPump(MSG& msg) {
  for (;;) {
    if (PeekMessage(&msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      DispatchMessage(&msg);
      Sleep(1);
      continue;
    }
    if (!g_bActive.load()) WaitMessage();
    Sleep(1);
  }
}

// Step 4: the other instance, ended with the player's leave. False when this
// start must end.
bool SingleInstance(InstanceLock& lock) {
  // A lock that cannot be opened counts as no other instance, and the start goes on.
  if (!lock.Open("ゲーム") || !lock.AlreadyHeld()) return true;
  if (AppMessageBox("既に起動しています。\n実行中のプログラムを閉じて再起動しますか？", "二重起動", MB_YESNO) != IDYES)
    return false;
  if (lock.EndHolder(500) == InstanceLock::EndResult::Failed) {
    AppMessageBox("プログラムの終了に失敗しました。", "二重起動", MB_OK);
    return false;
  }
  lock.TryTake();
  return true;
}

}  // namespace

bool BootDialogDue(const SystemIni& ini, const BootConfig& boot) {
  return ini.m_nDirect3D >= 2 && boot.m_bNoDialog == 0;
}

// Works on a copy of the settings and touches no globals, so the result depends on the arguments
// alone. A cancelled dialog returns early, with window mode, VSync and colour depth still
// unsettled.
StartMode SettleStartMode(const SystemIni& in, const BootConfig& boot, int dialogAnswer, int desktopBpp,
                          bool osAtLeast6) {
  StartMode m;
  m.ini = in;
  SystemIni& s = m.ini;
  // Values from 1 up are shifted down by 10000 and capped at 1: 10000 becomes 0, 7000 becomes
  // -3000 and 20000 becomes 1. Zero and negative values pass unchanged.
  if (s.m_nSeVolume >= 1) {
    s.m_nSeVolume -= 10000;
    if (s.m_nSeVolume > 1) s.m_nSeVolume = 1;
  }
  if (s.m_nDirect3D >= 2) {
    if (dialogAnswer == BOOTDIALOG_CANCEL) {
      m.bCancelled = true;
      return m;
    }
    // Any Boot.dat value other than 1 selects DirectDraw. From here on m_nDirect3D is 0 or 1.
    s.m_nDirect3D = boot.m_nDirect3D == 1 ? 1 : 0;
  } else if (s.m_nDirect3D < 0) {
    s.m_nDirect3D = 1;
  }
  const bool d3d = s.m_nDirect3D != 0;
  m.bWindowed = s.m_nWindowMode != 0 ? 1 : 0;
  if (d3d) {
    if (s.m_nVSync >= 2) s.m_nVSync = 1;
    if (s.m_nVSync == 1) s.m_nFrameRate = 60;
  } else if (m.bWindowed) {
    s.m_nVSync = 0;
  } else if (s.m_nVSync >= 2) {
    // VSync of 2 or more leaves the choice to the system version. KernelVersion never reports
    // below 6.0, so a start through InitGame gets 0 here.
    s.m_nVSync = osAtLeast6 ? 0 : 1;
  }
  if (s.m_nBpp == 0) s.m_nBpp = m.bWindowed ? desktopBpp : 32;
  // A depth of 8 passes only in full-screen DirectDraw, and a window must also match the desktop.
  // A 16-bit window on a 32-bit desktop fails with the window text, which advises matching the
  // two; a 24-bit window gets the general text.
  bool ok = s.m_nBpp == 16 || s.m_nBpp == 32 || (!d3d && !m.bWindowed && s.m_nBpp == 8);
  if (m.bWindowed && s.m_nBpp != desktopBpp) ok = false;
  if (!ok) {
    m.lpFailBox = m.bWindowed && (s.m_nBpp == 16 || s.m_nBpp == 32) ? kDepthBoxWindow : kDepthBoxOther;
    return m;
  }
  m.bThickFrame = d3d && m.bWindowed && s.m_nWindowMode == 2;
  return m;
}

bool InitGame(int showCmd) {
  HWND hwnd = g_GameWindow.m_hWnd;
  if (!LoadSettings() || !SettleModes()) return false;
  if (!OpenDrawing(hwnd, showCmd) || !LoadPictures()) return false;
  if (!OpenSoundAndInput(hwnd) || !LoadGameData(hwnd)) return false;
  FillSceneMakers();
  // Replaces the do-nothing table before WinMain starts the game thread, so that thread finds the
  // real layers from its first frame.
  g_FrameServices = RuntimeFrameServices();
  return true;
}

// Also runs after an InitGame that stopped halfway, so each release here has to cope with a
// subsystem that was never opened. Scenes go before the fonts and the drawing layer.
void UnInitGame() {
  static bool done = false;
  if (done) return;
  done = true;
  // The count lives in the font's own object, so it is reported before the fonts are released.
  if ((lpDTCon || DDInfo) && g_Font[0].m_lpFastFont_FullAdd)
    ReportLogF("Font16 : %d", g_Font[0].m_lpFastFont_FullAdd->m_nCount);
  timeEndPeriod(1);
  DS_UnInit();
  Bgm.Release();
  g_SceneManager.DeleteAll();
  for (Font& font : g_Font) font.Release();
  DDUnInit();
  SetScriptKeyDownSink(nullptr);
  InputDevicesClose();
}

// Handles one message or one frame per pass, messages first, so a frame waits until this thread's
// queue is empty.
void GameThreadProc() {
  for (;;) {
    WorkerHoldPoint();
    MSG msg;
    if (PeekMessage(&msg, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      DispatchMessage(&msg);
    } else if (!g_bActive.load()) {
      Sleep(1);
    } else {
      g_SceneManager.Frame();
    }
  }
}

int WinMain(void* hInstance, void*, const char*, int showCmd) {
  g_hInstance = hInstance;
  // Must precede the first reading of the clock, which can also supply the random seed.
  if (PlatformFakeClock()) FakeClockEnable(kFakeClockStart);
  ECLogInit(false, "EC_Game.txt");
  // Without its log the game does not start. ReportLogErrorBoxF depends on this too, as it shows
  // no box until the log is open.
  if (!ReportLogOpen("Report_Game.txt")) return 0;
  ReportLogF("App : ver %s", "410");
  WriteSystemReport();
  g_bFromTool = showCmd == SW_SHOW ? 1 : 0;

  // Lives in WinMain's own scope, so the lock object lasts until the process is about to end.
  InstanceLock lock;
  if (!SingleInstance(lock)) return 0;

  g_GameWindow.Setup(640, 480, 100, 100, 640, 480,
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  HWND hwnd = CreateMainWindow(WndProc, 100, 100, 640, 480);
  if (!hwnd) {
    ErrorBox("ウインドウが生成出来ません！");
    if (g_bFromTool) g_GameWindow.NotifyToolEnd(0);
    return 0;
  }
  g_GameWindow.m_hWnd = hwnd;
  SetMainWindowIcon(hwnd, ProgramIconPixels(), kIconSize, kIconSize);
  g_GameWindow.CenterOnDesktop();
  if (g_bFromTool) g_GameWindow.NotifyToolStart(1);

  if (!InitGame(showCmd)) {
    if (g_bFromTool) g_GameWindow.NotifyToolEnd(0);
    UnInitGame();
    return 0;
  }
  g_bInitialized = true;
  thGame.Start(GameThreadProc);

  MSG msg{};
  RunPump(msg);
  if (g_bFromTool) g_GameWindow.NotifyToolEnd(1);
  UnInitGame();
  return static_cast<int>(msg.wParam);
}
