/*
 * Gives the subcommands their common steps: checking arguments, reading a file, entering a folder
 * and loading databases. The helpers report through a bool, and the caller picks the exit code.
 * The working directory is the shared state: data paths are resolved against it, so a folder must
 * be entered before the databases are loaded. Messages go to stderr, which keeps stdout free for
 * JSON.
 */
#include "tools/inspect/inspect_game.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/databases.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/core/text.h"
#include "shell/helpers.h"

namespace fs = std::filesystem;

bool OneArgument(const std::vector<std::string>& args, const char* usage) {
  if (args.size() == 1) return true;
  std::fprintf(stderr, "usage: inspect %s\n", usage);
  return false;
}

bool EnterFolder(const std::string& dir) {
  std::error_code ec;
  fs::current_path(dir, ec);
  if (!ec) return true;
  std::fprintf(stderr, "%s: %s\n", dir.c_str(), ec.message().c_str());
  return false;
}

bool ReadInspectedFile(const std::string& hostPath, std::vector<uint8_t>& bytes) {
  if (ReadWholeFile(hostPath, bytes, 256u << 20)) return true;
  std::fprintf(stderr, "inspect: cannot read %s\n", hostPath.c_str());
  return false;
}

bool EnterGameFolder(const std::string& dir) {
  std::error_code ec;
  fs::path at = fs::absolute(dir, ec);
  for (; !ec && !at.empty(); at = at.parent_path()) {
    // The data path is resolved from the working directory, so each candidate has to be entered
    // before it is tested. A false result can therefore leave the process in another folder.
    fs::current_path(at, ec);
    std::string host;
    if (!ec && ResolveDataPath(DataPathTable[DATAPATH_SYSTEM], host) == PathStatus::Ok) return true;
    // The parent of the root is the root itself; without this exit the loop would not end.
    if (at == at.root_path()) break;
  }
  return false;
}

bool LoadGameDatabases() {
  for (const DatabaseLoad& d : kGameDatabases) {
    // Stops at the first database that fails, so one message is printed and the later ones are not
    // tried.
    if (d.load()) continue;
    std::string text;
    FormatString(text, "%s のロードに失敗！", DataPathTable[d.path]);
    PrintSystemText(text);
    return false;
  }
  return true;
}

void PrintSystemText(const std::string& cp932) { std::fprintf(stderr, "%s\n", Cp932ToUtf8Lossy(cp932).c_str()); }
