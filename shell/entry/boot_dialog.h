#pragma once
// The draw-mode dialog start-up shows when System.ini leaves the drawing back
// end open. BootDlgProc is the dialog's logic, driven by control commands the
// way a dialog procedure is, so that it runs the same with a window and
// without one.
#include <string>

#include "platform/core/types.h"
#include "platform/window/widget_panel.h"

struct BootDialog {
  WidgetPanel panel;
  int nResult = -1;  // -1 while it runs; 1 start, 0 cancel
};

// WM_INITDIALOG → BootDlgInit, WM_COMMAND (the control id in wParam) →
// BootDlgCommand, both TRUE; WM_LBUTTONDOWN → TRUE, nothing else; others FALSE.
BOOL BootDlgProc(BootDialog& dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The game title as caption, the pointer on "ゲーム開始", the choice of
// g_BootConfig checked.
void BootDlgInit(BootDialog& dlg);
// 1000: the choice into g_BootConfig, saved to Boot.dat, result 1; 1001:
// result 0; any other id: nothing.
void BootDlgCommand(BootDialog& dlg, int id);

// Shows the dialog modally and returns its result. Without a display the
// dialog is not shown: a line goes to stderr and the commands a test queued
// are clicked in order, then "ゲーム開始" with what is checked.
int RunBootDialog();
void BootDialogQueueCommand(int id);
