/*
 * Shows message boxes over a full-screen game by putting the open back end into a state that lets
 * a box appear, asking, and switching back.
 */
#include "media/draw/dialog.h"

#include "media/draw/context.h"
#include "platform/gfx/presenter.h"
#include "platform/window/msgbox.h"
#include "shell/log.h"

int DDSetDialogMode(int bOn) {
  if (g_DDConfig.nWindowMode != 0) return 1;
  PresenterSettings s = PresenterCurrentSettings();
  if (lpDTCon) {
    if (!lpDevice) return 0;
    if (bOn) {
      // An open scene is ended before the mode changes, and nothing here begins it again
      // afterwards.
      DDEndScene();
      if (lpDevice->SetDialogBoxMode(TRUE) != D3D_OK) {
        ECLogF("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
        return 0;
      }
      s.hideCursor = false;
      PresenterConfigure(s);
    } else {
      // The cursor is hidden before dialog mode is left, so it stays hidden even if that call
      // fails.
      s.hideCursor = true;
      PresenterConfigure(s);
      if (lpDevice->SetDialogBoxMode(FALSE) != D3D_OK) return 0;
    }
    return 1;
  }
  if (!g_lpDD) return 0;
  if (bOn) {
    if (g_lpDD->FlipToGDISurface() != DD_OK) return 0;
    s.hideCursor = false;
  } else {
    s.hideCursor = true;
  }
  PresenterConfigure(s);
  return 1;
}

int DDMesBox(const char* text, const char* caption, UINT type) {
  if (!DDSetDialogMode(1)) {
    ECLogF("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
    return 0;
  }
  const int answer = PlatformMessageBox(text ? text : "", caption ? caption : "", type);
  DDSetDialogMode(0);
  return answer;
}
