#pragma once
// The event commands and the small enumerations of event pages and commands,
// with the command table that fixes how many integer and text parameters each
// command carries. Built before the program starts, read-only afterwards: any
// thread may read them.
#include <cstdint>

enum EVENTCMD : int32_t {
  EVENTCMD_NONE = 0,
  EVENTCMD_MESSAGE = 1,
  EVENTCMD_WAIT = 2,
  EVENTCMD_MAPCURSOR = 3,
  EVENTCMD_ENEMYGROUP = 4,
  EVENTCMD_EVENTVAR = 5,
  EVENTCMD_VAR = 6,
  EVENTCMD_MAPCHIP = 7,
  EVENTCMD_EVENTGRAPHIC = 8,
  EVENTCMD_BGM = 9,
  EVENTCMD_STATUS = 10,
  EVENTCMD_MONEY = 11,
  EVENTCMD_ITEM = 12,
  EVENTCMD_SHOP = 13,
  EVENTCMD_HIRESHOP = 14,
  EVENTCMD_PARTY = 15,
  EVENTCMD_STAGECLEAR = 16,
  EVENTCMD_GAMEOVER = 17,
};
constexpr int EVENTCMD_COUNT = 18;

enum EVENTTIMING : int32_t {
  EVENTTIMING_ALLY_TURNSTART = 0,
  EVENTTIMING_ALLY_TURNEND = 1,
  EVENTTIMING_ALLY_ACTIONEND = 2,
  EVENTTIMING_ALLY_SPECIALCMD = 3,
  EVENTTIMING_ENEMY_TURNSTART = 4,
  EVENTTIMING_ENEMY_TURNEND = 5,
  EVENTTIMING_ENEMY_ACTIONEND = 6,
  EVENTTIMING_ANY_TURNSTART = 7,
  EVENTTIMING_ANY_TURNEND = 8,
  EVENTTIMING_ANY_ACTIONEND = 9,
  EVENTTIMING_BATTLESTART = 10,
  EVENTTIMING_BATTLEEND = 11,
  EVENTTIMING_BATTLEWON = 12,
  EVENTTIMING_BATTLELOST = 13,
  EVENTTIMING_LEADERLOST = 14,
  EVENTTIMING_HOLDER_ACTIONEND = 15,
  EVENTTIMING_HOLDER_SPECIALCMD = 16,
  EVENTTIMING_HOLDER_BATTLESTART = 17,
  EVENTTIMING_HOLDER_BATTLEEND = 18,
  EVENTTIMING_HOLDER_BATTLEWON = 19,
  EVENTTIMING_HOLDER_BATTLELOST = 20,
  EVENTTIMING_STAGESTART = 21,
};
constexpr int EVENTTIMING_COUNT = 22;

// Where a page's unit condition (and commands 7 and 10) look.
enum EVENTPLACECOND : int32_t {
  EVENTPLACECOND_NONE = 0,
  EVENTPLACECOND_MAP = 1,
  EVENTPLACECOND_EVENTCELL = 2,
  EVENTPLACECOND_GROUP = 3,
};

// Which units a place condition (and command 10) looks for.
enum EVENTCHARKIND : int32_t {
  EVENTCHARKIND_ANY = 0,
  EVENTCHARKIND_FRIEND = 1,
  EVENTCHARKIND_ENEMY = 2,
  EVENTCHARKIND_ACTING = 3,
  EVENTCHARKIND_LEADER = 4,
  EVENTCHARKIND_HOLDER = 5,
};

enum EVENTPRESENCE : int32_t {
  EVENTPRESENCE_FOUND = 0,
  EVENTPRESENCE_NOTFOUND = 1,
};

// Where the map-cursor command sends the cursor.
enum EVENTTARGET : int32_t {
  EVENTTARGET_EVENT = 0,
  EVENTTARGET_LEADER = 1,
  EVENTTARGET_GROUP = 2,
  EVENTTARGET_POINT = 3,
};

enum EVENTHPSP : int32_t {
  EVENTHPSP_HP = 0,
  EVENTHPSP_SP = 1,
};

struct EventCmdInfo {
  const char* name;
  int32_t nIntParam;
  int32_t nStrParam;
};

// Indexed by EVENTCMD.
extern const EventCmdInfo EventCmdTable[EVENTCMD_COUNT];

// Label tables, each ending with one empty label; nothing reads them.
extern const char* const g_szEventTimingName[EVENTTIMING_COUNT + 1];
extern const char* const g_szEventPlaceCondName[5];
extern const char* const g_szEventCharKindName[7];
extern const char* const g_szEventPresenceName[3];
extern const char* const g_szEventTargetName[5];
extern const char* const g_szEventHpSpName[3];
