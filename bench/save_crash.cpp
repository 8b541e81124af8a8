// The child and the checker of scripts/save-crash.sh: saves of slot 0 of the
// sample game killed at random moments. Run in a game folder (its user_data
// is where the saves go; nothing else of the folder is read: the sample's
// records are made in memory).
//   save_crash loop B  saves slot 0 without end, the money counting up from B
//   save_crash once M  one save with money M; exit 0 when it was written
//   save_crash check   slot 0 loads, and its bytes are those of the save the
//                      money it holds names; prints the money and the count
//                      of temporary files in user_data; exit 0 when both hold
//                      and at most one temporary file is there
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data_object.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "tools/samplegame/sample_game.h"

namespace fs = std::filesystem;

namespace {

// Money stays within what a save holds.
int MoneyOf(long i) { return static_cast<int>(i % 999999) + 1; }

// A save's state: the sample's new game with this much money.
void StartWith(int money) {
  StartSampleGame();
  g_GameProgress.m_nMoney = money;
}

// The bytes SaveGame writes for the state in memory.
std::vector<uint8_t> SaveBytes() {
  DataFilePtr f = OpenDataMemoryWrite();
  g_GameProgress.Save(*f);
  WriteRecordList(*f, g_Party);
  CloseDataFile(f);
  return f->Bytes();
}

int TempFiles() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("user_data", ec))
    if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
  return n;
}

int Check() {
  StartWith(0);
  if (LoadGame(0) != 1) {
    std::printf("unloadable temps=%d\n", TempFiles());
    return 1;
  }
  const int money = g_GameProgress.m_nMoney;
  std::ifstream in("user_data/SaveData01.dat", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StartWith(money);
  const bool same = file == SaveBytes();
  const int temps = TempFiles();
  std::printf("%s money=%d temps=%d\n", same ? "whole" : "mixed", money, temps);
  return same && temps <= 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  FillSampleDatabases();
  if (argc == 3 && std::strcmp(argv[1], "loop") == 0) {
    StartWith(0);
    for (long i = std::atol(argv[2]);; ++i) {
      g_GameProgress.m_nMoney = MoneyOf(i);
      SaveGame(0);
    }
  }
  if (argc == 3 && std::strcmp(argv[1], "once") == 0) {
    StartWith(std::atoi(argv[2]));
    return SaveGame(0) == 1 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "check") == 0) return Check();
  std::fprintf(stderr, "usage: save_crash loop BASE | once MONEY | check\n");
  return 2;
}
