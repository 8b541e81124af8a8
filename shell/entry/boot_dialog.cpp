#include "shell/entry/boot_dialog.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "data/system_data.h"
#include "platform/core/host.h"
#include "platform/core/text.h"
#include "platform/text/glyph.h"
#include "platform/window/widget_window.h"
#include "resources/resource.h"
#include "shell/entry/settings.h"

namespace {

// The pointer starts on "ゲーム開始": 181, 198 pixels from the dialog's outer
// corner, which on the original's desktop lies behind a 3-pixel dialog frame
// and a 19-pixel caption. Here the window manager draws the frame, so the
// same spot is given in the dialog's own pixels.
constexpr int kPointerX = 181 - 3;
constexpr int kPointerY = 198 - 3 - 19;
constexpr int kDialogFontHeight = 12;

std::mutex g_queueLock;
std::deque<int> g_queue;

bool OnCommand(WidgetPanel&, int command, void* context) {
  BootDialog& dlg = *static_cast<BootDialog*>(context);
  BootDlgProc(dlg, WM_COMMAND, static_cast<WPARAM>(command), 0);
  return dlg.nResult >= 0;
}

bool TakeQueued(int& id) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  if (g_queue.empty()) return false;
  id = g_queue.front();
  g_queue.pop_front();
  return true;
}

// No window to show it in: the queued clicks, then the default button.
void AnswerUnshown(BootDialog& dlg) {
  std::fprintf(stderr, "[%s] draw-mode dialog not shown\n", Cp932ToUtf8Lossy(dlg.panel.caption).c_str());
  int id = 0;
  while (dlg.nResult < 0 && TakeQueued(id)) {
    int index = WidgetIndex(dlg.panel, id);
    BootDlgProc(dlg, WM_COMMAND, static_cast<WPARAM>(index >= 0 ? WidgetClick(dlg.panel, index) : id), 0);
  }
  if (dlg.nResult < 0) BootDlgProc(dlg, WM_COMMAND, IDC_BOOT_START, 0);
}

}  // namespace

BOOL BootDlgProc(BootDialog& dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: BootDlgInit(dlg); return TRUE;
    case WM_COMMAND: BootDlgCommand(dlg, static_cast<int>(wParam & 0xFFFF)); return TRUE;
    case WM_LBUTTONDOWN: return TRUE;
    default: return FALSE;
  }
}

void BootDlgInit(BootDialog& dlg) {
  // The window layer centres the dialog on the desktop; the pointer is placed
  // relative to it.
  dlg.panel.pointerX = kPointerX;
  dlg.panel.pointerY = kPointerY;
  dlg.panel.caption = g_SystemData.m_strTitle;
  WidgetSetChecked(dlg.panel, g_BootConfig.m_nDirect3D == 1 ? IDC_BOOT_DIRECT3D : IDC_BOOT_DIRECTDRAW, true);
  WidgetSetChecked(dlg.panel, IDC_BOOT_NODIALOG, g_BootConfig.m_bNoDialog != 0);
}

void BootDlgCommand(BootDialog& dlg, int id) {
  if (id == IDC_BOOT_START) {
    g_BootConfig.m_bNoDialog = WidgetIsChecked(dlg.panel, IDC_BOOT_NODIALOG) ? 1 : 0;
    g_BootConfig.m_nDirect3D = WidgetIsChecked(dlg.panel, IDC_BOOT_DIRECT3D) ? 1 : 0;
    g_BootConfig.SaveFile(DataPathTable[DATAPATH_BOOT]);
    dlg.nResult = 1;
  } else if (id == IDC_BOOT_CANCEL) {
    dlg.nResult = 0;
  }
}

int RunBootDialog() {
  BootDialog dlg;
  dlg.panel = BootDialogTemplate();
  BootDlgProc(dlg, WM_INITDIALOG, 0, 0);
  bool shown = false;
  if (!PlatformHeadless()) {
    TextFace* face = TextFaceOpen("", kDialogFontHeight);
    shown = TextFaceHasFont(face) && WidgetRunModal(dlg.panel, face, OnCommand, &dlg);
    TextFaceClose(face);
  }
  if (!shown) AnswerUnshown(dlg);
  return dlg.nResult;
}

void BootDialogQueueCommand(int id) {
  std::lock_guard<std::mutex> hold(g_queueLock);
  g_queue.push_back(id);
}
