/*
 * Formats printf-style text into single record lines and hands them to the g_BattleLog sink.
 * LogUnits sends both units' state through BattleLogF.
 */
#include "game/battle/battle_log.h"

#include <cstdarg>
#include <string>

#include "game/battle/battle_scene.h"
#include "shell/helpers.h"

BattleLogFn g_BattleLog = nullptr;

void BattleLogF(const char* fmt, ...) {
  if (!g_BattleLog) return;
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormatBounded(512, fmt, ap);
  va_end(ap);
  // One record a line: a message's own line breaks are written as \n.
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  // The pointer is good only during the call; a sink that keeps the line must copy it.
  g_BattleLog(line.c_str());
}

void BattleScene::LogUnits(const char* what) {
  // Tested here too, so that without a sink the eight Now and Max calls are skipped.
  if (!g_BattleLog) return;
  BattleLogF("%s F hp %d/%d sp %d/%d death %d | E hp %d/%d sp %d/%d death %d", what, m_Friend.Now(STAT_HP),
             m_Friend.Max(STAT_HP), m_Friend.Now(STAT_SP), m_Friend.Max(STAT_SP), m_Friend.m_nDeath,
             m_Enemy.Now(STAT_HP), m_Enemy.Max(STAT_HP), m_Enemy.Now(STAT_SP), m_Enemy.Max(STAT_SP), m_Enemy.m_nDeath);
}
