#pragma once
// A fresh temporary folder made the working directory (the game folder) for the
// life of the object; the previous working directory comes back afterwards.
#include <string>
#include <vector>

class TempGameDir {
 public:
  TempGameDir();
  ~TempGameDir();
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes a file (host path relative to the folder, UTF-8 or raw bytes),
  // creating its folders.
  void WriteFile(const std::string& relPath, const std::string& bytes) const;
  static std::string ReadFile(const std::string& relPath);
  void MakeDir(const std::string& relPath) const;

 private:
  std::string path_;
  std::string previous_;
};
