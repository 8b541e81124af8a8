/*
 * Puts the process-wide state these tests share to a known start before each test and clears it
 * again afterwards, so no test depends on which ran before it.
 */
#include "tests/support/world_test_env.h"

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/stage_data.h"
#include "data/worldmap_data.h"
#include "platform/core/file.h"
#include "platform/core/random.h"
#include "platform/window/msgbox.h"
#include "shell/window_link.h"
#include "tests/support/fixture_game.h"

namespace {
void ResetWorldGlobals() {
  g_StageData = StageData();
  g_WorldMapData = WorldMapData();
  g_GameProgress = GameProgress();
  g_Party.assign(static_cast<size_t>(PARTY_SLOT_COUNT), FreePartySlot());
  g_SaveSlots.assign(static_cast<size_t>(SAVE_SLOT_COUNT), SaveSlotInfo());
  g_StartEvent.Reset(StageBounds());
  // Other tests of the same program may have bound an inventory of their own.
  BindPartyStore(&g_GameProgress.m_Items, &g_GameProgress.m_nScoutPoint);
}
}  // namespace

WorldDataTest::WorldDataTest() {
  MessageBoxSetHeadless(true);
  // The returned record is dropped, so messages from earlier tests do not count in this one.
  MessageBoxTakeRecord();
  ClearPendingClose();
  SetAtomicWriteFault(AtomicWriteStep::None);
  // A fixed seed makes random results repeat from run to run.
  GameSRand(1);
  FillFixtureDatabases();
  ResetWorldGlobals();
}

WorldDataTest::~WorldDataTest() {
  ResetWorldGlobals();
  ClearFixtureDatabases();
  // A test may end with a write fault still set; it must not reach the next test's saves.
  SetAtomicWriteFault(AtomicWriteStep::None);
  ClearPendingClose();
  MessageBoxTakeRecord();
}
