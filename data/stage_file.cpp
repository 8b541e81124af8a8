/*
 * Collects a stage's numbered files by listing their folder once and probing only the numbers seen
 * there. The listing marks numbers in a table, and a walk from 999 down then builds each marked
 * name, resolves it and checks that the file exists. That order of output matters because callers
 * take the earliest entry that loads.
 */
#include "data/stage_file.h"

#include <cstdio>

#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/core/text.h"
#include "shell/helpers.h"

namespace {
// The position after the last separator, stepping over CP932 pairs whose trail
// byte is 0x5C.
size_t NameStart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(path[i]);
    if (IsSjisLead(b) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (b == '\\' || b == '/') start = i + 1;
  }
  return start;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void ListNumberedFiles(const std::string& path, const char* ext, std::vector<std::string>& out) {
  out.clear();
  std::string base;
  ReplaceFileExt(base, path.c_str(), ext);
  std::string folder = base.substr(0, NameStart(base));
  std::vector<std::string> names;
  if (!ListDataDirectory(folder, names)) return;

  bool listed[1000] = {};
  // Only the "_ddd" tail is tested, so another stage's "_007" marks 7 too; the resolve and
  // existence checks below drop it.
  for (const std::string& n : names) {
    size_t k = n.size();
    if (k < 4 || n[k - 4] != '_' || !IsDigit(n[k - 3]) || !IsDigit(n[k - 2]) || !IsDigit(n[k - 1])) continue;
    listed[(n[k - 3] - '0') * 100 + (n[k - 2] - '0') * 10 + (n[k - 1] - '0')] = true;
  }
  for (int number = 999; number >= 0; --number) {
    if (!listed[number]) continue;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%03d", number);
    std::string candidate = base + suffix;
    std::string host;
    if (ResolveDataPath(candidate, host) == PathStatus::Ok && HostFileExists(host)) out.push_back(candidate);
  }
}
