// Peak memory and time of the runtime's own loaders on hostile files: game
// folders of the sample game, each with one file of a shape whose records
// would need far more memory than its bytes (lists sized from another table,
// copies of a heavy prototype, huge counts of empty records), or an Ogg stream
// at an impossible rate. Each folder is read by the inspect tool in a child
// process under /usr/bin/time, which gives its peak resident memory and wall
// time. Every case must load or be refused within 256 MB and 10 s. The sample
// game's own files come first, and the hostile shapes at a size a game could
// hold load as any file.
//   bench_hostile OUT INSPECT
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/data_object.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/skill_class_data.h"
#include "data/stage_bounds.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "tools/samplegame/builders.h"
#include "tools/samplegame/sample_game.h"
#include "vox/ogg_encode.h"

namespace fs = std::filesystem;

namespace {

using build::SavedBody;
using build::SavedList;

constexpr long kMaxPeakKb = 256 << 10;
constexpr double kMaxSeconds = 10;

std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

std::string Repeat(const std::string& one, int count) {
  std::string out;
  out.reserve(one.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

// A record with neither members nor texts, and then `lists` empty lists.
std::string EmptyRecord(int lists) { return Repeat(Int32(0), 2 + lists); }

// A unit body holding nothing: the record, nine stat blocks and two equipment
// slots without members or texts, and every list empty (144 bytes).
std::string EmptyBodies(int count) { return Repeat(Repeat(Int32(0), 36), count); }

std::string HostPath(const std::string& dataPath) {
  std::string p = dataPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream f(hostPath, std::ios::binary | std::ios::trunc);
  f << bytes;
  return static_cast<bool>(f);
}

std::string ReadAll(const std::string& hostPath) {
  std::ifstream f(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool ElementsAndEmptyClasses(int elements) {
  if (!LoadSystemData()) return false;
  g_SystemData.m_Element.resize(static_cast<size_t>(elements));
  return g_SystemData.SaveFile(DataPathTable[DATAPATH_SYSTEM]) == 1 &&
         WriteBytes(HostPath(DataPathTable[DATAPATH_CLASS]),
                    Int32(DATA_VERSION) + Int32(20000) + Repeat(EmptyRecord(2), 20000));
}

bool MaxLevelClasses() {
  for (ClassData& c : g_ClassTable) c.m_nMaxLevel = 999;
  return SaveTable(DataPathTable[DATAPATH_CLASS], g_ClassTable);
}

bool EmptyFriends(int count) {
  return MaxLevelClasses() &&
         WriteBytes(HostPath(DataPathTable[DATAPATH_FRIEND]), Int32(DATA_VERSION) + Int32(count) + EmptyBodies(count));
}

bool SaveOfEmptyBodies(int count) {
  if (!MaxLevelClasses()) return false;
  StartSampleGame();
  return WriteBytes("user_data/SaveData01.dat",
                    Int32(DATA_VERSION) + SavedBody(g_GameProgress) + Int32(count) + EmptyBodies(count));
}

// Stage 1 of the sample with one of its lists (units or events) replaced by
// `count` empty records; the lists after it stay as they are.
bool StageOfEmpty(bool units, int count) {
  StageData stage = SampleStage(1);
  StageBoundsScope scope(DefaultStageBounds());
  Vector<Event> events = stage.m_Events;
  stage.m_Units.clear();
  if (!units) stage.m_Events.clear();
  std::string tail = SavedList(stage.m_Events) + SavedList(stage.m_EventTemplates) + SavedList(stage.m_Victory) +
                     SavedList(stage.m_Defeat) + SavedList(stage.m_Other);
  if (units) tail = SavedList(stage.m_Units) + tail;
  const std::string whole = SavedBody(stage);
  const size_t at = whole.size() - tail.size();  // where the replaced list's count lies
  return WriteBytes("data/stg/Hostile.stg_000", Int32(DATA_VERSION) + whole.substr(0, at) + Int32(count) +
                                                    Repeat(EmptyRecord(1), count) + tail.substr(4));
}

bool OggAtRate(uint32_t rate) { return WriteBytes("bgm/Hostile.ogg", WithOggRate(ReadAll("bgm/WorldMap.ogg"), rate)); }

struct Case {
  const char* name;
  std::function<bool()> make;  // run in the case's game folder
  const char* command;         // the inspect command
  const char* file;            // its argument, in the folder ("" for the folder)
  const char* hostile;         // the file whose size the table gives
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"sample game", [] { return true; }, "data", "", "data/database/Friend.dat"},
      {"sample save", [] { return WriteSampleSaves(); }, "save", "user_data/SaveData01.dat",
       "user_data/SaveData01.dat"},
      {"sample stage", [] { return true; }, "stage", "data/stg/Stage1.stg_000", "data/stg/Stage1.stg_000"},
      {"100000 elements x 20000 classes", [] { return ElementsAndEmptyClasses(100000); }, "data", "",
       "data/database/System.dat"},
      {"10000 elements x 20000 classes", [] { return ElementsAndEmptyClasses(10000); }, "data", "",
       "data/database/System.dat"},
      {"save of 20000 empty bodies", [] { return SaveOfEmptyBodies(20000); }, "save", "user_data/SaveData01.dat",
       "user_data/SaveData01.dat"},
      {"save of 100000 empty bodies", [] { return SaveOfEmptyBodies(100000); }, "save", "user_data/SaveData01.dat",
       "user_data/SaveData01.dat"},
      {"Friend.dat of 20000 empty bodies", [] { return EmptyFriends(20000); }, "data", "", "data/database/Friend.dat"},
      {"stage of 1000000 empty events", [] { return StageOfEmpty(false, 1000000); }, "stage",
       "data/stg/Hostile.stg_000", "data/stg/Hostile.stg_000"},
      {"stage of 1000000 empty units", [] { return StageOfEmpty(true, 1000000); }, "stage", "data/stg/Hostile.stg_000",
       "data/stg/Hostile.stg_000"},
      // The same shapes at a size a game could hold load as any file.
      {"save of 64 empty bodies", [] { return SaveOfEmptyBodies(64); }, "save", "user_data/SaveData01.dat",
       "user_data/SaveData01.dat"},
      {"Friend.dat of 500 empty bodies", [] { return EmptyFriends(500); }, "data", "", "data/database/Friend.dat"},
      {"stage of 1000 empty events", [] { return StageOfEmpty(false, 1000); }, "stage", "data/stg/Hostile.stg_000",
       "data/stg/Hostile.stg_000"},
      {"stage of 1000 empty units", [] { return StageOfEmpty(true, 1000); }, "stage", "data/stg/Hostile.stg_000",
       "data/stg/Hostile.stg_000"},
      {"Ogg at 2^31 Hz", [] { return OggAtRate(0x80000000u); }, "ogg", "bgm/Hostile.ogg", "bgm/Hostile.ogg"},
      {"Ogg at 2^32-1 Hz", [] { return OggAtRate(0xffffffffu); }, "ogg", "bgm/Hostile.ogg", "bgm/Hostile.ogg"},
  };
  return cases;
}

struct Run {
  int status = -1;
  long peakKb = 0;
  double seconds = 0;
};

// The inspect tool in a grandchild, its output dropped, under /usr/bin/time
// (a small process, so that no peak of this one is counted as the tool's) and
// timeout, which ends it after twice the time allowed.
Run Inspect(const std::string& inspect, const fs::path& folder, const Case& c, const fs::path& measure) {
  Run r;
  const std::string arg = *c.file ? (folder / c.file).string() : folder.string();
  const std::string limit = std::to_string(static_cast<int>(2 * kMaxSeconds));
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl("/usr/bin/time", "time", "-f", "%M %e", "-o", measure.c_str(), "timeout", limit.c_str(), inspect.c_str(),
          c.command, arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return r;
  // The last line holds the figures; a line before it may say how the tool ended.
  std::ifstream in(measure);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  if (std::sscanf(last.c_str(), "%ld %lf", &r.peakKb, &r.seconds) != 2) {
    std::fprintf(stderr, "bench_hostile: no figures from /usr/bin/time (scripts/setup-deps.sh installs it)\n");
    return r;
  }
  r.status = WEXITSTATUS(status);
  return r;
}

uintmax_t FileBytes(const fs::path& folder, const Case& c) {
  std::error_code ec;
  const uintmax_t n = fs::file_size(folder / c.hostile, ec);
  return ec ? 0 : n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_hostile OUT INSPECT\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const std::string inspect = fs::absolute(argv[2]).string();
  std::error_code ec;
  int failures = 0;
  std::printf("%-34s %10s %-8s %9s %8s\n", "case", "file KB", "result", "peak MB", "seconds");
  std::fflush(stdout);  // a child must not write it again
  for (size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    const fs::path folder = out / ("case" + std::to_string(i));
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::current_path(folder, ec);
    if (ec || !WriteSampleGame() || !c.make()) {
      std::fprintf(stderr, "bench_hostile: writing %s into %s failed\n", c.name, folder.string().c_str());
      return 1;
    }
    fs::current_path(out, ec);
    const Run r = Inspect(inspect, folder, c, out / "time.txt");
    const char* result = r.status == 0 ? "loaded" : r.status == 1 ? "refused" : "FAILED";
    const bool within = r.status >= 0 && r.status <= 1 && r.peakKb <= kMaxPeakKb && r.seconds <= kMaxSeconds;
    if (!within) ++failures;
    std::printf("%-34s %10ju %-8s %9.1f %8.2f%s\n", c.name, FileBytes(folder, c) / 1024, result,
                static_cast<double>(r.peakKb) / 1024, r.seconds, within ? "" : "  over the limit");
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
