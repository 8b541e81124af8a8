#include "platform/core/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/text.h"

namespace {

// Windows folds case by a table over all of Unicode; the letters a game's file
// names use are ASCII, full-width Latin, Greek and Cyrillic.
uint32_t FoldCodepoint(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;                 // full-width a..z
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 0x20;  // Greek
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;                 // Cyrillic
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  return c;
}

// Upper-cases well-formed UTF-8 code point by code point.
std::u32string Fold(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      cp = c & 0x07;
      len = 4;
    }
    for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(FoldCodepoint(cp));
    i += len;
  }
  return out;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  std::string joined;
  joined.reserve(dir.size() + 1 + name.size());
  joined.append(dir).append(1, '/').append(name);
  return joined;
}

std::string HostDir(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

// Finds the entry of `dir` that matches `want` (UTF-8): the exact name, then a
// UTF-8 name of another case, then a raw CP932 name. Among several candidates
// of one kind the smallest name wins, so the choice does not depend on the
// order in which the folder lists them.
bool FindEntry(const std::string& dir, const std::string& want, std::string& found) {
  struct stat st;
  std::string exact = Join(dir, want);
  if (lstat(exact.c_str(), &st) == 0) {
    found = want;
    return true;
  }
  DIR* d = opendir(HostDir(dir).c_str());
  if (!d) return false;
  const std::u32string key = Fold(want);
  std::string utf8Match, rawMatch;
  bool haveUtf8 = false, haveRaw = false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (IsValidUtf8(name)) {
      if (Fold(name) == key && (!haveUtf8 || name < utf8Match)) {
        utf8Match = name;
        haveUtf8 = true;
      }
    } else {
      std::string decoded;
      if (Cp932ToUtf8(name, decoded) && Fold(decoded) == key && (!haveRaw || name < rawMatch)) {
        rawMatch = name;
        haveRaw = true;
      }
    }
  }
  closedir(d);
  if (haveUtf8) {
    found = utf8Match;
    return true;
  }
  if (haveRaw) {
    found = rawMatch;
    return true;
  }
  return false;
}

// Resolves all components but the last `keep` ones; `host` gets the folder.
PathStatus ResolvePrefix(const std::vector<std::string>& parts, size_t count, std::string& host) {
  host.clear();
  for (size_t i = 0; i < count; ++i) {
    std::string found;
    if (!FindEntry(host, parts[i], found)) return PathStatus::NotFound;
    host = Join(host, found);
  }
  return PathStatus::Ok;
}

}  // namespace

bool SplitDataPath(std::string_view dataPath, std::vector<std::string>& parts) {
  parts.clear();
  std::string utf8;
  if (!Cp932ToUtf8(dataPath, utf8)) return false;
  if (!utf8.empty() && (utf8[0] == '\\' || utf8[0] == '/')) return false;
  if (utf8.size() >= 2 && utf8[1] == ':') return false;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur == "..") return false;
    if (!cur.empty() && cur != ".") parts.push_back(cur);
    cur.clear();
    return true;
  };
  for (char c : utf8) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else if (c == '\0') {
      return false;
    } else {
      cur.push_back(c);
    }
  }
  return flush();
}

PathStatus ResolveDataPath(std::string_view dataPath, std::string& hostPath) {
  std::vector<std::string> parts;
  if (!SplitDataPath(dataPath, parts)) return PathStatus::Refused;
  if (parts.empty()) {
    hostPath = ".";
    return PathStatus::Ok;
  }
  return ResolvePrefix(parts, parts.size(), hostPath);
}

PathStatus ResolveDataPathForWrite(std::string_view dataPath, std::string& hostPath) {
  std::vector<std::string> parts;
  if (!SplitDataPath(dataPath, parts) || parts.empty()) return PathStatus::Refused;
  std::string dir;
  PathStatus s = ResolvePrefix(parts, parts.size() - 1, dir);
  if (s != PathStatus::Ok) return s;
  std::string found;
  hostPath = Join(dir, FindEntry(dir, parts.back(), found) ? found : parts.back());
  return PathStatus::Ok;
}

bool CreateDataDirectory(std::string_view dataPath) {
  std::string host;
  if (ResolveDataPathForWrite(dataPath, host) != PathStatus::Ok) return false;
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(host.c_str(), 0777) == 0 || errno == EEXIST;
}

bool ListDataDirectory(std::string_view dataPath, std::vector<std::string>& names) {
  names.clear();
  std::string host;
  if (ResolveDataPath(dataPath, host) != PathStatus::Ok) return false;
  DIR* d = opendir(host.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (IsValidUtf8(name)) {
      std::string cp;
      // A UTF-8 name with no CP932 form cannot be named by the game's data.
      if (!Utf8ToCp932(name, cp)) continue;
      names.push_back(cp);
    } else {
      names.push_back(name);
    }
  }
  closedir(d);
  return true;
}
