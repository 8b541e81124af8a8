#pragma once
// The land and item databases (data\database\Land.dat, Item.dat), the item
// stack record and the inventory operations on a list of stacks. An entry's
// position in its table is its id; entry 0 stands for none.
#include <string>

#include "data/data_object.h"

// The draw members declared here are defined in game/ui/: records draw nothing
// themselves, and data/ stays below the drawing layer.
struct SD;

enum LANDEFFECT { LANDEFFECT_NONE, LANDEFFECT_BATTLETIME, LANDEFFECT_COUNT };
enum ITEMKIND { ITEMKIND_MEDICINE, ITEMKIND_WEAPON, ITEMKIND_EQUIP, ITEMKIND_TREASURE, ITEMKIND_COUNT };
enum COLORANIME {
  COLORANIME_NONE,
  COLORANIME_PLAIN,
  COLORANIME_RED,
  COLORANIME_BLUE,
  COLORANIME_PURPLE,
  COLORANIME_YELLOW,
  COLORANIME_GREEN,
  COLORANIME_BLACK,
  COLORANIME_COUNT
};
// The labels of the enumerations, each list ending with an empty entry. Nothing
// reads them; they fix the values' meaning.
extern const char* const g_szLandEffectName[LANDEFFECT_COUNT + 1];
extern const char* const g_szItemKindName[ITEMKIND_COUNT + 1];
extern const char* const g_szColorAnimeName[COLORANIME_COUNT + 1];

class LandData : public DataObject {
 public:
  int m_nIndex;
  int m_nMoveCost;  // never below 1
  int m_bImpassable;
  int m_nChip;
  int m_bPercent;   // the values are percents, not points
  int m_nValue[9];  // HP and SP regeneration, then the modifiers of stats 2..8
  int m_nEffect;    // LANDEFFECT
  int m_nEffectValue;
  std::string m_strName, m_strText, m_strBack;

  LandData();
  void RegisterMembers(int version) override;
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  void Reset();
  // A movement cost of 0 or less becomes 1.
  void Validate();
  // The land's name with its movement (withMove), then its description, in a
  // window sized to the text.
  void DrawInfo(SD* dst, int x, int y, int withMove) const;
};

class ItemData : public DataObject {
 public:
  int m_nExtra1;
  int m_nIndex;
  int m_nPrice;
  int m_nStackMax;
  int m_nIcon;  // item category
  int m_nKind;  // ITEMKIND
  int m_nElement;
  int m_bPercent;
  int m_nValue[9];
  int m_nHit;
  int m_nCritical;
  int m_nExtra2, m_nExtra3;
  int m_nAnime;
  int m_nColorAnime;
  std::string m_strName, m_strText, m_strSound, m_strExtra;

  // Stack limit 99, hit 100.
  ItemData();
  void RegisterMembers(int version) override;
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // A category or element that the system database does not have (negative
  // ones too) becomes 0.
  void Validate();
  // The price times the system's sell percent, rounded half away from zero.
  int GetSellPrice() const;
  // Items act on their user's own side: 1 for side 1 (enemy), else 0.
  int GetTargetSide(int side) const;
  // Drawing (text style 0; nothing for item 0): the category icon and name,
  // with the price (priceMode 1) or sell price (2); the same in a window sized
  // to the name; the description in a 608-pixel window.
  void DrawLine(SD* dst, int x, int y, int priceMode) const;
  void DrawBoxedLine(SD* dst, int x, int y) const;
  void DrawDescription(SD* dst, int x, int y) const;
};

// One inventory stack or equipment slot: item id (0 = empty) and count.
class ItemStack : public DataObject {
 public:
  int m_nItem = 0;
  int m_nCount = 0;
  ItemStack() { Register(DATA_VERSION); }
  ItemStack(int item, int count) : m_nItem(item), m_nCount(count) { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  bool IsValid() const { return m_nItem != 0 && m_nCount > 0; }
  // The item's line (nothing for item 0) and, withCount, the count after it.
  void Draw(SD* dst, int x, int y, int withCount, int priceMode) const;
  void DrawDescription(SD* dst, int x, int y) const;
};

extern Vector<LandData> g_LandTable;
extern Vector<ItemData> g_ItemTable;

// Start-up loaders (carriage returns removed, ids set to positions). False when
// the file cannot be opened.
bool LoadLandTable();
bool LoadItemTable();

// A window of `rows` stacks from `first` (stopping at the list's end) under a
// title ("    もちもの" when null); its width grows with the count and price
// columns; empty stacks show `emptyText` when it is given.
void DrawItemList(SD* dst, int x, int y, const Vector<ItemStack>& list, int first, int rows, int withCount,
                  int priceMode, const char* title, const char* emptyText);

// Inventory operations on a list of stacks. Item ids are looked up in
// g_ItemTable through Vector's checked access.
// The first stack whose item has the kind; 0 when there is none.
int FindItemOfKind(const Vector<ItemStack>& list, int kind);
// The first stack holding the item; -1 when there is none.
int FindItem(const Vector<ItemStack>& list, int id);
// The count of the item's stack; 0 when there is none.
int CountItem(const Vector<ItemStack>& list, int id);
// Adds delta (or removes, when negative) to the item's stack, clamped to the
// item's stack limit: what exceeds it is lost. An item without a stack takes
// the first empty one. 1 when the stack changed or delta is 0; 0 for item 0,
// for no stack to add to or take from, and for a limit below 1 (nothing can be
// added).
int AddItem(Vector<ItemStack>& list, int id, int delta);
// Empties `dest`, then appends the stacks of `source` whose item has the kind,
// and one empty stack when addEmpty is not 0.
void CopyItemsOfKind(const Vector<ItemStack>& source, Vector<ItemStack>& dest, int kind, int addEmpty);
