#pragma once
// Message boxes over the game: in full screen the back end first lets a box
// show over it. Called on the thread that owns the frame, or wherever a box
// that ends the run is shown.
#include "platform/core/types.h"

// A message box that also works full screen; returns the box's answer
// (IDOK, IDYES, IDNO), or 0 when the dialog mode cannot be entered.
int DDMesBox(const char* text, const char* caption, UINT type);
// Full screen only (1 at once in a window): lets a box show over the game.
int DDSetDialogMode(int bOn);
