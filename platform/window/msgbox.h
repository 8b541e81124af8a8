#pragma once
// Message boxes.
//
// Any thread may show a box, before or after the main window exists; the call
// returns when the box is closed. Every box also writes one line to stderr, so
// a box nobody can see still leaves a trace. Headless (PlatformHeadless, or
// forced by MessageBoxSetHeadless) boxes are recorded and answered from a
// script instead of shown. With a display the box is shown by the main thread:
// a box asked for on another thread is handed to it as a sent request (and
// shown on the asking thread while there is no main window). While a box is up
// the main thread serves sent messages but dispatches no posted one.
#include <string>
#include <vector>

#include "platform/core/types.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Text and caption are CP932. Returns IDOK, IDYES or IDNO. A box that cannot
// be shown at all answers IDOK, or IDNO for a Yes/No box.
int PlatformMessageBox(const char* text, const char* caption, UINT type);

// A box as the headless sink recorded it (CP932 texts).
struct RecordedBox {
  std::string text;
  std::string caption;
  UINT type;
};

// Headless sink: forces headless boxes on or off (tests), reads and clears the
// record, and queues answers for the next boxes. Without a queued answer an OK
// box answers IDOK and a Yes/No box IDNO, with a line on stderr.
void MessageBoxSetHeadless(bool headless);
std::vector<RecordedBox> MessageBoxTakeRecord();
void MessageBoxQueueAnswer(int answer);

// Platform-internal: the box window that shows a box with a display, on the
// main thread. It returns the answer, or 0 when it cannot show the box; SDL's
// box is shown then. The default (null) is the platform's own box window
// (box_window.h), whose Japanese text does not depend on the desktop's fonts;
// tests put a fake in its place.
using BoxWindowFn = int (*)(const char* text, const char* caption, UINT type);
void SetBoxWindow(BoxWindowFn fn);
