#pragma once
// Small game databases for the tests of records and unit rules. The object
// fills g_SystemData and the catalogue tables, binds a party inventory of its
// own, and puts the defaults back when it goes.
//
// System: 2 elements, 2 skill categories (icons 3, 4), 2 item categories.
// Items:  0 none, 1 薬 medicine (limit 5), 2 剣 weapon (hit 80, attack +5),
//         3 盾 other equipment (defence +3), 4 腕輪 other equipment (attack
//         +50 percent), 5 宝 treasure.
// Skills: 0 none, 1 ヒール heal (category 0, cost 3), 2 ファイア magic (category
//         1, cost 5).
// Classes: 0 none; 1 戦士: level 1 stats 10, highest 40, highest level 31,
//          EX rate 150; 2 単: highest level 1.
// Lands:  0 none, 1 草原, 2 山 (impassable).
#include "data/chara_data.h"

class RecordsFixture {
 public:
  RecordsFixture();
  ~RecordsFixture();
  RecordsFixture(const RecordsFixture&) = delete;
  RecordsFixture& operator=(const RecordsFixture&) = delete;

  // The party inventory the unit rules use: one stack per item record.
  Vector<ItemStack> party;
  int scoutPoint = 1;
};

// Writes the fixture's databases (System, Land, Skill, Item, Class and a
// Friend.dat of record 0 and two friends) under data\database of the current
// game folder, creating the folders. False when a file cannot be written.
bool SaveFixtureDatabases();

// A friend of class 1 at level 1, set up without random growth or skills.
FriendData PlainFriend();
