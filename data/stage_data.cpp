/*
 * Reads, checks, resizes and writes a stage with its nested records. StageData::Load takes its own
 * members and tiles first, refuses an unsound map, then publishes its bounds through a
 * StageBoundsScope, where the nested Load calls find them by ActiveStageBounds. The counts in that
 * scope are refreshed as lists arrive, and a closing Validate clamps what could not be judged
 * earlier. LoadStageFile runs all this on a copy and moves it into g_StageData, which the cell
 * functions read.
 */
#include "data/stage_data.h"

#include <algorithm>

#include "data/stage_cell.h"
#include "data/stage_file.h"

StageData g_StageData;

const char* const g_szStageTargetKindName[6] = {"未指定", "リーダー", "敵", "位置グループ", "座標", ""};

namespace {
// The least bytes of a record with one list of its own (its member, text and
// list counts), and of one without.
constexpr size_t kMinListRecordBytes = 12;
constexpr size_t kMinPlainRecordBytes = 8;
constexpr size_t kPointBytes = 8;

// A negative id turns into a huge unsigned number and fails, and a count of 0 refuses every id.
bool IsBelowCount(int id, int count) { return static_cast<unsigned>(id) < static_cast<unsigned>(count); }
}  // namespace

// ---------------------------------------------------------------- PosGroup

void PosGroup::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  AddStrings(&m_strName, 1);
}

void PosGroup::Load(DataFile& file) {
  DataObject::Load(file);
  int n = file.ReadCount(kPointBytes);
  m_Cells.resize(static_cast<size_t>(n));
  for (MapPoint& p : m_Cells) {
    p.x = file.ReadInt();
    p.y = file.ReadInt();
  }
  Validate(ActiveStageBounds());
}

void PosGroup::Save(DataFile& file) {
  Validate(ActiveStageBounds());
  DataObject::Save(file);
  file.WriteInt(m_Cells.count());
  for (const MapPoint& p : m_Cells) {
    file.WriteInt(p.x);
    file.WriteInt(p.y);
  }
}

void PosGroup::Validate(const StageBounds& b) {
  std::erase_if(m_Cells, [&](const MapPoint& p) { return p.x >= b.width || p.y >= b.height; });
  if (m_nX >= b.width) m_nX = 0;
  if (m_nY >= b.height) m_nY = 0;
}

// ---------------------------------------------------------------- StageUnit

void StageUnit::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nEnemy, 1);
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  AddMember(&m_nGroup, 1);
}

void StageUnit::Load(DataFile& file) {
  DataObject::Load(file);
  ReadMapAIActionList(m_MapAI, file);
  // While groupsPending is set the group checks wait, and CheckGroupIndexes repeats this call once
  // the groups are known.
  ValidateAI(ActiveStageBounds());
}

void StageUnit::Save(DataFile& file) {
  ValidateAI(ActiveStageBounds());
  DataObject::Save(file);
  WriteRecordList(file, m_MapAI);
}

void StageUnit::Reset() {
  DataObject::Reset();
  // Zero would be a real cell, the map's first, so -1 stands for not placed.
  m_nX = m_nY = -1;
  m_nGroup = 0;
}

void StageUnit::ValidateAI(const StageBounds& bounds) {
  for (MapAIAction& a : m_MapAI) a.Validate(bounds);
}

// ---------------------------------------------------------------- StageTarget

void StageTarget::RegisterMembers(int version) {
  ClearMembers();
  AddMember(&m_nKind, 1);
  AddMember(&m_nUnit, 1);
  // These sit in the middle of the record, so an older line goes straight from the unit to the
  // destination group, and the three keep the zeros of the prototype in LoadTargets.
  if (version > 78) {
    AddMember(&m_nGroup, 1);
    AddMember(&m_nX, 1);
    AddMember(&m_nY, 1);
  }
  AddMember(&m_nDestGroup, 1);
  AddStrings(&m_strText, 1);
}

void StageTarget::Validate(const StageBounds& b) {
  if (!IsBelowCount(m_nUnit, b.unitCount)) m_nUnit = 0;
  if (!IsBelowCount(m_nGroup, b.groupCount)) m_nGroup = 1;
  if (m_nX >= b.width) m_nX = b.width - 1;
  if (m_nY >= b.height) m_nY = b.height - 1;
  if (!IsBelowCount(m_nDestGroup, b.groupCount)) m_nDestGroup = 0;
}

// ---------------------------------------------------------------- StageData

void StageData::RegisterMembers(int version) {
  ClearMembers();
  AddMember(&m_nWidth, 1);
  AddMember(&m_nHeight, 1);
  AddMember(&m_nStride, 1);
  AddMember(&m_nBits, 1);
  AddMember(&m_nPlaceGroup, 1);
  AddMember(&m_nReward, 1);
  if (version >= 83) {
    AddMember(&m_nReplayRewardPercent, 1);
    AddMember(&m_nExPercent, 1);
    AddMember(&m_nReplayExPercent, 1);
  }
  AddStrings(&m_strName, 1);
  AddStrings(&m_strBgm, 1);
}

StageBounds StageData::Bounds() const {
  StageBounds b;
  b.width = m_nWidth;
  b.height = m_nHeight;
  b.groupCount = m_Groups.count();
  b.unitCount = m_Units.count();
  return b;
}

StageBounds CurrentStageBounds() {
  StageBounds b = g_StageData.Bounds();
  FillCatalogueCounts(b);
  return b;
}

StageBounds StageData::CheckBounds() const {
  // Starting from the active bounds lets an enclosing scope supply the catalogue sizes, which
  // Bounds() leaves at 0. With a land count of 0, Validate would clear every tile.
  StageBounds b = ActiveStageBounds();
  StageBounds own = Bounds();
  b.width = own.width;
  b.height = own.height;
  b.groupCount = own.groupCount;
  b.unitCount = own.unitCount;
  b.groupsPending = false;
  return b;
}

void StageData::Load(DataFile& file) {
  const int v = file.Version();
  DataObject::Load(file);
  ReadIntList(file, m_Tiles);
  // Checked before any nested record is read, because their clamps depend on the map size.
  if (file.Damaged() || !IsMapHeaderSound(m_nWidth, m_nHeight, m_nBits, m_Tiles.count())) {
    file.MarkDamaged();
    return;
  }

  // The group and unit counts are still those of the lists held before this load; refresh replaces
  // each one after its list is read.
  StageBounds b = CheckBounds();
  b.groupsPending = v < 102;
  StageBoundsScope scope(b);
  auto refresh = [&] {
    b.groupCount = m_Groups.count();
    b.unitCount = m_Units.count();
    // The scope holds its own copy, so changes to b reach the nested records only through Set.
    scope.Set(b);
  };
  if (v >= 102) {
    LoadPosGroups(file);
    refresh();
  }
  LoadUnits(file);
  refresh();
  LoadEvents(file, m_Events);
  LoadEvents(file, m_EventTemplates);
  if (v < 102) {
    LoadPosGroups(file);
    // Lifted before the bounds are published again, so that the repeated checks below really test
    // the group indexes.
    b.groupsPending = false;
    refresh();
    CheckGroupIndexes(b);
  }
  LoadTargets(file, m_Victory);
  LoadTargets(file, m_Defeat);
  // A version 78 file has this third list but still the short lines, since their group and cell
  // begin with version 79.
  if (v >= 78) LoadTargets(file, m_Other);
  Validate();
}

void StageData::CheckGroupIndexes(const StageBounds& b) {
  for (Vector<Event>* list : {&m_Events, &m_EventTemplates})
    for (Event& e : *list)
      for (EventPage& page : e.m_Pages) {
        page.ClampPosGroup(b);
        for (EventAct& act : page.m_Acts) act.Validate(b);
      }
  for (StageUnit& u : m_Units) u.ValidateAI(b);
}

void StageData::Save(DataFile& file) {
  Validate();
  // The nested Save calls clamp against the active bounds. Without this scope, a stage other than
  // g_StageData would be written with its records clamped to the current stage's size and counts.
  StageBoundsScope scope(CheckBounds());
  DataObject::Save(file);
  WriteIntList(file, m_Tiles);
  WriteRecordList(file, m_Groups);
  WriteRecordList(file, m_Units);
  WriteRecordList(file, m_Events);
  WriteRecordList(file, m_EventTemplates);
  WriteRecordList(file, m_Victory);
  WriteRecordList(file, m_Defeat);
  WriteRecordList(file, m_Other);
}

void StageData::Validate() {
  const StageBounds b = CheckBounds();
  if (!IsBelowCount(m_nPlaceGroup, b.groupCount)) m_nPlaceGroup = 0;
  // Only a sound map has its cells inside the tile list; the load refuses any
  // other.
  if (IsMapHeaderSound(m_nWidth, m_nHeight, m_nBits, m_Tiles.count()))
    for (int y = 0; y < m_nHeight; ++y)
      for (int x = 0; x < m_nWidth; ++x) {
        // In a 20 x 15 map with bits 5, the last cell is 19 + (14 << 5) = 467. Columns 20 to 31 of
        // each row are padding and are not visited.
        int& tile = m_Tiles.at(x + (y << m_nBits));
        if (!IsBelowCount(tile, b.landCount)) tile = 0;
      }
  for (StageUnit& u : m_Units) {
    u.ValidateAI(b);
    // The placement is taken off the map but stays in the list, because condition lines refer to
    // units by index and a removal would shift the later ones. Events outside the map are erased
    // instead.
    if (u.m_nX >= m_nWidth || u.m_nY >= m_nHeight) u.m_nX = u.m_nY = -1;
  }
  std::erase_if(m_Events, [&](const Event& e) { return e.m_nX >= m_nWidth || e.m_nY >= m_nHeight; });
  for (PosGroup& g : m_Groups) g.Validate(b);
  for (Vector<StageTarget>* list : {&m_Victory, &m_Defeat, &m_Other})
    for (StageTarget& t : *list) t.Validate(b);
}

void StageData::ResizeMap(int width, int height) {
  Vector<int> old;
  const int oldWidth = m_nWidth, oldHeight = m_nHeight, oldStride = m_nStride;
  const bool keep = !m_Tiles.empty();
  // A copy is needed because a new stride moves the rows: going from width 20 to 40 changes the
  // stride from 32 to 64, so cell (0, 1) moves from tile 32 to 64.
  if (keep) old = m_Tiles;
  m_nWidth = width;
  m_nHeight = height;
  // Width 20 has 5 binary digits, giving stride 32 and 480 tiles for 15 rows; width 32 has 6
  // digits and gives stride 64.
  m_nBits = std::min(CountBinaryDigits(static_cast<unsigned>(std::max(width, 0))), 30);
  m_nStride = 1 << m_nBits;
  m_Tiles.resize(static_cast<size_t>(m_nStride) * static_cast<size_t>(std::max(height, 0)), 0);
  if (!keep) return;
  // The resize left old values at their old indexes, where they would show up in the wrong cells.
  std::fill(m_Tiles.begin(), m_Tiles.end(), 0);
  const int w = std::min(oldWidth, width), h = std::min(oldHeight, height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const long long from = x + static_cast<long long>(y) * oldStride;
      if (from >= 0 && from < old.count()) m_Tiles.at(x + y * m_nStride) = old.at(static_cast<int>(from));
    }
}

void StageData::Init() {
  DataObject::Reset();
  m_strName = "ステージ";
  // The groups are replaced below, so a link into the old list must not survive.
  m_lpPlaceGroup = nullptr;
  // Reset has zeroed the old width and height, so no earlier tile is copied and every cell becomes
  // land 0.
  ResizeMap(20, 15);
  m_Units.clear();
  m_Events.clear();
  m_EventTemplates.clear();
  m_EventTemplates.emplace_back();
  // Uses fixed defaults because the active bounds may come from g_StageData, whose own constructor
  // runs this method.
  m_EventTemplates.back().Reset(StageBounds());
  m_EventTemplates.back().m_strName = "デフォルト";
  m_Groups.assign(2, PosGroup());
  m_Victory.clear();
  m_Defeat.clear();
  m_Other.clear();
  m_nReward = 0;
  m_nReplayRewardPercent = 50;
  m_nExPercent = 100;
  m_nReplayExPercent = 50;
}

void StageData::LoadPosGroups(DataFile& file) {
  // Emptied first, so that each record starts from the prototype and not from the previous stage's
  // entry at that position.
  m_Groups.clear();
  PosGroup proto;
  proto.DataObject::Reset();
  ReadRecordList(file, m_Groups, proto, kMinListRecordBytes);
}

void StageData::LoadUnits(DataFile& file) {
  m_Units.clear();
  StageUnit proto;
  proto.Reset();
  ReadRecordList(file, m_Units, proto, kMinListRecordBytes);
}

void StageData::LoadEvents(DataFile& file, Vector<Event>& list) {
  list.clear();
  Event proto;
  proto.Reset(ActiveStageBounds());
  ReadRecordList(file, list, proto, kMinListRecordBytes);
}

void StageData::LoadTargets(DataFile& file, Vector<StageTarget>& list) {
  list.clear();
  StageTarget proto;
  proto.DataObject::Reset();
  ReadRecordList(file, list, proto, kMinPlainRecordBytes);
}

// ---------------------------------------------------------------- cells

int MapIndex(int x, int y) { return CellIndex(x, y, g_StageData.m_nWidth, g_StageData.m_nHeight, g_StageData.m_nBits); }

int MapIndexOfPoint(const MapPoint& p) { return MapIndex(p.x, p.y); }

int GetMapChip(int x, int y) { return g_StageData.m_Tiles.at(MapIndex(x, y)); }

bool IsXYInList(int x, int y, const Vector<MapPoint>& list) { return IsPointInList(MapPoint{x, y}, list); }

bool IsPointInList(const MapPoint& p, const Vector<MapPoint>& list) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

int LoadStageFile(const char* path) {
  std::vector<std::string> names;
  ListNumberedFiles(path ? path : "", g_szDataFileExt[0], names);
  for (const std::string& name : names) {
    // A fresh copy for each try, since a file that fails may leave the last one half read.
    StageData scratch = g_StageData;
    bool damaged = false;
    // Damage is reported apart from the return value, so both are tested. At least one group is
    // required because m_nPlaceGroup falls back to index 0.
    if (!scratch.LoadFile(name.c_str(), 1, &damaged) || damaged || scratch.m_Groups.empty()) continue;
    g_StageData = std::move(scratch);
    return 1;
  }
  return 0;
}
