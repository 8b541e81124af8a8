/*
 * Prepares a game folder and runs a program in it as a child process. The constructor builds the
 * environment and forks; Running and Wait collect the exit status once and keep it in status_,
 * with reaped_ guarding against a second wait. The destructor ends whatever is left.
 */
#include "tests/support/program_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/temp_dir.h"
#include "tools/samplegame/sample_game.h"

extern char** environ;

const char* const kProgramSystemIni =
    "Direct3D=0\r\nBgm=0\r\nSeVolume=0\r\nWindowMode=1\r\nBpp=0\r\nFrameRate=60\r\nVSync=0\r\nTestMode=0\r\nExit\r\n";

namespace {

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that the file is closed even after a short write; buffered data may
  // fail only here.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteProgramGame(const std::string& systemIni) {
  SampleOptions options;
  options.bgm = 0;
  if (!WriteSampleGame(options)) return false;
  return systemIni.empty() || WriteHostFile("System.ini", systemIni);
}

std::string MakeRuntimeDir(const std::string& parent) {
  std::string dir = parent + "/run";
  // The XDG rules ask for a runtime folder that only its owner can enter.
  mkdir(dir.c_str(), 0700);
  return dir;
}

ProgramRun::ProgramRun(const std::string& program, const std::string& gameDir, const std::string& runtimeDir,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  static int serial = 0;
  errFile_ = runtimeDir + "/stderr-" + std::to_string(++serial) + ".txt";
  // The environment is built before the fork: the child may only exec.
  std::vector<std::string> vars;
  auto overridden = [&](const std::string& name) {
    if (name == "XDG_RUNTIME_DIR") return true;
    for (const auto& e : env)
      if (e.first == name) return true;
    // An inherited setting is dropped too, so only env decides whether the child is headless.
    return name == "VELLUMTIDE_HEADLESS";
  };
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    std::string name = v.substr(0, v.find('='));
    if (!overridden(name)) vars.push_back(v);
  }
  vars.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  bool headlessSet = false;
  for (const auto& e : env) {
    // An empty value counts as set, so the default below is not added and the variable stays
    // unset.
    headlessSet |= e.first == "VELLUMTIDE_HEADLESS";
    if (!e.second.empty()) vars.push_back(e.first + "=" + e.second);
  }
  if (!headlessSet) vars.push_back("VELLUMTIDE_HEADLESS=1");
  std::vector<char*> envp;
  // These pointers lead into vars, which must not change any more before the exec.
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  int errFd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = fork();
  if (pid_ == 0) {
    // The folder changes before the exec, so a relative program path is looked up inside gameDir.
    // A failure here shows as exit code 127, not in started().
    if (chdir(gameDir.c_str()) != 0) _exit(127);
    if (errFd >= 0) dup2(errFd, 2);
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  if (errFd >= 0) close(errFd);
}

ProgramRun::~ProgramRun() {
  // Once reaped, the process id may belong to another process and must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
}

bool ProgramRun::Running() {
  if (pid_ <= 0 || reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

int ProgramRun::Wait(int timeoutMs) {
  if (pid_ <= 0) return -2;
  for (int waited = 0; !reaped_; waited += 5) {
    if (!Running()) break;
    // With timeoutMs = 0 the child is checked once and killed if it still runs.
    if (waited >= timeoutMs) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      return -2;
    }
    usleep(5000);
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string ProgramRun::Errors() const { return TempGameDir::ReadFile(errFile_); }
