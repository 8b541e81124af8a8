#pragma once
// VoxLoader: the Ogg players of the music manager, made by the Vox library.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/core/library.h"
#include "vox/vox.h"

// The loop count that means endless.
constexpr int kVoxLoopEndless = 2147483647;

// The Ogg players, one per channel, from the Vox library's CreateVox. A player
// that could not be made is never called; each player is a source of the mixer
// while the mixer is open.
class VoxLoader {
 public:
  VoxLoader();
  ~VoxLoader();
  VoxLoader(const VoxLoader&) = delete;
  VoxLoader& operator=(const VoxLoader&) = delete;

  // Loads the library beside the executable and finds CreateVox; on failure the
  // box "oggの初期化に失敗！" and false.
  bool Init();
  // n new players in place of the old ones (which are destroyed). A player that
  // cannot be made shows NoMemoryBox and gives false.
  bool Create(int n);
  // Loads `szFile` (a CP932 data path) into player `index` and plays it with
  // `nLoops` passes; false (no player current) when it cannot be loaded.
  bool Play(int index, const char* szFile, int nLoops);
  // Makes player `index` current: mode 0 from its beginning, mode 1 from where
  // it stopped. Nothing when it is current already.
  void Resume(int index, int nMode, int nLoops);
  // Stops the current player, keeping its position.
  void Stop();
  // Destroys the players and unloads the library. Safe to call twice.
  void Release();

  int Current() const { return m_nCurrent; }
  Vox* PlayerAt(int index) const;

  // Tests: Init takes CreateVox from `create` in place of the library (null:
  // the library again), or looks for the library under another file name.
  static void UseFactory(CreateVoxFn create);
  static void UseLibraryName(const char* fileName);

 private:
  class Source;
  std::vector<Vox*> m_ppVox;
  int m_nCount = 0;
  int m_nCurrent = -1;
  HMODULE m_hLib = nullptr;
  CreateVoxFn m_pCreateVox = nullptr;
  std::vector<std::unique_ptr<Source>> m_Sources;
  void DestroyPlayers();
};
