// The game databases as globals, all defined here so that they are built in
// one order: the system database first, then the tables. The tables are
// constant-initialised (empty) before any code runs, so a record built early
// elsewhere (the party's default units) that validates against them finds them
// empty, never unbuilt.
#include "data/system_data.h"

SystemData g_SystemData;

bool LoadSystemData() { return g_SystemData.LoadFile(DataPathTable[DATAPATH_SYSTEM], 1) != 0; }
