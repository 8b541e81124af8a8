/*
 * Runs the command through popen's shell and reads to the end of its output before pclose, which
 * yields the wait status.
 */
#include "tests/support/run_command.h"

#include <cstdio>
#include <cstdlib>

std::string RunCommand(const std::string& command, int* exitCode) {
  std::string out;
  *exitCode = -1;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int st = pclose(p);
  *exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}
