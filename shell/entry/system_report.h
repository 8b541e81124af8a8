#pragma once
// The system report (operating system, processor, memory, disk) written right
// after the version line, and the display report written once the drawing
// layer is up. Both go to Report_Game.txt, one CR LF per line.
//
// On Linux the Windows version questions are answered for the kernel, never
// below 6.0: the one rule that asks (no flip-synchronised present in a window
// from 6.0 on) is about a composited desktop, which Linux has. The Direct3D
// block of the display report reads DxDiag and the Direct3D 9 caps, which
// this host has not: it ends where that first fails, writing nothing, and
// GetDDIVersion answers 99999 (unknown), which the Direct3D set-up accepts.
#include <cstdint>

#include "platform/core/sysinfo.h"

struct CPUInfo {
  char szBrand[256] = {};
  char szVendor[256] = {};
  double dClock = 0;  // Hz
};

bool WriteSystemReport();
bool WriteDisplayReport(int bDetail);
bool WriteD3DReport(int bDetail);
int GetDDIVersion();

// The OS text "%s %s PID %d Build %d" (name, version text, platform id,
// build) into `text` when given (256 bytes), and the version numbers.
int GetOSName(char* text, int* major, int* minor);
bool IsOSVersionAtLeast(int major, int minor);
// The comparison itself: version vMajor.vMinor is at least major.minor.
bool VersionAtLeast(int vMajor, int vMinor, int major, int minor);
void GetCPUInfo(CPUInfo* info);
// The processor's clock in Hz. The original times the time-stamp counter for
// a second at every start; here the kernel's own figure is read.
double MeasureCPUClock();
// Free bytes for the user on the drive of `dir` (null: the working folder),
// at most 2147483647; 0 when unknown.
int GetDiskFree(const char* dir);

// Where the report's figures come from. The real machine by default; tests
// hand in fixed figures, so that the lines are known.
struct SystemReportSource {
  void (*readInfo)(HostSystemInfo& out);
  uint64_t (*diskFree)(const char* dir);
  double (*cpuClock)();
};
// Null puts the real machine back.
void SetSystemReportSource(const SystemReportSource* source);
