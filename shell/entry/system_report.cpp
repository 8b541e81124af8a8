/*
 * Gathers figures about the machine and the drawing layer and writes them to the report log. Most
 * machine figures come through the function table g_source, which SetSystemReportSource can swap,
 * while the version numbers come straight from uname. Both report writers carry on after a failed
 * line and fold each line's result into the value they return.
 */
#include "shell/entry/system_report.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#include "media/draw/device.h"
#include "shell/log.h"

namespace {

constexpr double kMB = 1048576.0;

const SystemReportSource kMachine{ReadHostSystemInfo, HostDiskFree, HostCpuClock};
const SystemReportSource* g_source = &kMachine;

void CopyText(char* dst, size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }

// The kernel's "major.minor", never below 6.0.
void KernelVersion(int* major, int* minor) {
  int ma = 0, mi = 0;
  utsname u{};
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &ma, &mi);
  // A failed uname or an unreadable release leaves 0.0, which is raised as well. Release 5.15
  // becomes 6.0, while 6.8 stays.
  if (!VersionAtLeast(ma, mi, 6, 0)) {
    ma = 6;
    mi = 0;
  }
  if (major) *major = ma;
  if (minor) *minor = mi;
}

}  // namespace

// The pointer itself is kept, so the caller's table must outlive its use.
void SetSystemReportSource(const SystemReportSource* source) { g_source = source ? source : &kMachine; }

bool VersionAtLeast(int vMajor, int vMinor, int major, int minor) {
  // The minor number counts only when the majors are equal: 7.0 is at least 6.5, but 6.1 is not at
  // least 6.2.
  return vMajor > major || (vMajor == major && vMinor >= minor);
}

int GetOSName(char* text, int* major, int* minor) {
  KernelVersion(major, minor);
  // The host is queried only when the text is wanted, so IsOSVersionAtLeast skips that work.
  if (text) {
    HostSystemInfo info;
    g_source->readInfo(info);
    std::snprintf(text, 256, "%s %s PID %d Build %d", info.osName.c_str(), info.osVersion.c_str(), 0, 0);
  }
  return 1;
}

bool IsOSVersionAtLeast(int major, int minor) {
  int ma = 0, mi = 0;
  GetOSName(nullptr, &ma, &mi);
  return VersionAtLeast(ma, mi, major, minor);
}

double MeasureCPUClock() { return g_source->cpuClock(); }

void GetCPUInfo(CPUInfo* info) {
  *info = CPUInfo{};
  HostSystemInfo host;
  g_source->readInfo(host);
  CopyText(info->szVendor, sizeof info->szVendor, host.cpuVendor);
  CopyText(info->szBrand, sizeof info->szBrand, host.cpuBrand);
  info->dClock = MeasureCPUClock();
}

int GetDiskFree(const char* dir) {
  uint64_t bytes = g_source->diskFree(dir);
  // Clamps before narrowing, as a larger count would not fit an int. With 3 GiB free the result is
  // 2147483647, which the report prints as 2048MB.
  return bytes < 0x80000000ull ? static_cast<int>(bytes) : 2147483647;
}

bool WriteSystemReport() {
  char os[256];
  GetOSName(os, nullptr, nullptr);
  CPUInfo cpu;
  GetCPUInfo(&cpu);
  HostSystemInfo mem;
  g_source->readInfo(mem);
  bool ok = ReportLogF("OS : %s\n", os);
  // Hz become whole MHz by truncation: 2399999999 prints as 2399.
  ok &= ReportLogF("CPU : %s %s %d\n", cpu.szVendor, cpu.szBrand, static_cast<int>(cpu.dClock * 0.000001));
  ok &= ReportLogF("Mem Total : %.3fMB\n", mem.memTotal / kMB);
  ok &= ReportLogF("Mem Free : %3.fMB\n", mem.memFree / kMB);
  ok &= ReportLogF("Vir Total : %.3fMB\n", mem.virTotal / kMB);
  ok &= ReportLogF("Vir Free : %3.fMB\n", mem.virFree / kMB);
  ok &= ReportLogF("HD Free : %3.fMB\n", GetDiskFree(nullptr) / kMB);
  return ok;
}

bool WriteDisplayReport(int bDetail) {
  bool ok = ReportLogF(g_DDConfig.nWindowMode != 0 ? "Mode : Window\n" : "Mode : Fullscreen\n");
  ok &= ReportLogF("Bpp : %d\n", g_DDConfig.nBpp);
  if (g_lpDD) {
    DWORD total = 0, freeMem = 0, hz = 0;
    // A query that fails only drops its lines; the return value tells of log writes alone.
    if (g_lpDD->GetAvailableVidMem(&total, &freeMem) == DD_OK) {
      ok &= ReportLogF("VRAM Total : %.3fMB\n", total / kMB);
      ok &= ReportLogF("VRAM Free : %.3fMB\n", freeMem / kMB);
    }
    if (g_lpDD->GetMonitorFrequency(&hz) == DD_OK) ok &= ReportLogF("RR : %u\n", hz);
  }
  if (lpDTCon) WriteD3DReport(bDetail);  // ends where DxDiag is missing
  return ok;
}

// DxDiag is the first thing the block reads, and it is not on this host.
bool WriteD3DReport(int) { return false; }

int GetDDIVersion() { return 99999; }
