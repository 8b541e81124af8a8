#pragma once
// The world map: a grid of chip kinds on which the player walks between
// stages, the nodes on its cells with their alternative entries (a stage, a
// road or a wall, each with the conditions under which it is the node's active
// one), the start point and the background. Read once at start-up into
// g_WorldMapData and only read afterwards, on the game thread.
#include <cstdint>
#include <string>

#include "data/data_object.h"

enum WORLDENTRYKIND : int32_t {
  WORLDENTRY_STAGE = 0,
  WORLDENTRY_ROAD = 1,
  WORLDENTRY_WALL = 2,
};

// What clearing an entry's stage does.
enum ENDINGMODE : int32_t {
  ENDING_NONE = 0,
  ENDING_NEXTCYCLE = 1,
  ENDING_GAMEEND = 2,
};

// Labels, each ending with one empty label; nothing reads them.
extern const char* const g_szWorldEntryKindName[4];
extern const char* const g_szEndingModeName[4];

// One kind of world-map cell.
class WorldChipKind final : public DataObject {
 public:
  int m_nExtra = 0;
  int m_bBlocked = 0;
  int m_nCell = 0;  // picture cell: (32 * (n % 5), 32 * (n / 5)) of the chip sheet
  std::string m_strName;
  std::string m_strText;

  WorldChipKind() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// One alternative of a node.
class WorldMapEntry final : public DataObject {
 public:
  int m_nKind = WORLDENTRY_STAGE;  // from version 96
  int m_nGraphic = 0;
  int m_nStageNo = 0;
  int m_bDecideOnly = 0;
  int m_bReplayable = 0;
  int m_nEnding = ENDING_NONE;
  int m_nNeedStage = 0;
  int m_nVarIndex = 0;
  int m_nVarValue = 0;
  int m_nVarCompare = 0;
  std::string m_strStageFile;  // given to LoadStageFile

  WorldMapEntry() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// A node on a cell.
class WorldMapNode final : public DataObject {
 public:
  int m_nX = 0;
  int m_nY = 0;
  std::string m_strName;
  Vector<WorldMapEntry> m_Entries;

  WorldMapNode() {
    Register(DATA_VERSION);
    Reset();
  }
  void RegisterMembers(int version) override;
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Every field 0, exactly one fresh entry.
  void Reset();
  // A per-entry check that changes nothing: stage numbers and variable indexes
  // are checked where they are used.
  void ValidateEntries();
};

class WorldMapData final : public DataObject {
 public:
  int m_nWidth = 20;
  int m_nHeight = 15;
  int m_nStride = 32;  // 1 << bits; stored, not used for addressing
  int m_nBits = 5;
  Vector<WorldChipKind> m_ChipKinds;
  Vector<int> m_Tiles;  // chip kind per cell: cell (x, y) is x + (y << bits)
  Vector<WorldMapNode> m_Nodes;
  Vector<WorldMapNode> m_NodeTemplates;  // kept in the file, never used at run time
  int m_nStartX = 9;
  int m_nStartY = 7;
  int m_nBackColor = 16;
  int m_bShowPicture = 0;
  std::string m_strName;
  std::string m_strPicture;

  WorldMapData() {
    Register(DATA_VERSION);
    Init();
  }
  void RegisterMembers(int version) override;
  // The file body, then Validate. A header that does not describe a sound map
  // (IsMapHeaderSound) damages the file and stops the read.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Start x, y at or beyond the size -> width - 1, height - 1 (a negative start
  // stays); nodes outside the map are removed, the rest keep their order.
  void Validate();
  void ResizeMap(int width, int height);
  // bits = the base-2 digits of width - 1; stride = 1 << bits, the smallest
  // power of two not below the width.
  static void CalcStride(int& stride, int& bits, int width);
  // The defaults: 20 x 15 of kind 0, ten chip kinds (0..4 blocked), start
  // (9, 7), background 16, no nodes, one node template "デフォルト".
  void Init();
  // The first node on (x, y), or null.
  WorldMapNode* FindNode(int x, int y);

  void LoadChipKinds(DataFile& file);
  void LoadNodes(DataFile& file, Vector<WorldMapNode>& list);
};

extern WorldMapData g_WorldMapData;

// Reads data\database\WorldMap.dat into g_WorldMapData (carriage returns removed
// from the world map's own texts). The file is read into a copy, so a file that
// cannot be opened or is damaged leaves g_WorldMapData as it was and gives 0
// (the caller shows the load failure).
int LoadWorldMap();
