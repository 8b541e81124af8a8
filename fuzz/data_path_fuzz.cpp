// Data paths come from game files: any bytes must resolve or be refused, never
// reach outside the game folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  if (SplitDataPath(path, parts)) {
    for (const std::string& p : parts)
      if (p == ".." || p.empty() || p.find('/') != std::string::npos || p.find('\\') != std::string::npos) std::abort();
  }
  std::string host;
  if (ResolveDataPath(path, host) == PathStatus::Ok && !host.empty() && host[0] == '/') std::abort();
  return 0;
}
