#pragma once
// The link to the authoring tool, in place of the original's WM_COPYDATA sent
// to the tool's window found by class and caption.
//
// The tool listens on a Unix stream socket in the user's runtime folder
// (instance.h) named "<class>-<caption>.sock" (UTF-8). A notice is 16 bytes:
// int32 dwData, int32 value, uint64 window id (0 for none), little-endian;
// the tool answers with one byte once it has handled it. The runtime talks
// only to a peer of its own user (checked on the socket, not assumed from the
// folder), and waits for the answer a bounded time, so a hung tool cannot hang
// start-up or shut-down. No socket, or nobody listening, sends nothing.
#include <cstdint>
#include <string>

#include "platform/core/types.h"

// The socket's host path for a class and caption (CP932); "" when there is
// no runtime folder.
std::string ToolLinkPath(const char* className, const char* caption);

// Sends one notice and waits at most waitMs in all for the tool's answer.
// True when the tool answered. Main thread (it blocks).
bool ToolLinkSend(const char* className, const char* caption, int32_t dwData, int32_t value, uint64_t windowId,
                  DWORD waitMs);

// The id a notice carries for a window: the main window's is the process id
// in the high half and 1 in the low half; null gives 0.
uint64_t ToolLinkWindowId(HWND hwnd);
