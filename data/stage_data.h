#pragma once
// One stage: its grid map of land ids, the enemy placements, the events, the
// named position groups and the three lists of condition lines, with its
// reward, EX rates, name and music. g_StageData is the one current stage; each
// stage start reloads it in place (LoadStageFile), so members and lists that an
// older file lacks keep what the previous stage had.
//
// Game thread only; while an event page runs, its commands change tiles on the
// event thread and the game thread waits.
#include <cstdint>
#include <string>

#include "data/data_object.h"
#include "data/enemy_action.h"
#include "data/event_data.h"
#include "data/stage_bounds.h"

// A cell of a map.
struct MapPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPoint&) const = default;
};

// What a condition line points at.
enum STAGETARGETKIND : int32_t {
  STAGETARGET_NONE = 0,
  STAGETARGET_LEADER = 1,
  STAGETARGET_ENEMY = 2,
  STAGETARGET_GROUP = 3,
  STAGETARGET_POINT = 4,
};
// Labels, ending with one empty label; nothing reads them.
extern const char* const g_szStageTargetKindName[6];

// A named set of cells with an anchor cell.
class PosGroup final : public DataObject {
 public:
  int m_nX = 0;
  int m_nY = 0;
  std::string m_strName;
  Vector<MapPoint> m_Cells;

  PosGroup() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // The record, its cells, then Validate.
  void Load(DataFile& file) override;
  // Validate, the record, its cells.
  void Save(DataFile& file) override;
  // Cells outside the map are removed (the rest keep their order); an anchor
  // axis at or beyond the map's size becomes 0.
  void Validate(const StageBounds& bounds);
};

// One enemy placement.
class StageUnit final : public DataObject {
 public:
  int m_nEnemy = 0;
  int m_nX = -1;
  int m_nY = -1;
  int m_nGroup = 0;
  Vector<MapAIAction> m_MapAI;

  StageUnit() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // The record, its map behaviour, then ValidateAI.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Every member 0, then not on the map (-1, -1), group 0.
  void Reset();
  // MapAIAction::Validate on every entry.
  void ValidateAI(const StageBounds& bounds);
};

// One condition line of the victory, defeat or other list.
class StageTarget final : public DataObject {
 public:
  int m_nKind = STAGETARGET_NONE;
  int m_nUnit = 0;
  int m_nGroup = 0;  // from version 79, with x and y
  int m_nX = 0;
  int m_nY = 0;
  int m_nDestGroup = 0;
  std::string m_strText;

  StageTarget() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // Unit index not below the placement count -> 0; group index not below the
  // group count -> 1; x, y at or beyond the map's size -> width - 1, height - 1;
  // destination group not below the group count -> 0 (indexes compared
  // unsigned).
  void Validate(const StageBounds& bounds);
  // Only lines that point at something react to the show-target key.
  bool HasTarget() const { return m_nKind != STAGETARGET_NONE || m_nDestGroup != 0; }
};

class StageData final : public DataObject {
 public:
  int m_nWidth = 20;
  int m_nHeight = 15;
  int m_nStride = 32;  // 1 << bits; stored, never used for addressing
  int m_nBits = 5;
  Vector<int> m_Tiles;  // land id per cell: cell (x, y) is x + (y << bits)
  Vector<StageUnit> m_Units;
  Vector<Event> m_Events;
  Vector<Event> m_EventTemplates;  // kept in the file, never used at run time
  int m_nPlaceGroup = 0;
  Vector<PosGroup> m_Groups;
  Vector<StageTarget> m_Victory;
  Vector<StageTarget> m_Defeat;
  Vector<StageTarget> m_Other;
  int m_nReward = 0;
  int m_nReplayRewardPercent = 50;  // from version 83, with the two EX rates
  int m_nExPercent = 100;
  int m_nReplayExPercent = 50;
  std::string m_strName;
  std::string m_strBgm;
  // The group at m_nPlaceGroup, set by the stage scene when it enters.
  RunTimeLink<PosGroup> m_lpPlaceGroup;

  StageData() {
    Register(DATA_VERSION);
    Init();
  }
  void RegisterMembers(int version) override;
  // The stage file body, then Validate. A header that does not describe a
  // sound map (size, bits, tiles: IsMapHeaderSound) damages the file and stops
  // the read. The records inside are checked against this stage's own bounds;
  // in files that store the groups after the units and events (before version
  // 102) their group checks run once the groups are read, so every file gives
  // the same stage whatever was loaded before it.
  void Load(DataFile& file) override;
  // Validate, then the file body in the current list order; the records
  // inside are checked against this stage's bounds.
  void Save(DataFile& file) override;
  // The clamps that make a loaded stage consistent (see the Load).
  void Validate();
  void ResizeMap(int width, int height);
  // The defaults: 20 x 15 of land 0, name "ステージ", no units or events, one
  // event template "デフォルト", two empty groups, reward 0, rates 50/100/50.
  void Init();
  // This stage's size, group and placement counts (catalogue sizes 0).
  StageBounds Bounds() const;

  void LoadPosGroups(DataFile& file);
  void LoadUnits(DataFile& file);
  void LoadEvents(DataFile& file, Vector<Event>& list);
  void LoadTargets(DataFile& file, Vector<StageTarget>& list);

 private:
  // Bounds() with the catalogue sizes of the active bounds.
  StageBounds CheckBounds() const;
  void CheckGroupIndexes(const StageBounds& bounds);
};

extern StageData g_StageData;

// The tile index of a cell of g_StageData, clamped into the map (CellIndex).
int MapIndex(int x, int y);
int MapIndexOfPoint(const MapPoint& p);
// The land id at MapIndex, through Vector's checked access.
int GetMapChip(int x, int y);
bool IsXYInList(int x, int y, const Vector<MapPoint>& list);
bool IsPointInList(const MapPoint& p, const Vector<MapPoint>& list);

// Loads the stage that a world-map entry names (its numbered files, see
// stage_file.h) into g_StageData, carriage returns removed from the stage's
// own texts. Each file is read into a copy of g_StageData, so an older file
// still inherits from the previous stage; a file that cannot be opened, is
// damaged or has no position group is passed over for the next lower number.
// 1 once one was taken; 0 (g_StageData unchanged) when none loads.
int LoadStageFile(const char* path);
