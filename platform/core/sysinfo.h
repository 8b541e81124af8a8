#pragma once
// What the machine is, for the system report at start-up. The figures are
// informational; none of them changes how the runtime behaves.
#include <cstdint>
#include <string>

struct HostSystemInfo {
  std::string osName;     // the kernel's name and release ("Linux 6.1.0-18-amd64")
  std::string osVersion;  // the kernel's version text
  std::string cpuVendor;  // CPUID leaf 0 (EBX, EDX, ECX); "" when there is none
  std::string cpuBrand;   // CPUID 0x80000002..4, leading spaces kept; "" when there is none
  double memTotal = 0;    // physical memory, bytes
  double memFree = 0;     // available physical memory, bytes
  double virTotal = 0;    // the process's address space, bytes
  double virFree = 0;     // the part of it not yet in use, bytes
};
// Any thread.
void ReadHostSystemInfo(HostSystemInfo& out);

// Free bytes of the file system holding `dir` ("" the working folder)
// available to the user; 0 when it cannot be read.
uint64_t HostDiskFree(const char* dir);

// The processor's clock in Hz as the kernel knows it (its highest cpufreq
// step, else the "cpu MHz" of its processor table); 0 when it does not say.
// The kernel has timed the processor at boot, so no start has to spend a
// second timing it again.
double HostCpuClock();
