#pragma once
// The game's databases in the order start-up loads them: System.dat first
// (its key table settles System.ini before anything else starts), then the
// catalogue tables. Each loader returns false when its file cannot be opened;
// the caller shows "%s のロードに失敗！" with the row's path.
#include "data/data_object.h"

struct DatabaseLoad {
  DATAPATH path;
  bool (*load)();
};
constexpr int kGameDatabaseCount = 6;
extern const DatabaseLoad kGameDatabases[kGameDatabaseCount];
