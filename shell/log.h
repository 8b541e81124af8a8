#pragma once
// The report log Report_Game.txt, the debug log (switched off for good in this
// runtime) and the message boxes.
//
// Every function may be called from any thread. Each report line is appended
// whole under one process-wide lock, and the file is opened and closed for
// every line, so the log survives a crash up to its last line. Lines are CP932
// and end in CR LF; a text that holds '\n' becomes several lines. A text that a
// function has formatted is written and shown unchanged, never used as a format
// a second time.
#include "platform/core/types.h"

#define VT_PRINTF(f, a) __attribute__((format(printf, f, a)))

// Creates or empties the report log (a data path, CP932) and remembers it.
bool ReportLogOpen(const char* path);
// Appends one formatted line. False when the log cannot be opened; the line is
// then lost.
bool ReportLogF(const char* fmt, ...) VT_PRINTF(1, 2);
// As ReportLogF (at most 1023 characters), and the same text to the debug log.
bool ReportLogECF(const char* fmt, ...) VT_PRINTF(1, 2);
// As ReportLogECF, then the same text in an error box.
bool ReportLogErrorBoxF(const char* fmt, ...) VT_PRINTF(1, 2);

// The debug log: set off at start-up, and off it stays, so these write nowhere.
void ECLogInit(bool enabled, const char* path);
void ECLog(const char* text);
void ECLogText(const char* text);
void ECLogF(const char* fmt, ...) VT_PRINTF(1, 2);
void DebugBoxF(const char* fmt, ...) VT_PRINTF(1, 2);

// The one message box of the runtime: through the drawing layer while it runs
// full screen, otherwise the platform's box. Returns IDOK, IDYES or IDNO.
int AppMessageBox(const char* text, const char* caption, UINT type);
// Caption "エラー", OK button.
int ErrorBox(const char* text);
// Formats (at most 1023 characters), then ErrorBox.
int ErrorBoxF(const char* fmt, ...) VT_PRINTF(1, 2);
// "メモリが不足しています！", then WM_CLOSE to the main window.
void NoMemoryBox();

// The drawing layer installs its full-screen box here while it runs full
// screen, and removes it (null) when it leaves full screen or closes.
using FullScreenBoxFn = int (*)(const char* text, const char* caption, UINT type);
void SetFullScreenBox(FullScreenBoxFn fn);
