#pragma once
// The three settings files of a run.
//
// System.ini: eight integer settings the player may edit, over defaults taken
// from the game's System.dat key table. The reader's grammar is exact, because
// games ship hand-written files that rely on it:
//  - a key is read byte by byte; space, tab and CR are skipped wherever they
//    stand; '=' ends the key and a value follows; LF or the end of the file
//    ends a key without a value: the key "Exit" ends the read with success,
//    any other is dropped at LF and fails the read at the end of the file;
//  - a value runs to the first space, tab, '/', LF or NUL (consumed); CR
//    belongs to the value; the end of the file inside it fails the read;
//  - a NUL byte, in a key or ending a value, ends the read with success;
//  - a key or value longer than 2047 bytes fails the read; after 10000
//    passes the read succeeds;
//  - the key is compared case-sensitively with key rows 0..7, and the first
//    row of that name takes the value read as atoi would, saturated at the
//    int range instead of overflowing.
//
// Boot.dat (in user_data) remembers the draw-mode dialog's choice, and
// Window.dat the window's place and size; both are record files.
#include <cstddef>
#include <cstdint>

#include "data/data_object.h"
#include "data/system_data.h"
#include "platform/window/main_window.h"
#include "shell/system_ini.h"

// Slot i = the default of key row i. A missing row is reported through the
// bounds-tested access and its slot keeps the built-in default.
void SetSystemIniDefault(SystemIni* ini, const Vector<IniKeyEntry>& keys);
// Reads the file (a data path) over `ini`; false when it cannot be opened or
// does not end properly. Values read before a failure stay in `ini`.
bool LoadSystemIni(const char* fileName, SystemIni* ini, const Vector<IniKeyEntry>& keys);
// The same over bytes in memory.
bool ParseSystemIni(const uint8_t* data, size_t size, SystemIni* ini, const Vector<IniKeyEntry>& keys);
// atoi's reading (leading white space, a sign, digits) with the result held
// to the int range.
int IniValueToInt(const char* text);

// The choice of the draw-mode dialog.
class BootConfig : public DataObject {
 public:
  int m_nDirect3D = 1;  // 1 Direct3D, any other value DirectDraw
  int m_bNoDialog = 0;  // do not show the dialog again

  BootConfig() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};
extern BootConfig g_BootConfig;

// The window's outer top-left corner on the screen and its client size.
class WindowSetting : public DataObject {
 public:
  int m_nX = 0, m_nY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_bMaximized = 0;

  WindowSetting() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // The generic load, then LimitToDesktop with the desktop of the moment.
  void Load(DataFile& file) override;
  // x and y held to 0..the maximised client size; a client size below 100 or
  // beyond the desktop (a damaged or hand-edited file) becomes 640 x 480.
  void LimitToDesktop(const DesktopInfo& desktop);
  void Set(int x, int y, int width, int height, int maximized);
};
extern WindowSetting g_WindowSetting;
