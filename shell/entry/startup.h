#pragma once
// The life of the process: WinMain (report log, single-instance lock, main
// window, the start notice to the authoring tool), InitGame (every subsystem
// brought up in a fixed order, each failure ending the start), the main
// thread's message pump, the game thread that drives the frames, and the
// orderly end (UnInitGame).
//
// WinMain runs once per process: the worker threads refuse to start again
// after their Exit.
#include "platform/core/types.h"
#include "shell/entry/settings.h"

extern void* g_hInstance;
// 1 when the authoring tool started the run (show-window code SW_SHOW): the
// tool notices and the debug keys are on.
extern int g_bFromTool;
// Set once InitGame has succeeded; Window.dat is saved only after that.
extern bool g_bInitialized;
// WindowMode ≠ 0 after the start-up checks.
extern int g_bWindowed;

// The show-window code is the launcher's (VELLUMTIDE_SHOWCMD); the command
// line is not used. Returns the process's exit code.
int WinMain(void* hInstance, void* hPrevInstance, const char* cmdLine, int showCmd);
// False when the start must end; the caller then sends the end notice 0,
// runs UnInitGame and ends.
bool InitGame(int showCmd);
// Releases what InitGame built; a second call does nothing.
void UnInitGame();
// The game thread: one frame per pass while the application is active.
void GameThreadProc();

// The draw-mode dialog's answer as SettleStartMode takes it.
constexpr int BOOTDIALOG_NOTSHOWN = -1;
constexpr int BOOTDIALOG_CANCEL = 0;
constexpr int BOOTDIALOG_START = 1;

// The settings start-up runs with, settled from System.ini's values, Boot.dat
// and the dialog's answer, and the desktop.
struct StartMode {
  SystemIni ini;
  int bWindowed = 0;
  bool bThickFrame = false;         // a resizable Direct3D window
  bool bCancelled = false;          // the dialog's "ゲーム中止"
  const char* lpFailBox = nullptr;  // the colour-depth box when the start must end
};
// True when the draw-mode dialog is to be shown (Direct3D 2 or more, and
// Boot.dat does not say to skip it).
bool BootDialogDue(const SystemIni& ini, const BootConfig& boot);
// SeVolume made the sound layer's attenuation; the drawing back end chosen;
// window mode, VSync and frame rate settled; the colour depth checked.
// `boot` is Boot.dat as the dialog left it.
StartMode SettleStartMode(const SystemIni& ini, const BootConfig& boot, int dialogAnswer, int desktopBpp,
                          bool osAtLeast6);
