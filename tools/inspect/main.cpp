/*
 * Runs the command named by the first argument, looked up in a list that RegisterInspectCommand
 * fills. The function's return value becomes the exit code; a missing or unknown name prints the
 * usage and gives 2.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/inspect/inspect.h"

namespace {
std::vector<InspectCommand>& Commands() {
  // Built on first use, so a registration made during static initialisation of another source file
  // finds a constructed list.
  static std::vector<InspectCommand> list;
  return list;
}

int Usage() {
  std::fprintf(stderr, "usage: inspect COMMAND ARGS...\n");
  for (const InspectCommand& c : Commands()) std::fprintf(stderr, "  inspect %s %s\n", c.name, c.usage);
  return 2;
}
}  // namespace

bool RegisterInspectCommand(const InspectCommand& cmd) {
  Commands().push_back(cmd);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const InspectCommand& c : Commands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    std::vector<std::string> args(argv + 2, argv + argc);
    return c.fn(args);
  }
  return Usage();
}
