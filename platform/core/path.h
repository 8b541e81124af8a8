#pragma once
// Game data paths.
//
// A data path is CP932 text with '\' (or '/') separators, relative to the game
// folder, which is the working directory. It is decoded before the separators
// are looked at (0x5C is also a CP932 trail byte: "ソ" is 0x83 0x5C), and each
// component is matched case-insensitively against the names on disk, UTF-8 names
// first, then names stored as raw CP932 bytes (games unpacked from Windows
// archives). Absolute paths, drive letters and ".." are refused, so no data path
// reaches outside the game folder. The host path handed back is relative to the
// working directory and ready for the file layer.
//
// Any thread may call these; they read the disk on every call.
#include <string>
#include <string_view>
#include <vector>

enum class PathStatus {
  Ok,
  NotFound,  // some component does not exist (for a write: some folder)
  Refused,   // absolute, a drive letter, "..", or not CP932
};

// An existing file or folder.
PathStatus ResolveDataPath(std::string_view dataPath, std::string& hostPath);

// A file to be written: every folder must exist; the last component is an
// existing entry of any case, or else a new UTF-8 name.
PathStatus ResolveDataPathForWrite(std::string_view dataPath, std::string& hostPath);

// Creates a folder unless one of any case already exists. True when the folder
// exists afterwards.
bool CreateDataDirectory(std::string_view dataPath);

// The names in a folder, as CP932, in no particular order ("." and ".." left
// out). False when the folder cannot be found or read.
bool ListDataDirectory(std::string_view dataPath, std::vector<std::string>& cp932Names);

// Splits a data path into its UTF-8 components; false when it is refused.
bool SplitDataPath(std::string_view dataPath, std::vector<std::string>& utf8Components);
