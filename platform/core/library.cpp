/*
 * Finds the executable's folder through /proc and opens shared objects from there with dlopen; a
 * module handle is the dlopen handle under another type.
 */
#include "platform/core/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

std::string ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // An executable directly under the root keeps the slash: "/app" gives "/", "/opt/app" gives
  // "/opt".
  return path.substr(0, slash == 0 ? 1 : slash);
}

HMODULE LoadLibraryBesideExecutable(const char* fileName) {
  if (!fileName || !*fileName || std::strchr(fileName, '/') || std::strcmp(fileName, "..") == 0) return nullptr;
  std::string dir = ExecutableDir();
  if (dir.empty() || dir[0] != '/') return nullptr;
  std::string path = dir + (dir == "/" ? "" : "/") + fileName;
  // RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
  return static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE module, const char* name) { return module ? dlsym(module, name) : nullptr; }

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}
