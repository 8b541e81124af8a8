/*
 * Builds, resizes, loads and saves the world map, a tile grid with nodes on its cells. Each record
 * registers its fields with DataObject, which handles the plain ones, while Load and Save add the
 * nested lists after them in one fixed order. The grid comes before the nodes, so a bad header
 * stops the read early. Rows are addressed by shifting y by the bit count, so the width, the bit
 * count and the tile list must change together, as they do in ResizeMap.
 */
#include "data/worldmap_data.h"

#include <algorithm>

#include "data/stage_cell.h"

WorldMapData g_WorldMapData;

const char* const g_szWorldEntryKindName[4] = {"ステージ", "道", "壁", ""};
const char* const g_szEndingModeName[4] = {"しない", "2周目へ突入", "ゲーム終了", ""};

namespace {
constexpr size_t kMinPlainRecordBytes = 8;
constexpr size_t kMinNodeBytes = 12;  // with the count of its entries
}  // namespace

void WorldChipKind::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nExtra, 1);
  AddMember(&m_bBlocked, 1);
  AddMember(&m_nCell, 1);
  AddStrings(&m_strName, 1);
  AddStrings(&m_strText, 1);
}

void WorldMapEntry::RegisterMembers(int version) {
  ClearMembers();
  // Records older than version 96 hold no kind, so the field must not be registered for them, or
  // the later fields would be read from the wrong place.
  if (version >= 96) AddMember(&m_nKind, 1);
  AddMember(&m_nGraphic, 1);
  AddMember(&m_nStageNo, 1);
  AddMember(&m_bDecideOnly, 1);
  AddMember(&m_bReplayable, 1);
  AddMember(&m_nEnding, 1);
  AddMember(&m_nNeedStage, 1);
  AddMember(&m_nVarIndex, 1);
  AddMember(&m_nVarValue, 1);
  AddMember(&m_nVarCompare, 1);
  AddStrings(&m_strStageFile, 1);
}

// ---------------------------------------------------------------- WorldMapNode

void WorldMapNode::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  AddStrings(&m_strName, 1);
}

void WorldMapNode::Load(DataFile& file) {
  DataObject::Load(file);
  m_Entries.clear();
  WorldMapEntry proto;
  proto.DataObject::Reset();
  ReadRecordList(file, m_Entries, proto, kMinPlainRecordBytes);
}

void WorldMapNode::Save(DataFile& file) {
  DataObject::Save(file);
  WriteRecordList(file, m_Entries);
}

void WorldMapNode::Reset() {
  DataObject::Reset();
  m_Entries.clear();
  m_Entries.emplace_back();
  m_Entries.back().DataObject::Reset();
}

void WorldMapNode::ValidateEntries() {}

// ---------------------------------------------------------------- WorldMapData

void WorldMapData::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nWidth, 1);
  AddMember(&m_nHeight, 1);
  AddMember(&m_nStride, 1);
  AddMember(&m_nBits, 1);
  AddMember(&m_nStartX, 1);
  AddMember(&m_nStartY, 1);
  AddMember(&m_nBackColor, 1);
  AddMember(&m_bShowPicture, 1);
  AddStrings(&m_strName, 1);
  AddStrings(&m_strPicture, 1);
}

void WorldMapData::Load(DataFile& file) {
  DataObject::Load(file);
  LoadChipKinds(file);
  ReadIntList(file, m_Tiles);
  // Tested before any node is read. On failure the node lists keep their former content and
  // Validate does not run, so the object is only fit to be thrown away, as LoadWorldMap does.
  if (file.Damaged() || !IsMapHeaderSound(m_nWidth, m_nHeight, m_nBits, m_Tiles.count())) {
    file.MarkDamaged();
    return;
  }
  LoadNodes(file, m_Nodes);
  LoadNodes(file, m_NodeTemplates);
  Validate();
}

void WorldMapData::Save(DataFile& file) {
  // Saving can change the map in memory too: the start is clamped and nodes beyond the size are
  // dropped before anything is written.
  Validate();
  DataObject::Save(file);
  WriteRecordList(file, m_ChipKinds);
  WriteIntList(file, m_Tiles);
  WriteRecordList(file, m_Nodes);
  WriteRecordList(file, m_NodeTemplates);
}

void WorldMapData::Validate() {
  if (m_nStartX >= m_nWidth) m_nStartX = m_nWidth - 1;
  if (m_nStartY >= m_nHeight) m_nStartY = m_nHeight - 1;
  for (WorldMapNode& n : m_Nodes) n.ValidateEntries();
  std::erase_if(m_Nodes, [&](const WorldMapNode& n) { return n.m_nX >= m_nWidth || n.m_nY >= m_nHeight; });
  for (WorldMapNode& n : m_NodeTemplates) n.ValidateEntries();
}

void WorldMapData::CalcStride(int& stride, int& bits, int width) {
  // Width 20 gives 19, binary 10011, so 5 bits and a stride of 32. Taking width - 1 keeps an exact
  // power of two tight: 16 gives 4 bits, not 5. The cap of 30 keeps 1 << bits within a positive
  // int.
  bits = width < 1 ? 0 : std::min(CountBinaryDigits(static_cast<unsigned>(width - 1)), 30);
  stride = 1 << bits;
}

// Keeps the overlapping top-left part and sets the other cells to kind 0. Start and nodes are left
// alone until Validate runs.
void WorldMapData::ResizeMap(int width, int height) {
  Vector<int> old;
  const int oldWidth = m_nWidth, oldHeight = m_nHeight, oldBits = m_nBits;
  const bool keep = !m_Tiles.empty();
  if (keep) old = m_Tiles;
  m_nWidth = width;
  m_nHeight = height;
  CalcStride(m_nStride, m_nBits, width);
  m_Tiles.assign(static_cast<size_t>(m_nStride) * static_cast<size_t>(std::max(height, 0)), 0);
  if (!keep || oldBits < 0 || oldBits > 30) return;
  const int w = std::min(oldWidth, width), h = std::min(oldHeight, height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The old row shift can differ from the new one: going from width 20 to 40, cell (3, 2)
      // moves from index 67 to 131. The 64-bit sum cannot overflow, and the count test skips cells
      // the old list lacked.
      const long long from = x + (static_cast<long long>(y) << oldBits);
      if (from < old.count()) m_Tiles.at(x + (y << m_nBits)) = old.at(static_cast<int>(from));
    }
}

void WorldMapData::Init() {
  DataObject::Reset();
  m_strName = "ワールド";
  m_nStartX = 9;
  m_nStartY = 7;
  m_nBackColor = 16;
  m_bShowPicture = 0;
  m_ChipKinds.assign(10, WorldChipKind());
  for (int i = 0; i < 10; ++i) {
    WorldChipKind& k = m_ChipKinds[i];
    k.m_nCell = i;
    k.m_bBlocked = i < 5;
    k.m_strText = i < 5 ? "通行不可" : "通行可";
  }
  ResizeMap(20, 15);
  m_Nodes.clear();
  m_NodeTemplates.assign(1, WorldMapNode());
  m_NodeTemplates[0].m_strName = "デフォルト";
}

// The pointer goes into m_Nodes, so do not keep it across a load, a Validate or another change of
// that list.
WorldMapNode* WorldMapData::FindNode(int x, int y) {
  for (WorldMapNode& n : m_Nodes)
    if (n.m_nX == x && n.m_nY == y) return &n;
  return nullptr;
}

void WorldMapData::LoadChipKinds(DataFile& file) {
  m_ChipKinds.clear();
  WorldChipKind proto;
  proto.DataObject::Reset();
  ReadRecordList(file, m_ChipKinds, proto, kMinPlainRecordBytes);
}

void WorldMapData::LoadNodes(DataFile& file, Vector<WorldMapNode>& list) {
  list.clear();
  WorldMapNode proto;
  proto.Reset();
  ReadRecordList(file, list, proto, kMinNodeBytes);
}

int LoadWorldMap() {
  WorldMapData scratch = g_WorldMapData;
  bool damaged = false;
  if (!scratch.LoadFile(DataPathTable[DATAPATH_WORLDMAP], 1, &damaged) || damaged) return 0;
  g_WorldMapData = std::move(scratch);
  return 1;
}
