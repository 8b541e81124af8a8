#include "platform/core/sysinfo.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VT_HAVE_CPUID 1
#endif

namespace {

void ReadCpuId(HostSystemInfo& out) {
#ifdef VT_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d) || a == 0) return;
  char vendor[13] = {};
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  out.cpuVendor = vendor;
  if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u) return;
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
    unsigned regs[4] = {a, b, c, d};
    std::memcpy(brand + 16 * leaf, regs, 16);
  }
  out.cpuBrand = brand;
#else
  (void)out;
#endif
}

// MemAvailable from the kernel's meminfo, in bytes; 0 when it is not there.
double MemAvailable() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb * 1024;
}

// Bytes of address space the process uses now (the kernel's VmSize).
double VirtualInUse() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmSize: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb * 1024;
}

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

}  // namespace

void ReadHostSystemInfo(HostSystemInfo& out) {
  out = HostSystemInfo{};
  utsname u{};
  if (uname(&u) == 0) {
    out.osName = std::string(u.sysname) + " " + u.release;
    out.osVersion = u.version;
  }
  ReadCpuId(out);
  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    out.memTotal = static_cast<double>(si.totalram) * si.mem_unit;
    out.memFree = static_cast<double>(si.freeram) * si.mem_unit;
  }
  if (double avail = MemAvailable(); avail > 0) out.memFree = avail;
  // The address space the process may use: its limit when one is set, else
  // the user half of a 64-bit address space (47 bits).
  rlimit lim{};
  double space = 140737488355328.0;
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) space = static_cast<double>(lim.rlim_cur);
  out.virTotal = space;
  double used = VirtualInUse();
  out.virFree = used < space ? space - used : 0;
}

uint64_t HostDiskFree(const char* dir) {
  struct statvfs st {};
  if (statvfs(dir && *dir ? dir : ".", &st) != 0) return 0;
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

double MeasureHostCpuClock() {
#ifdef VT_HAVE_CPUID
  // The cost of one clock reading is taken off, as the counter pair around
  // the wait includes it.
  double t0 = NowSeconds();
  double t0b = NowSeconds();
  unsigned long long c0 = __rdtsc();
  double t1;
  do {
    t1 = NowSeconds();
  } while (t1 - t0b < 1.0);
  unsigned long long c1 = __rdtsc();
  double elapsed = (t1 - t0b) - (t0b - t0);
  return elapsed > 0 ? static_cast<double>(c1 - c0) / elapsed : 0;
#else
  return 0;
#endif
}
