/*
 * Plays the whole program once in a child process and brings back what was seen of it. RunPlay
 * prepares a temporary game folder, notes the time, forks and starts the same executable again
 * with --child. There PlayChildMain runs WinMain on the main thread while a Watcher thread polls
 * the presenter's frame count. Once WinMain returns, the watcher is stopped and joined and its
 * notes go to notes.txt in that folder. The parent waits for the child, takes exit status and peak
 * memory from the kernel, parses the notes and deletes the folder.
 */
#include "bench/play_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/audio/midi_renderer.h"
#include "platform/core/host.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"
#include "platform/window/message.h"
#include "shell/entry/startup.h"
#include "shell/scene.h"
#include "shell/window_link.h"
#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_game.h"

namespace {

// The monotonic clock is common to all processes of the machine, so the parent's start time can be
// subtracted from a reading in the child.
int64_t MonotonicNs() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string IniFor(const PlayMode& m, int bgm) {
  char ini[256];
  std::snprintf(ini, sizeof ini,
                "Direct3D=%d\r\nBgm=%d\r\nSeVolume=0\r\nWindowMode=%d\r\nBpp=%d\r\nFrameRate=60\r\nVSync=0\r\n"
                "TestMode=0\r\nExit\r\n",
                m.direct3d, bgm, m.windowMode, m.bpp);
  return ini;
}

// The CPU time of one thread of this process, by its id (the kernel's clock
// of a thread by id, as the C library builds it for pthread_getcpuclockid).
double ThreadCpuMs(pid_t tid) {
  // The complemented id sits above three low bits, where 6 selects a per-thread clock of scheduled
  // CPU time. Thread 1000 gives -1001 x 8 = -8008, and with the 6 set, -8002.
  const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
  timespec t = {};
  if (clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_nsec / 1e6;
}

// The CPU time of the program's worker threads: every thread but the main
// thread, which headless only pumps (with the fake clock it spins while it
// waits), and the watcher. A thread that has ended keeps the time it was last
// seen with.
struct WorkerCpu {
  pid_t mainTid = 0, watcherTid = 0;
  std::map<pid_t, double> seen;

  // Only a larger reading replaces the stored one, and a thread that ended between listing and
  // reading gives -1 and is passed over. The sum therefore never falls from one note to the next.
  double Total() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      const pid_t tid = static_cast<pid_t>(std::atoi(e.path().filename().c_str()));
      if (tid == mainTid || tid == watcherTid || tid <= 0) continue;
      const double ms = ThreadCpuMs(tid);
      if (ms >= 0 && ms > seen[tid]) seen[tid] = ms;
    }
    double sum = 0;
    for (const auto& [tid, ms] : seen) sum += ms;
    return sum;
  }
};

// The child's watcher: one note per present seen, until the program ends.
struct Watcher {
  // Set by the main thread after WinMain returns. The notes need no lock because they are read
  // only after the watcher has been joined.
  std::atomic<bool> done{false};
  bool stopAtFirst = false;
  int64_t startNs = 0;
  WorkerCpu cpu;
  std::vector<PresentNote> notes;

  void Run() {
    cpu.watcherTid = static_cast<pid_t>(gettid());
    uint64_t last = 0;
    while (!done.load()) {
      // Presents that fall between two looks share one note: a count going from 5 to 7 gives a
      // single note with count 7.
      const uint64_t n = PresenterFrameCount();
      if (n != last) {
        last = n;
        PresentNote note;
        note.count = n;
        note.ms = static_cast<double>(MonotonicNs() - startNs) / 1e6;
        note.cpuMs = cpu.Total();
        note.scene = g_SceneManager.m_nCurrent;
        notes.push_back(note);
        // The size test lets the close message be posted once only; the loop goes on noting
        // presents until done is set.
        if (stopAtFirst && notes.size() == 1) PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }
};

}  // namespace

const std::vector<PlayMode>& PlayModes() {
  static const std::vector<PlayMode> modes = {
      {"D3D window 32", 1, 1, 0}, {"D3D full 32", 1, 0, 32}, {"D3D full 16", 1, 0, 16}, {"DD window 32", 0, 1, 0},
      {"DD full 32", 0, 0, 32},   {"DD full 16", 0, 0, 16},  {"DD full 8", 0, 0, 8},
  };
  return modes;
}

bool IsPlayChild(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--child") == 0; }

// argv: --child DIR START_NS STOP_AT_FIRST LEVEL
int PlayChildMain(int argc, char** argv) {
  if (argc != 6) return 2;
  // Everything after this uses relative names, notes.txt included, so the parent finds the notes
  // in the folder it made.
  if (chdir(argv[2]) != 0) return 2;
  Watcher w;
  w.startNs = std::atoll(argv[3]);
  w.stopAtFirst = std::atoi(argv[4]) != 0;
  w.cpu.mainTid = static_cast<pid_t>(gettid());
  // The level is set before the watcher and WinMain start, so it holds from the first frame; a
  // negative one leaves the machine's own choice.
  if (std::atoi(argv[5]) >= 0) RasterSetLevel(static_cast<RasterLevel>(std::atoi(argv[5])));
  std::thread watcher([&w] { w.Run(); });
  const int code = WinMain(nullptr, nullptr, "", PlatformShowCommand());
  w.done.store(true);
  watcher.join();
  FILE* out = std::fopen("notes.txt", "w");
  if (!out) return 3;
  for (const PresentNote& n : w.notes)
    std::fprintf(out, "%llu %.4f %.4f %d\n", static_cast<unsigned long long>(n.count), n.ms, n.cpuMs, n.scene);
  std::fclose(out);
  return code;
}

PlayRunResult RunPlay(const std::string& self, const PlayRunSpec& spec) {
  PlayRunResult r;
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/vt-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return r;
  const std::string dir = tmpl;
  std::error_code ec;
  {
    // The game is written by this process, before the clock starts.
    const fs::path here = fs::current_path(ec);
    // The working directory belongs to the whole process, so it is put back below, also when
    // writing failed; a relative path in self would otherwise no longer lead to the executable.
    fs::current_path(dir, ec);
    SampleOptions options;
    options.bgm = spec.bgm;
    const bool written = WriteSampleGame(options);
    std::ofstream("System.ini", std::ios::binary | std::ios::trunc) << IniFor(spec.mode, spec.bgm);
    std::ofstream(kSampleDemoScriptFile, std::ios::binary | std::ios::trunc) << SampleDemoScript();
    fs::create_directories("xdg", ec);
    fs::permissions("xdg", fs::perms::owner_all, ec);
    fs::current_path(here, ec);
    if (!written) return r;
  }
  // Taken after the files are written and before the fork, so the notes' times include process
  // creation and exec but not the writing of the game.
  const std::string start = std::to_string(MonotonicNs());
  pid_t pid = fork();
  // These settings change only the child's environment. The unsetenv calls matter because a
  // variable inherited from the caller's shell would otherwise change the run.
  if (pid == 0) {
    setenv("VELLUMTIDE_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", (dir + "/xdg").c_str(), 1);
    setenv("VELLUMTIDE_SEED", "1", 1);
    if (spec.fakeClock)
      setenv("VELLUMTIDE_FAKE_CLOCK", "1", 1);
    else
      unsetenv("VELLUMTIDE_FAKE_CLOCK");
    if (spec.script)
      setenv("VELLUMTIDE_INPUT", (dir + "/" + kSampleDemoScriptFile).c_str(), 1);
    else
      unsetenv("VELLUMTIDE_INPUT");
    unsetenv("VELLUMTIDE_CAPTURE");
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string first = spec.stopAtFirst ? "1" : "0", level = std::to_string(spec.rasterLevel);
    execl(self.c_str(), self.c_str(), "--child", dir.c_str(), start.c_str(), first.c_str(), level.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the stdio flush, so text still buffered by the
    // parent is not printed a second time by this copy.
    _exit(127);
  }
  if (pid < 0) return r;
  int status = 0;
  rusage usage = {};
  // wait4 reports the usage of this one child, so an earlier, larger run cannot raise the figure;
  // Linux gives ru_maxrss in kilobytes.
  wait4(pid, &status, 0, &usage);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.maxRssKb = usage.ru_maxrss;
  std::ifstream notes(dir + "/notes.txt");
  for (std::string line; std::getline(notes, line);) {
    PresentNote n;
    unsigned long long count = 0;
    // A line such as "120 2034.5000 812.2500 3" yields count 120, 2034.5 ms, 812.25 ms of CPU time
    // and scene 3; a line without all four fields is skipped.
    if (std::sscanf(line.c_str(), "%llu %lf %lf %d", &count, &n.ms, &n.cpuMs, &n.scene) == 4) {
      n.count = count;
      r.notes.push_back(n);
    }
  }
  r.ok = r.exitCode == 0 && !r.notes.empty();
  fs::remove_all(dir, ec);
  return r;
}

long SoundfontBytes() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(MidiSoundfontPath(), ec);
  return ec ? 0 : static_cast<long>(size);
}
