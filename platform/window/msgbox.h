#pragma once
// Message boxes.
//
// Any thread may show a box, before or after the main window exists. Every box
// also writes one line to stderr, so that a box nobody can see still leaves a
// trace. Headless (VELLUMTIDE_HEADLESS=1, or no display) boxes are recorded and
// answered from a script instead of shown.
#include <string>
#include <vector>

#include "platform/core/types.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Text and caption are CP932. Returns IDOK, IDYES or IDNO.
int PlatformMessageBox(const char* text, const char* caption, UINT type);

// A box as the headless sink recorded it (CP932 texts).
struct RecordedBox {
  std::string text;
  std::string caption;
  UINT type;
};

// Headless sink: forces headless boxes on or off (tests), reads and clears the
// record, and queues answers for the next boxes (without one, IDOK or IDYES).
void MessageBoxSetHeadless(bool headless);
std::vector<RecordedBox> MessageBoxTakeRecord();
void MessageBoxQueueAnswer(int answer);
