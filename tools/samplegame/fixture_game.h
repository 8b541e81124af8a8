#pragma once
// A small complete game, built in memory and written by the runtime's own save
// code into the current game folder (the working directory): the databases, a
// world map, a start event, two stages, the random-name list and a few saves.
// Plain functions, usable by tests and by a program that writes a sample game.
//
// The game, in short:
//   System   title "フィクスチャ", 2 elements, 2 skill and 2 item categories,
//            the four default music names, difficulty 0..2 (+10 % per step).
//   Lands    0 none, 1 草原, 2 森 (costs 2), 3 山 (impassable).
//   Skills   0 none, 1 ヒール (heal, SP 3), 2 ファイア (magic attack, SP 5).
//   Items    0 none, 1 やくそう (medicine), 2 どうのつるぎ (weapon),
//            3 かわのたて (other equipment).
//   Classes  0 none, 1 せんし, 2 まどうし, 3 スライム.
//   Friends  0 none, 1 アレン (せんし, level 1), 2 ミナ (まどうし, random name);
//            both offered at the start.
//   Enemies  0 none, 1 スライム (attacks), 2 まどうし (casts ファイア).
//   World    10 x 8; start (1, 3); a stage node at (3, 3) ("data\stg\Stage1.stg",
//            stage 1), a road at (5, 3), a wall at (6, 2), a stage node at
//            (7, 3) that needs stage 1 ("data\stg\表.stg", stage 2, next cycle
//            when cleared), a road at (8, 5) open once variable 1 is 5 or more.
//   Stages   Stage1: 12 x 10, placement group 0, a goal group, two slimes, a
//            stage-start message and an event that clears the stage.
//            表 (its name holds a 0x5C trail byte): 8 x 6, one mage.
//   Start    the first page of the start event: a message and a wait (skipped
//            by a new game), Friend 1 joins, 100 money, two swords, variable 1
//            set to 5, the stage music named.
#include <string>

#include "data/enemy_data.h"
#include "data/event_data.h"
#include "data/stage_data.h"
#include "data/worldmap_data.h"

// Stage-file names of the world map's two stage entries.
extern const char* const kFixtureStage1;
extern const char* const kFixtureStage2;

// Fills g_SystemData and the catalogue tables (Land, Skill, Item, Class,
// Friend) with the fixture's records. Events and stages validate against these
// tables, so this comes first.
void FillFixtureDatabases();
// Puts the system database back to its defaults and empties the tables.
void ClearFixtureDatabases();

Vector<EnemyData> FixtureEnemies();
// An enemy placement with one map-behaviour entry.
StageUnit FixturePlacement(int enemy, int x, int y, int group, int target, int mode);
WorldMapData FixtureWorldMap();
Event FixtureStartEvent();
// Stage 1 or 2 (any other number gives stage 1).
StageData FixtureStage(int which);

// A game's records beyond the catalogue tables in memory.
struct GameFiles {
  Vector<EnemyData> enemies;
  WorldMapData world;
  Event start;
  StageData stage1, stage2;  // written as kFixtureStage1 and kFixtureStage2
  const char* randomNames;   // data\RandomName.txt, a name a line
};
// Writes the databases (from the tables in memory), Enemy.dat, WorldMap.dat,
// StartEvent.dat, both stages (numbered 000) and data\RandomName.txt into the
// folders, which exist already. False when a file cannot be written.
bool WriteGameFiles(GameFiles& files);
// WriteGameFiles with the fixture's records, creating the folders.
bool WriteFixtureGame();

// A started game as a new game leaves it, on the fixture's world map (made
// g_WorldMapData): the progress reset with its money, scout points,
// inventory, start cell, hire list and music names, Friend 1 in party slot 0
// as the leader.
void StartFixtureGame();
// Saves into slots 0 and 1: the started game, then the same after stage 1 was
// cleared (money 450, clear flag 1, variable 1 = 5, a fallen ミナ). Creates
// user_data. False when a save fails.
bool WriteFixtureSaves();
