// The rules that live on a unit record: validation, set-up from the class,
// growth and level-up, EX, skills and equipment.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "data/chara_data.h"
#include "data/event_data.h"
#include "data/rules_math.h"
#include "data/system_data.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/core/random.h"
#include "shell/helpers.h"

namespace {

constexpr int kStatMax = 999;
// The most a stat can gain, in hundredths: no random bonus or aptitude count
// beyond it changes anything, and it bounds their loops.
constexpr int kMostPoints = kStatMax * 100;
// The random bonus of a new unit is dealt in this many draws, each to one of
// the nine stats and worth one twenty-seventh of the total, as the system
// writes the fraction.
constexpr int kBonusDraws = 27;
constexpr double kBonusShare = 0.037037037037037035;
// A growth remainder that is not random, and the count of random ones (0 to 90).
constexpr int kFixedGrowthRest = 50;
constexpr int kRandomGrowthRests = 91;
// The hit of a unit without a weapon.
constexpr int kUnarmedHit = 90;
// data\RandomName.txt is a list of short names.
constexpr uint64_t kMaxNameFileBytes = 16u << 20;
constexpr size_t kMaxNameBytes = 16;

int ClampStat(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, kStatMax)); }

// The unsigned cast turns a negative id into a very large one, so a single comparison rejects both
// -1 and an id equal to count.
bool OutOfTable(int id, int count) { return static_cast<unsigned>(id) >= static_cast<unsigned>(count); }

// min + rand() % (max - min + 1); a span of none or less takes min without a
// draw (an inverted range would divide by zero).
int RandomInRange(int min, int max) {
  // Computed in 64 bits, because the span from a very low min to a very high max does not fit an
  // int.
  int64_t span = int64_t{max} - min + 1;
  if (span <= 0) return min;
  return static_cast<int>(min + GameRand() % span);
}

// Rounds toward minus infinity, where plain division rounds toward zero: -30 gives -1, not 0.
// LevelUp relies on this to keep its remainders from 0 to 99.
int64_t FloorDiv100(int64_t r) { return r >= 0 ? r / 100 : -((-r + 99) / 100); }

}  // namespace

// Brings the ids into table range before they are used as indexes. The class comes first because
// the level limit and growth sizes depend on it, and equipment is repaired before Recalc looks the
// items up. A bad class becomes 1, while a bad item or skill, or an item of the wrong kind for its
// slot, becomes 0. With no classes loaded nothing is changed.
void CharaData::Validate() {
  if (g_ClassTable.empty()) return;
  if (OutOfTable(m_nClass, g_ClassTable.count())) m_nClass = 1;
  m_nMaxLevel = ClassMaxLevel(g_ClassTable.at(m_nClass));
  if (m_nLevel > m_nMaxLevel) m_nLevel = m_nMaxLevel;
  // One cell per level; cell l holds the gain from level l to l + 1, in hundredths, so cell 0 is
  // not used by LevelUp.
  for (Vector<int>& g : m_Growth) g.resize(static_cast<size_t>(m_nMaxLevel));
  static const int kSlotKind[2] = {ITEMKIND_WEAPON, ITEMKIND_EQUIP};
  for (int slot = 0; slot < 2; ++slot) {
    ItemStack& e = m_Equip[slot];
    if (OutOfTable(e.m_nItem, g_ItemTable.count())) e.m_nItem = 0;
    if (e.m_nItem != 0 && g_ItemTable.at(e.m_nItem).m_nKind != kSlotKind[slot]) e.m_nItem = 0;
  }
  Recalc();
  for (LearnedSkill& s : m_Skills)
    if (OutOfTable(s.m_nSkill, g_SkillTable.count())) s.m_nSkill = 0;
  for (SkillAtLevel& s : m_SkillAtLevel)
    if (OutOfTable(s.m_nSkill, g_SkillTable.count())) s.m_nSkill = 0;
}

// Returns 0 and leaves the name as it was when the file cannot be read or has no usable line.
int CharaData::SetRandomName() {
  std::string host;
  std::vector<uint8_t> raw;
  if (ResolveDataPath("data\\RandomName.txt", host) != PathStatus::Ok || !ReadWholeFile(host, raw, kMaxNameFileBytes))
    return 0;
  // Read as text: a line end CR LF is one line feed.
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text.push_back(static_cast<char>(raw[i]));
  // The lines holding at least one character and ending with a line feed.
  std::vector<size_t> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    if (end > start) lines.push_back(start);
    start = end + 1;
  }
  if (lines.empty()) return 0;
  size_t pick = lines[static_cast<size_t>(GameRand()) % lines.size()];
  // The name stops at the line feed, at a zero byte or after 16 bytes, whichever comes first.
  size_t len = 0;
  while (len < kMaxNameBytes && pick + len < text.size() && text[pick + len] != '\n' && text[pick + len] != '\0') ++len;
  m_strName = text.substr(pick, len);
  return 1;
}

void CharaData::Setup() {
  // Kept aside because SetupFromClass sets the level to 1; SetLevel then climbs back to it and
  // applies the growth on the way.
  const int level = m_nLevel;
  if (m_bRandomName) SetRandomName();
  const int levelOffset = m_bEnemy ? 0 : PartyScoutPoint();
  SetupFromClass(m_bRandomGrowth, levelOffset);
  SetLevel(level);
}

// Rebuilds the unit at level 1: effective stats, growth per level, random bonus, aptitudes, and
// then skills. The randomGrowth argument controls only the bonus points; RollGrowthRemainders
// looks at m_bRandomGrowth itself.
void CharaData::SetupFromClass(int randomGrowth, int levelOffset) {
  const ClassData& cls = g_ClassTable.at(m_nClass);
  const SystemData& sys = g_SystemData;
  if (!sys.m_bScout) levelOffset = 0;
  m_nLevel = 1;
  for (int i = 0; i < STAT_COUNT; ++i) {
    // A nonzero level-1 value on the unit takes both the start and the maximum from the unit,
    // otherwise both come from the class. A maximum of 0 marks a stat that does not grow, and its
    // start value then serves as its maximum.
    const bool own = m_nStatLv1[i] != 0;
    const int lv1 = own ? m_nStatLv1[i] : cls.m_nStatLv1[i];
    const int max = own ? m_nStatMax[i] : cls.m_nStatMax[i];
    m_nStatLv1Eff[i] = lv1;
    m_nStatMaxEff[i] = max != 0 ? max : lv1;
    m_bGrows[i] = max != 0 ? 1 : 0;
    m_Param[i].m_nBase = m_nStatLv1Eff[i];
  }
  m_nMaxLevel = ClassMaxLevel(cls);
  for (Vector<int>& g : m_Growth) g.resize(static_cast<size_t>(m_nMaxLevel));
  RollGrowthRemainders();
  for (int i = 0; i < STAT_COUNT; ++i) {
    // Spreads the whole gain evenly in hundredths, rounded to nearest. From 10 to 50 over 50
    // levels is 4000 / 49 = 81.6, so each level gets 82.
    const double d = (static_cast<double>(m_nStatMaxEff[i]) - m_nStatLv1Eff[i]) * 100;
    const int g = m_nMaxLevel == 1 ? 0 : TruncToInt(d / (m_nMaxLevel - 1) + 0.5);
    for (int l = 1; l < m_nMaxLevel; ++l) m_Growth[i][l] = g;
  }

  if (randomGrowth) {
    const int p = RandomInRange(sys.m_nBonusMin, sys.m_nBonusMax);
    int t = TruncToInt(p + sys.m_dBonusPerLevel * levelOffset);
    if (sys.m_bBonusCap) t = std::min(t, sys.m_nBonusMax);
    int bonus[STAT_COUNT] = {};
    for (int n = 0; n < kBonusDraws; ++n) {
      const int s = GameRand() % STAT_COUNT;
      // A draw that lands on a stat without growth is lost, not dealt again.
      if (!m_bGrows[s]) continue;
      // With a total of 30 and a weight of 1, each draw adds 111 hundredths, about 1.1 points by
      // the maximum level.
      const int add = TruncToInt(static_cast<double>(t) * 100 * sys.m_dBonusWeight[s] * kBonusShare);
      bonus[s] = static_cast<int>(std::clamp<int64_t>(int64_t{bonus[s]} + add, INT_MIN, kMostPoints));
    }
    // Each hundredth goes to a random cell from 1 to the maximum level minus 1. With a single
    // level there is no such cell, and the modulo would divide by zero.
    if (m_nMaxLevel > 1) {
      for (int s = 0; s < STAT_COUNT; ++s)
        for (int n = 0; n < bonus[s]; ++n) m_Growth[s][GameRand() % (m_nMaxLevel - 1) + 1] += 1;
    }
  }

  // Starting again from the class values keeps points dealt by an earlier set-up from adding up.
  m_Aptitude = cls.m_Aptitude;
  if (m_bRandomSkill) {
    const int categories = g_SystemData.m_SkillCategory.count();
    if (!m_bEnemy) {
      const int p = RandomInRange(sys.m_nAptitudeMin, sys.m_nAptitudeMax);
      int a = TruncToInt(p + sys.m_dAptitudePerLevel * levelOffset);
      if (sys.m_bAptitudeCap) a = std::min(a, sys.m_nAptitudeMax);
      a = std::min(a, kMostPoints);
      // Without skill categories there is nothing to give the points to.
      if (categories > 0)
        for (int n = 0; n < a; ++n) m_Aptitude.at(GameRand() % categories) += 1;
    }
    for (int s = 1; s < g_SkillTable.count(); ++s) {
      const SkillData& skill = g_SkillTable[s];
      const int r = m_Aptitude.at(skill.m_nCategory);
      // An aptitude of 0 bars the whole category, even when the skill has a base chance.
      if (r == 0) continue;
      // For example, aptitude 3 with 10 per point and a base of 5 gives a chance of 35.
      const int64_t chance = int64_t{r} * skill.m_nLearnPerAptitude + skill.m_nLearnBase;
      if (!RandPercent(static_cast<int>(std::clamp<int64_t>(chance, INT_MIN, INT_MAX)))) continue;
      const int l = RandomInRange(skill.m_nLearnLevelMin, skill.m_nLearnLevelMax);
      // Aptitude brings the learning level down, but not below 2: a roll of 10 with aptitude 4 and
      // a cut of 1.5 gives level 4. The skill is therefore learned while levelling, not by the
      // level 1 pass below.
      const int level = std::max(TruncToInt(l - r * skill.m_dLevelCut), 2);
      m_SkillAtLevel.push_back(SkillAtLevel(s, level));
    }
  }

  // One empty place per table entry leaves room for every different skill. This has to precede
  // LearnLevelSkills, which fills these places.
  m_Skills.assign(g_SkillTable.size(), LearnedSkill());
  LearnLevelSkills(1);
  Recalc();
}

void CharaData::RollGrowthRemainders() {
  // The fixed 50 is half a point, so accumulated growth rounds to nearest. A random start only
  // shifts the levels at which whole points appear.
  const bool fixed = m_bEnemy || !m_bRandomGrowth;
  for (int& r : m_nGrowthRest) r = fixed ? kFixedGrowthRest : GameRand() % kRandomGrowthRests;
}

void CharaData::SetLevel(int level) {
  // The inner max keeps the upper bound from falling below 1, since clamp requires ordered bounds.
  level = std::clamp(level, 1, std::max(m_nMaxLevel, 1));
  RollGrowthRemainders();
  for (int i = 0; i < STAT_COUNT; ++i) m_Param[i].m_nBase = m_nStatLv1Eff[i];
  m_nLevel = 1;
  // Grants exactly the experience that LevelUp spends, 100 per level, so the stats are replayed
  // from level 1 and level skills are learned on the way.
  m_nExp = (level - 1) * 100;
  LevelUp();
}

void CharaData::LevelUp() {
  if (m_nLevel >= m_nMaxLevel) {
    m_nLevel = m_nMaxLevel;
    m_nExp = 0;
    return;
  }
  while (m_nExp >= 100 && m_nLevel < m_nMaxLevel) {
    for (int i = 0; i < STAT_COUNT; ++i) {
      // Hundredths are carried between levels: a rest of 50 plus growth 82 is 132, giving 1 point
      // and leaving 32. Negative growth works too: 50 - 80 = -30 takes 1 point and leaves 70. The
      // cell is that of the level being left, so this runs before the level is raised.
      const int64_t r = int64_t{m_nGrowthRest[i]} + m_Growth[i].at(m_nLevel);
      const int64_t whole = FloorDiv100(r);
      m_Param[i].m_nBase = ClampStat(m_Param[i].m_nBase + whole);
      m_nGrowthRest[i] = static_cast<int>(r - 100 * whole);
    }
    m_nLevel += 1;
    m_nExp -= 100;
    LearnLevelSkills(m_nLevel);
  }
  // At the maximum level spare experience is dropped. Without random growth the stats are set to
  // their exact maximum, which removes any rounding difference from the carried sums.
  if (m_nLevel >= m_nMaxLevel) {
    m_nExp = 0;
    if (!m_bRandomGrowth)
      for (int i = 0; i < STAT_COUNT; ++i) m_Param[i].m_nBase = ClampStat(m_nStatMaxEff[i]);
  }
  Recalc();
}

int CharaData::CalcExpGain(int opponentLevel, int opponentFell) const {
  const SystemData& sys = g_SystemData;
  // With base 30, 3 per level and an opponent 5 levels higher, this is 45; a kill factor of 2
  // makes it 90, and a class rate of 150 makes it 135. A far weaker opponent can push the sum
  // below zero, which ends as 0.
  int e = TruncToInt((static_cast<double>(opponentLevel) - m_nLevel) * sys.m_dExpPerLevel + sys.m_nExpBase);
  if (opponentFell) e = TruncToInt(e * sys.m_dExpKillFactor);
  const int64_t rated = int64_t{e} * g_ClassTable.at(m_nClass).m_nExpRate / 100;
  return static_cast<int>(std::clamp<int64_t>(rated, 0, INT_MAX));
}

// Scales only stats taken from the class; a unit's own values stay. The base itself is changed, so
// repeated calls compound until SetLevel rebuilds it.
void CharaData::ApplyStatPercent(const int percents[STAT_COUNT]) {
  for (int i = 0; i < STAT_COUNT; ++i)
    if (m_nStatLv1[i] == 0) m_Param[i].m_nBase = ClampStat(PercentOf(percents[i], m_Param[i].m_nBase));
  Recalc();
}

void CharaData::Recalc() {
  // Current values restart from the base, so HP and SP are full again after each call and earlier
  // item bonuses do not pile up.
  for (ParamBlock& p : m_Param) p.m_nNow = p.m_nBase;
  for (const ItemStack& slot : m_Equip) {
    const ItemData& item = g_ItemTable.at(slot.m_nItem);
    for (int i = STAT_HP; i <= STAT_SP; ++i) {
      m_Param[i].m_nBase = ClampStat(m_Param[i].m_nBase);
      m_Param[i].m_nNow = ClampStat(m_Param[i].m_nNow);
    }
    for (int i = STAT_ATTACK; i < STAT_COUNT; ++i) {
      ParamBlock& p = m_Param[i];
      // A percentage is taken from the base, not the running value: two items of 10 percent on a
      // base of 200 give 240, not 242.
      const int add = item.m_bPercent ? PercentOf(item.m_nValue[i], p.m_nBase) : item.m_nValue[i];
      p.m_nNow = ClampStat(int64_t{p.m_nNow} + add);
    }
  }
}

void CharaData::RecoverAll() {
  m_Param[STAT_HP].m_nNow = m_Param[STAT_HP].m_nBase;
  m_Param[STAT_SP].m_nNow = m_Param[STAT_SP].m_nBase;
}

// Returns 0 for skill 0, for a skill already known and when no place is free; otherwise the first
// empty place takes it.
int CharaData::LearnSkill(int skill) {
  if (skill == 0 || FindSkill(skill) >= 0) return 0;
  for (LearnedSkill& s : m_Skills) {
    if (s.m_nSkill != 0) continue;
    s.m_nSkill = skill;
    return 1;
  }
  return 0;
}

void CharaData::LearnLevelSkills(int level) {
  for (int i = 0; i < m_SkillAtLevel.count();) {
    const SkillAtLevel e = m_SkillAtLevel[i];
    if (e.m_nSkill != 0 && e.m_nLevel > level) {
      ++i;
      continue;
    }
    if (e.m_nSkill != 0) LearnSkill(e.m_nSkill);
    // The next entry moves into place i, so i stays put. Entries with skill 0 are dropped as well,
    // and a due entry goes even if LearnSkill refused it.
    m_SkillAtLevel.erase(m_SkillAtLevel.begin() + i);
  }
}

int CharaData::CountSkills() const {
  return static_cast<int>(
      std::count_if(m_Skills.begin(), m_Skills.end(), [](const LearnedSkill& s) { return s.m_nSkill != 0; }));
}

int CharaData::FindSkill(int skill) const {
  for (int i = 0; i < m_Skills.count(); ++i)
    if (m_Skills[i].m_nSkill == skill) return i;
  return -1;
}

// Unlike FindSkill, it gives 0 when nothing matches, which is also the index of the first place.
int CharaData::FindSkillByEffect(int effectType) const {
  for (int i = 0; i < m_Skills.count(); ++i)
    if (g_SkillTable.at(m_Skills[i].m_nSkill).m_nEffectType == effectType) return i;
  return 0;
}

namespace {
// The old item cannot go back when its party stack already holds the limit.
bool PartyStackFull(int item) { return item != 0 && CountItem(PartyItems(), item) >= g_ItemTable.at(item).m_nStackMax; }
}  // namespace

int CharaData::Equip(int slot, const ItemStack& chosen) {
  if (slot < 0 || slot > 1) return 0;
  ItemStack& e = m_Equip[slot];
  const int item = chosen.m_nItem;  // `chosen` may be a stack the steps below change
  // Checked before anything changes, so a refusal leaves the slot and the party's items as they
  // were.
  if (PartyStackFull(e.m_nItem)) return 0;
  if (e.m_nItem != 0) AddItem(PartyItems(), e.m_nItem, 1);
  if (item == 0) {
    e.m_nItem = e.m_nCount = 0;
  } else {
    e.m_nItem = item;
    e.m_nCount = 1;
    AddItem(PartyItems(), item, -1);
  }
  Recalc();
  return 1;
}

int CharaData::Unequip(int slot) {
  if (slot < 0 || slot > 1) return 0;
  ItemStack& e = m_Equip[slot];
  // An empty slot passes this test, so unequipping it succeeds without touching the party's items.
  if (PartyStackFull(e.m_nItem)) return 0;
  if (e.m_nItem != 0) AddItem(PartyItems(), e.m_nItem, 1);
  e.m_nItem = e.m_nCount = 0;
  Recalc();
  return 1;
}

void CharaData::UnequipAll() {
  Unequip(0);
  Unequip(1);
}

int CharaData::GetWeaponHit() const {
  return m_Equip[0].m_nItem == 0 ? kUnarmedHit : g_ItemTable.at(m_Equip[0].m_nItem).m_nHit;
}

int CharaData::SyncAttachedEvent() {
  Event* ev = m_lpEvent.get();
  if (!ev) return 0;
  ev->m_nX = m_nX;
  ev->m_nY = m_nY;
  return 1;
}
