// fuzz_seeds SEEDS WORK: writes the seed corpus of every fuzz target into
// SEEDS/<target>/ and makes an empty WORK/<target>/ for what a run finds. The
// seeds are the files of the sample game, written by the generator the tests
// use (so they hold every record the loaders know, in their current layout),
// a save with a full party, and a few hand-made hostile files of the shapes
// that once broke a loader.
//
// It is a program of the normal build: the game's file names are CP932 in the
// sources' literals, which only that build's compiler writes.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_game.h"
#include "vox/ogg_encode.h"

namespace fs = std::filesystem;

namespace {

// Every fuzz target; each gets a seed folder, even when it holds no file yet.
const char* const kTargets[] = {
    "bmp_fuzz",  "data_path_fuzz", "database_tables_fuzz", "enemy_fuzz",       "event_fuzz", "ogg_fuzz",
    "save_fuzz", "smf_fuzz",       "stage_fuzz",           "system_data_fuzz", "wav_fuzz",   "worldmap_fuzz"};
// Pictures and sounds larger than this would slow every run of their target.
constexpr uintmax_t kMaxMediaSeed = 64 << 10;

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Write(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
  return static_cast<bool>(f);
}

class Seeds {
 public:
  explicit Seeds(fs::path root) : root_(std::move(root)) {}
  bool ok() const { return ok_; }
  void Add(const char* target, const std::string& name, const std::string& bytes) {
    ok_ = Write(root_ / target / name, bytes) && ok_;
  }
  // Every file below `dir` (in the game) with extension `ext` (any, when
  // empty), up to `limit` bytes.
  void AddFiles(const char* target, const fs::path& dir, const std::string& ext, uintmax_t limit = UINTMAX_MAX) {
    std::error_code ec;
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      if (!e.is_regular_file() || (!ext.empty() && e.path().extension() != ext) || e.file_size() > limit) continue;
      Add(target, std::to_string(n++) + ext, ReadAll(e.path()));
    }
    if (n == 0) {
      std::fprintf(stderr, "fuzz_seeds: no %s file in %s\n", ext.c_str(), dir.string().c_str());
      ok_ = false;
    }
  }

 private:
  fs::path root_;
  bool ok_ = true;
};

std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

// A start event of version 89 with one page whose timing is INT_MAX: the
// conversion of old timings must not overflow.
std::string OldEventWithHugeTiming() {
  std::string s = Int32(89);
  s += Int32(6);  // the event: x, y, held, holder, variable, ran
  for (int i = 0; i < 6; ++i) s += Int32(0);
  s += Int32(1) + Int32(1);  // its name, empty
  s += Int32(1);             // one page
  s += Int32(13);            // graphic ... group, then the timing
  for (int i = 0; i < 12; ++i) s += Int32(0);
  s += Int32(INT_MAX);
  s += Int32(1) + Int32(1);  // the special command name, empty
  s += Int32(0);             // no commands
  return s;
}

// A save whose 64 party slots all hold a unit of the sample game.
bool WriteFullPartySave() {
  StartFixtureGame();
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) {
    FriendData f = g_FriendTable.at(1 + i % (g_FriendTable.count() - 1));
    f.Setup();
    g_Party.at(i) = f;
  }
  return SaveGame(2) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds SEEDS WORK\n");
    return 2;
  }
  const fs::path seeds = fs::absolute(argv[1]), work = fs::absolute(argv[2]);
  const fs::path game = seeds / ".game";
  std::error_code ec;
  fs::remove_all(seeds, ec);
  fs::remove_all(work, ec);
  for (const char* t : kTargets) {
    fs::create_directories(seeds / t, ec);
    fs::create_directories(work / t, ec);
  }
  fs::create_directories(game, ec);
  fs::current_path(game, ec);
  if (ec || !WriteSampleGame() || !WriteFixtureSaves() || !WriteFullPartySave()) {
    std::fprintf(stderr, "fuzz_seeds: writing the sample game into %s failed\n", game.string().c_str());
    return 1;
  }

  Seeds s(seeds);
  const fs::path db = game / "data" / "database";
  s.AddFiles("bmp_fuzz", game / "bmp", ".bmp", kMaxMediaSeed);
  s.AddFiles("wav_fuzz", game / "wave", ".wav", kMaxMediaSeed);
  s.AddFiles("smf_fuzz", game / "bgm", ".mid");
  s.AddFiles("ogg_fuzz", game / "bgm", ".ogg");
  s.Add("ogg_fuzz", "rate2p31.ogg", WithOggRate(ReadAll(game / "bgm" / "WorldMap.ogg"), 0x80000000u));
  s.Add("system_data_fuzz", "System.dat", ReadAll(db / "System.dat"));
  s.Add("worldmap_fuzz", "WorldMap.dat", ReadAll(db / "WorldMap.dat"));
  s.Add("enemy_fuzz", "Enemy.dat", ReadAll(db / "Enemy.dat"));
  s.Add("event_fuzz", "StartEvent.dat", ReadAll(db / "StartEvent.dat"));
  s.Add("event_fuzz", "old-huge-timing.dat", OldEventWithHugeTiming());
  // The table target reads its first byte as the table: Land, Item, Skill, Class, Friend.
  const char* const tables[] = {"Land.dat", "Item.dat", "Skill.dat", "Class.dat", "Friend.dat"};
  for (int i = 0; i < 5; ++i)
    s.Add("database_tables_fuzz", tables[i], std::string(1, static_cast<char>(i)) + ReadAll(db / tables[i]));
  s.AddFiles("stage_fuzz", game / "data" / "stg", "");
  s.AddFiles("save_fuzz", game / "user_data", ".dat");
  const char* const paths[] = {"bmp\\Palette.bmp",
                               "data\\stg\\\x95\x5C.stg_000",
                               "wave\\SkillAndItem\\a.wav",
                               "..\\System.ini",
                               "\\etc\\passwd",
                               "C:\\x",
                               "a\\\\b\\",
                               "bgm\\.\\Title.mid"};
  int n = 0;
  for (const char* p : paths) s.Add("data_path_fuzz", std::to_string(n++), p);
  fs::current_path(seeds, ec);
  fs::remove_all(game, ec);
  return s.ok() ? 0 : 1;
}
