#pragma once
// Subcommands of the inspect tool. Each file defines one and registers it with
// INSPECT_COMMAND; main() finds it by name.
#include <string>
#include <vector>

// Runs the subcommand with the arguments after its name; returns the exit code.
using InspectFn = int (*)(const std::vector<std::string>& args);

struct InspectCommand {
  const char* name;
  const char* usage;
  InspectFn fn;
};

// Registers a command at start-up; use through INSPECT_COMMAND.
bool RegisterInspectCommand(const InspectCommand& cmd);

#define INSPECT_COMMAND(ident, name, usage, fn) \
  static const bool inspect_registered_##ident = RegisterInspectCommand(InspectCommand{name, usage, fn})
