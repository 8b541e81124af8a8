#pragma once
// A panel (widget_panel.h) shown in a small window of its own, run modally.
//
// Main thread only: the window belongs to SDL's video side, which only the
// main thread drives. While the panel runs, events of other windows (and a
// quit request) are kept and handed back to SDL's queue when it ends, so the
// main window's pump still sees them; posted messages are not dispatched.
#include "platform/text/glyph.h"
#include "platform/window/widget_panel.h"

// Called with each command the panel sends (a click, Enter, Escape, the close
// button when the panel has a close command). Returning true ends the panel.
using WidgetCommandFn = bool (*)(WidgetPanel& panel, int command, void* context);

// Shows the panel centred on the screen, drawn with `face`, until the command
// function ends it; true then. False at once, with nothing shown, when no
// window can be opened (headless, no display, an off-screen video driver).
bool WidgetRunModal(WidgetPanel& panel, TextFace* face, WidgetCommandFn onCommand, void* context);

// Installed by the message core: run on every pass of a modal loop, so that
// messages sent to the main thread are served while a box or dialog is up.
// Null removes it.
using ModalPassFn = void (*)();
void WidgetSetModalPassHook(ModalPassFn hook);
