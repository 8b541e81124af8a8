// samplegame DIR: writes the sample game into DIR (created when missing) with
// the demo's script and capture list beside it. The game files are written
// anew on every run; DIR/user_data (saves and settings) is left as it is.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_game.h"

namespace {

bool WriteHostFile(const char* name, const std::string& text) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f << text;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: samplegame DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  std::filesystem::current_path(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "samplegame: cannot use %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  if (!WriteSampleGame() || !WriteHostFile(kSampleDemoScriptFile, SampleDemoScript()) ||
      !WriteHostFile(kSampleDemoFramesFile, SampleDemoFrames())) {
    std::fprintf(stderr, "samplegame: writing the game into %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
