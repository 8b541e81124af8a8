/*
 * Runs a program as a child process in a game folder and collects its exit code, run time, peak
 * memory and stderr. RunGame writes the input script and builds the whole environment before it
 * forks; the child only redirects its streams and executes, while the parent polls until the child
 * ends or the time limit passes. The line helpers then split captured text or the game's report
 * file for the tests.
 */
#include "tests/support/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// <chrono> holds literals without a CP932 form, so time comes from the system.
double NowSeconds() {
  // The monotonic clock does not jump when the system time is set, so the deadline stays right.
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The child's environment: ours, without the settings a run chooses itself.
std::vector<std::string> ChildEnvironment(const GameRun& run, const std::string& runtimeDir,
                                          const std::string& scriptPath) {
  static const char* const kChosen[] = {"VELLUMTIDE_HEADLESS=",
                                        "VELLUMTIDE_INPUT=",
                                        "VELLUMTIDE_CAPTURE=",
                                        "VELLUMTIDE_CAPTURE_FRAMES=",
                                        "VELLUMTIDE_SEED=",
                                        "VELLUMTIDE_FAKE_CLOCK=",
                                        "XDG_RUNTIME_DIR=",
                                        "SDL_VIDEODRIVER=",
                                        "DISPLAY=",
                                        "WAYLAND_DISPLAY="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool chosen = false;
    // A match at position 0 means the entry starts with the name. The '=' belongs to the prefix,
    // so "VELLUMTIDE_CAPTURE=" does not also match the CAPTURE_FRAMES variable.
    for (const char* c : kChosen) chosen = chosen || entry.rfind(c, 0) == 0;
    // Cuts the test's own entries to the name and its '=', so "LANG=C" removes an inherited LANG
    // and the child gets just one.
    for (const std::string& mine : run.env) chosen = chosen || entry.rfind(mine.substr(0, mine.find('=') + 1), 0) == 0;
    if (!chosen) env.push_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  if (run.display.empty()) {
    env.push_back("VELLUMTIDE_HEADLESS=1");
    env.push_back("SDL_VIDEODRIVER=dummy");
  } else {
    env.push_back("DISPLAY=" + run.display);
    env.push_back("SDL_VIDEODRIVER=x11");
  }
  if (!scriptPath.empty()) env.push_back("VELLUMTIDE_INPUT=" + scriptPath);
  if (!run.captureDir.empty()) env.push_back("VELLUMTIDE_CAPTURE=" + run.captureDir);
  if (!run.captureFrames.empty()) env.push_back("VELLUMTIDE_CAPTURE_FRAMES=" + run.captureFrames);
  // A negative seed leaves the variable unset; 0 is a real seed and is passed on.
  if (run.seed >= 0) env.push_back("VELLUMTIDE_SEED=" + std::to_string(run.seed));
  if (run.fakeClock) env.push_back("VELLUMTIDE_FAKE_CLOCK=1");
  for (const std::string& e : run.env) env.push_back(e);
  return env;
}

}  // namespace

GameRunResult RunGame(const std::string& program, const GameRun& run) {
  GameRunResult result;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path work = fs::path(run.gameDir) / ".run";
  fs::create_directories(work / "xdg", ec);
  // A runtime directory is expected to be accessible to its owner alone.
  fs::permissions(work / "xdg", fs::perms::owner_all, ec);
  if (!run.captureDir.empty()) fs::create_directories(run.captureDir, ec);
  std::string scriptPath;
  if (!run.script.empty()) {
    scriptPath = (work / "input.txt").string();
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the child starts.
    std::ofstream(scriptPath, std::ios::binary) << run.script;
  }
  const std::string errPath = (work / "stderr.txt").string();
  std::vector<std::string> env = ChildEnvironment(run, (work / "xdg").string(), scriptPath);
  std::vector<char*> envp;
  // envp points into the strings of env, so env must not change until execve has run.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const double start = NowSeconds();
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // A relative program path is looked up from the game folder, since this comes first. Exit code
    // 126 means the folder could not be entered, 127 that the program could not be executed; _exit
    // avoids running the test process's exit handlers in the child.
    if (chdir(run.gameDir.c_str()) != 0) _exit(126);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = open("/dev/null", O_RDWR);
    if (err >= 0) dup2(err, 2);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};
    execve(prog.c_str(), argv, envp.data());
    _exit(127);
  }
  result.started = true;
  // Runs to its end before the first poll, and its time counts against the limit, because the
  // deadline is measured from before the fork.
  if (run.whileRunning) run.whileRunning();
  int status = 0;
  struct rusage usage = {};
  const double deadline = start + run.timeoutSeconds;
  for (;;) {
    // Returns 0 at once while the child runs; wait4 also fills in the resource usage of this one
    // child.
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (NowSeconds() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      // Waits without WNOHANG to reap the killed child, which leaves no zombie and still yields
      // its memory figure.
      wait4(pid, &status, 0, &usage);
      break;
    }
    usleep(5000);
  }
  result.seconds = NowSeconds() - start;
  // A child ended by a signal also gives -1, so a crash shows as -1 with timedOut not set here.
  result.exitCode = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.maxRssKb = usage.ru_maxrss;
  result.stderrText = ReadAll(errPath);
  return result;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline removes only the '\n'. "a\r\n\r\nb\n" gives "a", "" and "b": blank lines stay, and a
    // final newline adds none.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> GameReportLines(const std::string& gameDir) {
  // A missing report gives no lines.
  return TextLines(ReadAll(gameDir + "/Report_Game.txt"));
}
