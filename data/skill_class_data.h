#pragma once
// The skill and class databases (data\database\Skill.dat, Class.dat) and the
// two small skill records a unit holds. An entry's position in its table is its
// id; entry 0 stands for none.
#include <string>

#include "data/data_object.h"

// The draw members declared here are defined in game/ui/: records draw nothing
// themselves, and data/ stays below the drawing layer.
struct SD;
class Font;

enum SKILLEFFECT {
  SKILLEFFECT_WEAPON,   // 武器攻撃
  SKILLEFFECT_MAGIC,    // 魔法攻撃
  SKILLEFFECT_HEAL,     // 回復
  SKILLEFFECT_GUARD,    // ダメージ軽減
  SKILLEFFECT_TIME,     // 時間
  SKILLEFFECT_SUPPORT,  // 補助
  SKILLEFFECT_LAND,     // 地形
  SKILLEFFECT_COUNT
};
enum SKILLTARGET { SKILLTARGET_SELF, SKILLTARGET_OPPONENT, SKILLTARGET_TIME, SKILLTARGET_LAND, SKILLTARGET_COUNT };
// The labels of the enumerations, each list ending with an empty entry. Nothing
// reads them.
extern const char* const g_szSkillEffectName[SKILLEFFECT_COUNT + 1];
extern const char* const g_szSkillTargetName[SKILLTARGET_COUNT + 1];

class SkillData : public DataObject {
 public:
  int m_nExtra1;
  int m_nIndex;
  int m_nCost;
  int m_nCategory;
  int m_nEffectType;  // SKILLEFFECT
  int m_nTarget;      // SKILLTARGET
  int m_nElement;
  int m_nHit;
  int m_nPower;
  int m_nCritical;
  int m_nValue[9];
  int m_nExtra2, m_nExtra3;
  int m_bQuick;
  int m_nAnime;
  int m_nColorAnime;
  int m_nLearnBase;
  int m_nLearnPerAptitude;
  int m_nLearnLevelMin, m_nLearnLevelMax;
  int m_nLevelCutOld;  // the level reduction of files before version 96
  double m_dLevelCut;  // level reduction per aptitude point
  std::string m_strName, m_strText, m_strSound, m_strExtra;

  SkillData();
  void RegisterMembers(int version) override;
  // Files before version 96 give their integer level reduction to the double.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Zeroed, validated, hit 100.
  void Reset();
  // A category or element that the system database does not have (negative
  // ones too) becomes 0.
  void Validate();
  // The side the skill acts on for a user of `side` (0 friend, 1 enemy): the
  // user's own side, the other side, 2 for the time line, 3 for the land, 0
  // for an unknown target.
  int GetTargetSide(int side) const;
  // Drawing (nothing for skill 0): the category icon and the name in `font`,
  // with the SP cost (withCost); the same in style 0 in a window sized to the
  // name; the description in a 608-pixel window.
  void DrawLine(SD* dst, int x, int y, Font* font, int withCost) const;
  void DrawBoxedLine(SD* dst, int x, int y) const;
  void DrawDescription(SD* dst, int x, int y) const;
};

class ClassData : public DataObject {
 public:
  int m_nIndex;
  int m_nPicture;
  int m_nMove;
  int m_bUniformCost;
  int m_nExpRate;   // percent
  int m_nMaxLevel;  // as stored; units clamp it to 1..999 (ClassMaxLevel)
  int m_nStatLv1[9];
  int m_nStatMax[9];
  std::string m_strName;
  Vector<int> m_Aptitude;  // one per skill category
  Vector<int> m_Resist;    // damage percent per element

  ClassData();
  void RegisterMembers(int version) override;
  // Members and name, then the aptitude and resistance lists, fitted.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Zeroed and fitted, then move 4, picture 1, EX rate 100, highest level 30,
  // every stat 1, every resistance 100.
  void Reset();
  // The aptitudes sized to the system's skill categories and the resistances to
  // its elements: zeros appended, surplus dropped.
  void FitLists();
};

// The highest level a unit of the class reaches: its stored value within 1..999.
int ClassMaxLevel(const ClassData& c);

// A skill a unit has learned (0 = an empty entry).
class LearnedSkill : public DataObject {
 public:
  int m_nSkill = 0;
  LearnedSkill() { Register(DATA_VERSION); }
  explicit LearnedSkill(int skill) : m_nSkill(skill) { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  void DrawDescription(SD* dst, int x, int y) const;
};

// A skill a unit learns on reaching a level.
class SkillAtLevel : public DataObject {
 public:
  int m_nSkill = 0;
  int m_nLevel = 0;
  SkillAtLevel() { Register(DATA_VERSION); }
  SkillAtLevel(int skill, int level) : m_nSkill(skill), m_nLevel(level) { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

extern Vector<SkillData> g_SkillTable;
extern Vector<ClassData> g_ClassTable;

// The list readers (count, prototype reset by the class, each loaded).
void ReadSkillList(Vector<SkillData>& list, DataFile& file);
void ReadClassList(Vector<ClassData>& list, DataFile& file);
// Start-up loaders (carriage returns removed, ids set to positions). False when
// the file cannot be opened.
bool LoadSkillTable();
bool LoadClassTable();
