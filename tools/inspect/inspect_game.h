#pragma once
// What the subcommands that read a game's files share: reading the inspected
// file, finding the game folder it belongs to, and loading that game's
// databases the way start-up does.
#include <cstdint>
#include <string>
#include <vector>

// True when the subcommand got exactly one argument; otherwise its usage line
// goes to stderr ("usage: inspect " + usage).
bool OneArgument(const std::vector<std::string>& args, const char* usage);
// Makes a folder the working directory; false with a line on stderr.
bool EnterFolder(const std::string& dir);
// Reads the file at a host path. False (with a line on stderr) when it cannot.
bool ReadInspectedFile(const std::string& hostPath, std::vector<uint8_t>& bytes);
// Makes the nearest folder at or above `dir` that holds
// data\database\System.dat the working directory. False when there is none.
bool EnterGameFolder(const std::string& dir);
// Loads the databases of the working directory in start-up order. False, with
// the system's load-failure text on stderr, when one cannot be opened.
bool LoadGameDatabases();
// Prints a text of the system (CP932) to stderr as UTF-8.
void PrintSystemText(const std::string& cp932);
