#pragma once
// The author's events: an Event sits on a cell of a stage and holds pages; a
// page names its trigger timing and conditions and holds commands (EventAct).
// The start event (StartEvent.dat) is one Event whose first page a new game
// runs.
//
// Every clamp that runs while these records are read, reset or written checks
// against the active StageBounds (stage_bounds.h): the stage being loaded, the
// default stage for the start event, or a tool's own bounds.
//
// The records are read on the main thread (the start event) or the game thread
// (stage files); the event thread changes variables and graphics while the game
// thread waits for it.
#include <string>

#include "data/data_object.h"
#include "data/event_cmd.h"
#include "data/stage_bounds.h"

class CharaData;

// One text parameter of a command.
class EventStrParam final : public DataObject {
 public:
  std::string m_strText;

  EventStrParam() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// One item of a shop command's goods.
class EventItemRef final : public DataObject {
 public:
  int m_nItem = 1;

  EventItemRef() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // Item 1, then Clamp.
  void Reset(const StageBounds& bounds);
  // An item id not below the item count (compared unsigned) becomes 1.
  void Clamp(const StageBounds& bounds);
};

// One command: its type, its integer and text parameters (after loading exactly
// as many as EventCmdTable gives the type) and the shop's goods.
class EventAct final : public DataObject {
 public:
  int m_nType = EVENTCMD_NONE;
  Vector<int> m_nValParam;
  Vector<EventStrParam> m_StrParam;
  Vector<EventItemRef> m_Goods;

  EventAct() {
    Register(DATA_VERSION);
    Reset(StageBounds());
  }
  void RegisterMembers(int version) override;
  // The record, its lists, the type migrations of older files (a type that is
  // still outside the table afterwards becomes EVENTCMD_NONE), NormalizeParam,
  // and p0 = 1 for a shop of a file before version 103.
  void Load(DataFile& file) override;
  // NormalizeParam, then the record and its three lists.
  void Save(DataFile& file) override;
  // Type 0, every list emptied, NormalizeParam.
  void Reset(const StageBounds& bounds);
  void Reset() { Reset(ActiveStageBounds()); }
  // Sizes both parameter lists to the table's counts for the type (new integers
  // 0, new texts empty), then Validate. While the bounds' groups are pending
  // the validator waits: the stage runs Validate once its groups are known.
  void NormalizeParam(const StageBounds& bounds);
  // The type's validator, when it has one.
  void Validate(const StageBounds& bounds);
  void LoadStrParams(DataFile& file);
  void LoadItemRefs(DataFile& file);
};

// One page of an event.
class EventPage final : public DataObject {
 public:
  int m_nGraphic = 0;
  int m_nTurn = 0;
  int m_bEventVarTest = 0;
  int m_nEventVarValue = 0;
  int m_nEventVarCompare = 0;
  int m_nVarIndex = 0;
  int m_nVarValue = 0;
  int m_nVarCompare = 0;
  int m_bNotOnReplay = 0;
  int m_nPlaceCond = 0;
  int m_nCharKind = 0;
  int m_nPresence = 0;  // from version 90
  int m_nGroup = 0;
  int m_nTiming = 0;
  std::string m_strSpecialCmd;  // from version 71
  Vector<EventAct> m_Acts;

  EventPage() {
    Register(DATA_VERSION);
    Reset(StageBounds());
  }
  void RegisterMembers(int version) override;
  // The record, its commands, the timing shift of files before version 90
  // (timings above 6 move up by 3), ClampPosGroup.
  void Load(DataFile& file) override;
  // ClampPosGroup, then the record and its commands.
  void Save(DataFile& file) override;
  // Every field 0, no commands, ClampPosGroup.
  void Reset(const StageBounds& bounds);
  void Reset() { Reset(ActiveStageBounds()); }
  void LoadActs(DataFile& file);
  // A group index not below the group count (compared unsigned) becomes 0;
  // nothing while the bounds' groups are pending.
  void ClampPosGroup(const StageBounds& bounds);
};

// One event.
class Event final : public DataObject {
 public:
  int m_nX = 0;
  int m_nY = 0;
  int m_bHeld = 0;  // from version 72
  int m_nVar = 0;
  int m_bRan = 0;
  std::string m_strName;
  Vector<EventPage> m_Pages;
  // The unit holding the event, linked anew by every stage start; its slot in
  // the file (from version 72) is written as 0 and ignored when read.
  RunTimeLink<CharaData> m_lpHolder;

  Event() {
    Register(DATA_VERSION);
    Reset(StageBounds());
  }
  void RegisterMembers(int version) override;
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Every field 0, exactly one page after EventPage::Reset.
  void Reset(const StageBounds& bounds);
  void Reset() { Reset(ActiveStageBounds()); }
  void LoadPages(DataFile& file);

 private:
  int m_nHolderSlot = 0;  // the holder's 4 bytes in the file: always 0
};

// The clamps of the commands' parameters: a value below the range becomes its
// low end, otherwise one above it its high end.
void ValidateCmdMapCursor(EventAct& act, const StageBounds& bounds);
void ValidateCmdMapChip(EventAct& act, const StageBounds& bounds);
void ValidateCmdStatus(EventAct& act, const StageBounds& bounds);
void ValidateCmdItem(EventAct& act, const StageBounds& bounds);
void ValidateCmdShop(EventAct& act, const StageBounds& bounds);
void ValidateCmdCharacter(EventAct& act, const StageBounds& bounds);
void ValidateCmdEventGraphic(EventAct& act, const StageBounds& bounds);

using EventCmdValidatorFn = void (*)(EventAct& act, const StageBounds& bounds);
// Indexed by EVENTCMD; null for the commands without a validator.
extern const EventCmdValidatorFn EventCmdValidator[EVENTCMD_COUNT];

// The start event, read once at start-up.
extern Event g_StartEvent;
// Reads data\database\StartEvent.dat into g_StartEvent against the default
// stage, carriage returns removed from the event's name. 0 when the file cannot
// be opened (the caller shows the load failure).
int LoadStartEvent();
