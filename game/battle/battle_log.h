#pragma once
// The battle's record lines (see g_BattleLog in battle_scene.h).

// Formats and hands one line to g_BattleLog; nothing while it is null.
void BattleLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
