#pragma once
// The runtime as a program in tests: a game folder to start it in, and the
// built program run as a child process in that folder with a runtime folder
// of its own (so that its instance lock and tool link meet nobody else's).
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Writes the sample game without music into the working directory, with
// System.ini replaced by the text given ("": the sample's own, Direct3D in a
// window).
bool WriteProgramGame(const std::string& systemIni);
// A System.ini for a quick headless run: DirectDraw in a window, no music,
// no frame-rate text.
extern const char* const kProgramSystemIni;

class ProgramRun {
 public:
  // Starts `program` in `gameDir`: VELLUMTIDE_HEADLESS=1 unless `env` sets it
  // (an empty value unsets a variable), XDG_RUNTIME_DIR = `runtimeDir`, the
  // rest of the environment inherited; its stderr goes to a file.
  ProgramRun(const std::string& program, const std::string& gameDir, const std::string& runtimeDir,
             const std::vector<std::pair<std::string, std::string>>& env = {});
  ~ProgramRun();  // kills it when still running
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits up to timeoutMs for the end: the exit code, -1 when it was killed by
  // a signal, -2 on time-out (it is killed then).
  int Wait(int timeoutMs);
  // True while it runs (reaps it when it has ended).
  bool Running();
  // What it wrote to stderr so far.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  std::string errFile_;
};

// A fresh private folder for a child's XDG_RUNTIME_DIR, under `parent`.
std::string MakeRuntimeDir(const std::string& parent);
