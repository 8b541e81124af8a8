#pragma once
// The eight System.ini settings the run uses, in key order, as start-up left
// them (shell/entry reads the file and settles them). Written on the main
// thread before the game thread starts; only read afterwards, from any
// thread: the window mode by the main window, TestMode by the frame, the
// sound-effect volume by the battle's sounds.
struct SystemIni {
  int m_nDirect3D = 0;    // after start-up 0 DirectDraw or 1 Direct3D
  int m_nBgm = 1;         // 0: no music at all
  int m_nSeVolume = 0;    // after start-up the effects' attenuation (0 full, -10000..0)
  int m_nWindowMode = 1;  // 0 full screen, 1 window, 2 resizable window
  int m_nBpp = 0;
  int m_nFrameRate = 60;
  int m_nVSync = 2;
  int m_nTestMode = 1;  // 1 shows the frame rate

  // Slot i in key order (0 Direct3D .. 7 TestMode).
  int& Slot(int i);
};
constexpr int SYSTEMINI_SLOTS = 8;
extern SystemIni g_SystemIni;

// The TestMode setting, as the frame services read it.
int SystemIniTestMode();
