#pragma once
// The bundled sample game "ちいさなぼうけん": the fixture game's records with
// what a whole play needs on top (a 20 x 15 world whose second stage ends the
// game, pages that clear the stage after a won battle and end the game when
// the leader falls, a shop at the first stage that also stocks the camp, a
// treasure to sell, a start event that also fills the hire list), and every
// picture, sound and tune, with System.ini. Written into the working
// directory, which becomes the game folder.
//
// The play, in short: a new game gives アレン as the leader, 500 money, two
// swords and three herbs; the camp opens; on the world map two steps east
// reach stage 1 (its shop opens at the start; a won battle clears it and
// gives a gem); along the road east the castle opens once stage 1 is cleared,
// and clearing it ends the game.
#include <string>

#include "data/enemy_data.h"
#include "data/event_data.h"
#include "data/stage_data.h"
#include "data/worldmap_data.h"

// The sample's world: the fixture's nodes and roads moved by this much onto
// a 20 x 15 map, so the start lands on (9, 7), the cell under the walker's
// fixed place on screen.
constexpr int kSampleWorldShiftX = 8;
constexpr int kSampleWorldShiftY = 4;
// The gem that stage 1's clear gives, sold at the camp shop.
constexpr int kSampleTreasure = 4;

// The fixture databases, then the sample's changes: the title, the music, map
// chips, land texts and battle backgrounds, the treasure, the skills' and
// items' effects, who is for hire, hire and revive prices.
void FillSampleDatabases();
Vector<EnemyData> SampleEnemies();
WorldMapData SampleWorldMap();
Event SampleStartEvent();
// Stage 1 or 2 (any other number gives stage 1).
StageData SampleStage(int which);

struct SampleOptions {
  int bgm = 1;        // System.ini's Bgm
  bool media = true;  // pictures, sounds and music (the records are always written)
};
// Fills the databases in memory (FillSampleDatabases) and writes the whole
// game: databases, Enemy.dat, WorldMap.dat, StartEvent.dat, both stages,
// data\RandomName.txt, the standard folders and, with `media`, every picture,
// sound and tune and System.ini. user_data is created and left as it is.
// False when a file cannot be written.
bool WriteSampleGame(const SampleOptions& options = {});

// The reward of stage 1, and what the progress holds once it is cleared.
constexpr int kSampleStage1Reward = 200;

// A new game of the sample as the title starts it (NewGame over the sample's
// world and start event, made g_WorldMapData and g_StartEvent): アレン the
// leader, 500 money, two swords, three herbs, ミナ twice for hire.
void StartSampleGame();
// Saves into user_data (created) for plays that start halfway, as the demo's
// camps save them: slot 0 the new game; slot 1 the game after stage 1 and the
// second camp (ミナ hired, アレン with sword and shield, the gem sold, 600
// money, clear flag 1, the merchant's goods in the camp shop) with the walker
// on stage 1's node. The databases must be the sample's (FillSampleDatabases).
// False when a save fails.
bool WriteSampleSaves();
