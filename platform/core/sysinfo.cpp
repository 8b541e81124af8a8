/*
 * Collects system, processor, memory and disk figures from system calls, CPUID and the kernel's
 * text files under /proc and /sys. ReadHostSystemInfo resets the result and then asks one source
 * after another; a source that fails leaves a default behind and does not stop the rest. Nothing
 * is cached, so each call asks the system again.
 */
#include "platform/core/sysinfo.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VT_HAVE_CPUID 1
#endif

namespace {

void ReadCpuId(HostSystemInfo& out) {
#ifdef VT_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0, &a, &b, &c, &d) || a == 0) return;
  // The thirteenth byte stays zero and ends the twelve characters.
  char vendor[13] = {};
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  out.cpuVendor = vendor;
  // Leaf 0x80000000 returns the highest extended leaf in EAX, and the brand text needs leaves up
  // to 0x80000004. Without them the vendor found above is still kept.
  if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u) return;
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
    unsigned regs[4] = {a, b, c, d};
    // Each leaf holds 16 characters: the last one fills bytes 32 to 47, and byte 48 stays zero as
    // the end.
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
    // The blank in the format matches any run of spaces, so the kernel's column padding does not
    // matter. Lines with another label leave kb untouched.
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
    // The counts are in units of mem_unit bytes; going to double first keeps the product from
    // overflowing an integer.
    out.memTotal = static_cast<double>(si.totalram) * si.mem_unit;
    out.memFree = static_cast<double>(si.freeram) * si.mem_unit;
  }
  // MemAvailable also counts memory the kernel can reclaim, such as page cache, so it replaces the
  // plain free figure when it can be read.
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
  // f_bavail leaves out the blocks reserved for the superuser and is counted in units of f_frsize,
  // not f_bsize.
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

double HostCpuClock() {
  if (FILE* f = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "r")) {
    double khz = 0;
    bool read = std::fscanf(f, "%lf", &khz) == 1;
    std::fclose(f);
    // The kernel gives this figure in kHz: 3600000 becomes 3600000000 Hz.
    if (read && khz > 0) return khz * 1000;
  }
  FILE* f = std::fopen("/proc/cpuinfo", "r");
  if (!f) return 0;
  char line[256];
  double mhz = 0;
  while (std::fgets(line, sizeof line, f)) {
    // The blank before the colon also matches the tabs the kernel pads with. The first processor
    // that lists a figure decides.
    if (std::sscanf(line, "cpu MHz : %lf", &mhz) == 1) break;
  }
  std::fclose(f);
  return mhz * 1000000;
}
