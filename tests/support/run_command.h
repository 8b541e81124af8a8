#pragma once
// Runs a shell command for the tool tests and collects what it prints.
#include <string>

// The command's standard output (its errors are dropped); `exitCode` gets its
// exit status, or -1 when it did not exit normally.
std::string RunCommand(const std::string& command, int* exitCode);
