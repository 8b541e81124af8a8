/*
 * Makes game records from a few arguments and writes finished bytes to disk. The builders return
 * by value and nest: the result of Act goes into the list given to Page. Act reads the active
 * stage bounds when it is called, so the bounds must be in place before an event is put together.
 */
#include "tools/samplegame/builders.h"

#include <fstream>

#include "platform/core/path.h"

namespace build {
LandData Land(const char* name, int cost, int impassable) {
  LandData l;
  l.m_strName = name;
  l.m_nMoveCost = cost;
  l.m_bImpassable = impassable;
  return l;
}

ItemData Item(const char* name, int kind, int price) {
  ItemData d;
  d.m_strName = name;
  d.m_nKind = kind;
  d.m_nPrice = price;
  return d;
}

SkillData Skill(const char* name, int effect, int cost) {
  SkillData s;
  s.m_strName = name;
  s.m_nEffectType = effect;
  s.m_nCost = cost;
  return s;
}

ClassData Class(const char* name, int picture, int lv1, int max) {
  ClassData c;
  c.m_strName = name;
  c.m_nPicture = picture;
  c.m_nMaxLevel = 20;
  // Every stat gets the same two numbers, so a class made here has no strong or weak side.
  for (int i = 0; i < STAT_COUNT; ++i) {
    c.m_nStatLv1[i] = lv1;
    c.m_nStatMax[i] = max;
  }
  return c;
}

FriendData Friend(const char* name, int cls, int randomName) {
  FriendData f;
  f.m_strName = name;
  f.m_nClass = cls;
  f.m_nLevel = 1;
  // Only the name's randomness is left to the caller.
  f.m_bRandomName = randomName;
  f.m_bRandomGrowth = 0;
  f.m_bRandomSkill = 0;
  return f;
}

EnemyData Enemy(const char* name, int cls, int level) {
  EnemyData e;
  e.m_strName = name;
  e.m_nClass = cls;
  e.m_nLevel = level;
  e.m_bRandomName = 0;
  return e;
}

EventAct Act(int type, std::initializer_list<int> ints, std::initializer_list<const char*> texts) {
  EventAct a;
  a.m_nType = type;
  a.m_nValParam.assign(ints.begin(), ints.end());
  for (const char* t : texts) {
    EventStrParam p;
    p.m_strText = t;
    a.m_StrParam.push_back(p);
  }
  // Comes last because it works on the finished act, with the type and both parameter lists filled
  // in.
  a.NormalizeParam(ActiveStageBounds());
  return a;
}

EventPage Page(int timing, std::initializer_list<EventAct> acts) {
  EventPage p;
  p.m_nTiming = timing;
  // The elements of an initializer list are const, so the acts are copied.
  p.m_Acts.assign(acts.begin(), acts.end());
  return p;
}

WorldMapNode Node(int x, int y, const char* name, int kind, int stageNo, const char* file) {
  WorldMapNode n;
  n.m_nX = x;
  n.m_nY = y;
  n.m_strName = name;
  // Relies on a new node already having at least one entry. Only that first one is filled, in
  // place through the reference.
  WorldMapEntry& e = n.m_Entries[0];
  e.m_nKind = kind;
  e.m_nStageNo = stageNo;
  e.m_nGraphic = kind == WORLDENTRY_STAGE ? 1 : 0;
  e.m_strStageFile = file;
  return n;
}

PosGroup Group(const char* name, int x, int y, std::initializer_list<MapPoint> cells) {
  PosGroup g;
  g.m_strName = name;
  g.m_nX = x;
  g.m_nY = y;
  // The group's own x and y are stored as given and not worked out from the cells.
  g.m_Cells.assign(cells.begin(), cells.end());
  return g;
}

StageTarget Target(int kind, int unit, const char* text) {
  StageTarget t;
  t.m_nKind = kind;
  t.m_nUnit = unit;
  t.m_strText = text;
  return t;
}

bool WriteDataFile(const char* dataPath, const std::string& bytes) {
  std::string host;
  if (ResolveDataPathForWrite(dataPath, host) != PathStatus::Ok) return false;
  // Binary mode keeps newline bytes from being translated on Windows, which would shift everything
  // after them. A file already there is replaced.
  std::ofstream f(host, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so the write does nothing and the result is
  // false.
  return static_cast<bool>(f);
}

}  // namespace build
