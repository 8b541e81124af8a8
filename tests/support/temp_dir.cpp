/*
 * Gives a test its own working directory: the constructor remembers the current folder, creates a
 * unique one and enters it, and the destructor goes back and deletes it. WriteFile and MakeDir
 * work from the stored path, while the static ReadFile resolves its path against the working
 * directory.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TempGameDir::TempGameDir() {
  previous_ = fs::current_path().string();
  std::string tmpl = (fs::temp_directory_path() / "vt-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer with a closing null.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buf.data();
  fs::current_path(path_);
}

TempGameDir::~TempGameDir() {
  // The error_code overloads report failures without throwing, which a destructor must not do.
  // Leaving the folder comes before removing it.
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void TempGameDir::MakeDir(const std::string& relPath) const { fs::create_directories(fs::path(path_) / relPath); }

void TempGameDir::WriteFile(const std::string& relPath, const std::string& bytes) const {
  fs::path p = fs::path(path_) / relPath;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempGameDir::ReadFile(const std::string& relPath) {
  std::ifstream f(relPath, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
