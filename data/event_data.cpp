/*
 * Loads, saves and repairs events, which nest as pages, commands and the commands' parameters.
 * Each level handles its registered members first and then its child list, so one Event::Load
 * walks down the whole tree. On the way up, values from older file versions are renumbered first
 * and checked against the stage bounds afterwards. Load and Save take those bounds from
 * ActiveStageBounds, so the caller must have the right ones in force. While the groups are
 * pending, group ids stay unchecked and need a later validation.
 */
#include "data/event_data.h"

Event g_StartEvent;

namespace {
// The least bytes each record takes in a file: its member and text counts, and
// the counts of its own lists.
constexpr size_t kMinTextParamBytes = 8;
constexpr size_t kMinItemRefBytes = 8;
// Four counts of 4 bytes: members, texts, integer parameters and text parameters. The goods list
// is left out because files before version 84 do not have it.
constexpr size_t kMinActBytes = 16;
constexpr size_t kMinPageBytes = 12;

void ClampRange(int& v, int lo, int hi) {
  if (v < lo)
    v = lo;
  else if (v > hi)
    v = hi;
}

// A negative id becomes huge as unsigned and so fails the same test as one that is too large.
bool IsBelowCount(int id, int count) { return static_cast<unsigned>(id) < static_cast<unsigned>(count); }

// The integer parameter i, through Vector's checked access (NormalizeParam has
// sized the list for the type).
int& P(EventAct& act, int i) { return act.m_nValParam.at(i); }
}  // namespace

// ---------------------------------------------------------------- validators

void ValidateCmdMapCursor(EventAct& act, const StageBounds& b) {
  // NormalizeParam skips validation altogether while groups are pending, but Validate can also be
  // called directly, so the group parameter has its own check.
  if (!b.groupsPending) ClampRange(P(act, 1), 1, b.groupCount - 1);
  ClampRange(P(act, 2), 0, b.width - 1);
  ClampRange(P(act, 3), 0, b.height - 1);
}

void ValidateCmdMapChip(EventAct& act, const StageBounds& b) {
  // This parameter may also be -1, whereas the next one must name an existing land.
  ClampRange(P(act, 1), -1, b.landCount - 1);
  ClampRange(P(act, 2), 0, b.landCount - 1);
  if (!b.groupsPending) ClampRange(P(act, 3), 1, b.groupCount - 1);
}

void ValidateCmdStatus(EventAct& act, const StageBounds& b) {
  if (!b.groupsPending) ClampRange(P(act, 3), 1, b.groupCount - 1);
}

void ValidateCmdItem(EventAct& act, const StageBounds& b) { ClampRange(P(act, 0), 1, b.itemCount - 1); }

void ValidateCmdShop(EventAct& act, const StageBounds& b) {
  // Goods with an unknown item are dropped rather than clamped, which would put a different item
  // on sale. The others keep their order.
  std::erase_if(act.m_Goods, [&](const EventItemRef& g) { return !IsBelowCount(g.m_nItem, b.itemCount); });
}

void ValidateCmdCharacter(EventAct& act, const StageBounds& b) { ClampRange(P(act, 0), 1, b.friendCount - 1); }

void ValidateCmdEventGraphic(EventAct&, const StageBounds&) {}

// Indexed by command type, so the entries must stay in EVENTCMD order; a null entry means that the
// type's parameters are not range-checked.
const EventCmdValidatorFn EventCmdValidator[EVENTCMD_COUNT] = {
    nullptr,                  // none
    nullptr,                  // message
    nullptr,                  // wait
    ValidateCmdMapCursor,     //
    nullptr,                  // enemy group
    nullptr,                  // event variable
    nullptr,                  // variable
    ValidateCmdMapChip,       //
    ValidateCmdEventGraphic,  //
    nullptr,                  // music
    ValidateCmdStatus,        //
    nullptr,                  // money
    ValidateCmdItem,          //
    ValidateCmdShop,          //
    ValidateCmdCharacter,     // hire shop
    ValidateCmdCharacter,     // party
    nullptr,                  // stage clear
    nullptr,                  // game over
};

// ---------------------------------------------------------------- EventStrParam, EventItemRef

void EventStrParam::RegisterMembers(int) {
  ClearMembers();
  AddStrings(&m_strText, 1);
}

void EventItemRef::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nItem, 1);
}

void EventItemRef::Reset(const StageBounds& bounds) {
  m_nItem = 1;
  Clamp(bounds);
}

void EventItemRef::Clamp(const StageBounds& bounds) {
  // An unknown id becomes item 1, not the nearest valid one: with 50 items, 60 gives 1.
  if (!IsBelowCount(m_nItem, bounds.itemCount)) m_nItem = 1;
}

// ---------------------------------------------------------------- EventAct

void EventAct::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nType, 1);
}

void EventAct::Load(DataFile& file) {
  const int v = file.Version();
  DataObject::Load(file);
  ReadIntList(file, m_nValParam);
  LoadStrParams(file);
  if (v >= 84) LoadItemRefs(file);
  // Commands were inserted into the table twice: at 2 (version 84) and at 8
  // (version 89). A type already past the table stays past it unshifted, so
  // no stored value can overflow.
  if (m_nType < EVENTCMD_COUNT) {
    // The second test works on the result of the first. A type 7 from version 80 becomes 8 and
    // then 9, while a 6 becomes 7 and stops there.
    if (v < 84 && m_nType > 1) ++m_nType;
    if (v < 89 && m_nType > 7) ++m_nType;
  }
  // Tested after the shifts, since they can push a late type past the table: 17 from version 80
  // ends as 19 and becomes an empty command.
  if (m_nType < 0 || m_nType >= EVENTCMD_COUNT) {
    // No handler exists for it: it does nothing, like an empty command.
    m_nType = EVENTCMD_NONE;
    m_Goods.clear();
  }
  NormalizeParam(ActiveStageBounds());
  // Has to follow NormalizeParam, which makes sure that the parameter list has its proper length.
  // The stored value is overwritten whatever it was.
  if (v < 103 && m_nType == EVENTCMD_SHOP) P(*this, 0) = 1;
}

void EventAct::Save(DataFile& file) {
  NormalizeParam(ActiveStageBounds());
  DataObject::Save(file);
  WriteIntList(file, m_nValParam);
  WriteRecordList(file, m_StrParam);
  WriteRecordList(file, m_Goods);
}

void EventAct::Reset(const StageBounds& bounds) {
  DataObject::Reset();
  // Resizing keeps the values already present, so the lists are emptied first to make every
  // parameter start from its default.
  m_nValParam.clear();
  m_StrParam.clear();
  m_Goods.clear();
  NormalizeParam(bounds);
}

void EventAct::NormalizeParam(const StageBounds& bounds) {
  if (m_nType < 0 || m_nType >= EVENTCMD_COUNT) m_nType = EVENTCMD_NONE;
  const EventCmdInfo& info = EventCmdTable[m_nType];
  // Surplus parameters are cut off and missing ones are added as 0, so the validators can index by
  // position. Changing a command's type therefore calls for this method, not Validate alone.
  m_nValParam.resize(static_cast<size_t>(info.nIntParam), 0);
  m_StrParam.resize(static_cast<size_t>(info.nStrParam), EventStrParam());
  if (!bounds.groupsPending) Validate(bounds);
}

void EventAct::Validate(const StageBounds& bounds) {
  if (m_nType < 0 || m_nType >= EVENTCMD_COUNT) return;
  if (EventCmdValidatorFn fn = EventCmdValidator[m_nType]) fn(*this, bounds);
}

// Starts from an empty list because the list reader keeps entries that are already there.
void EventAct::LoadStrParams(DataFile& file) {
  m_StrParam.clear();
  EventStrParam proto;
  proto.DataObject::Reset();
  ReadRecordList(file, m_StrParam, proto, kMinTextParamBytes);
}

void EventAct::LoadItemRefs(DataFile& file) {
  m_Goods.clear();
  EventItemRef proto;
  proto.Reset(ActiveStageBounds());
  ReadRecordList(file, m_Goods, proto, kMinItemRefBytes);
}

// ---------------------------------------------------------------- EventPage

void EventPage::RegisterMembers(int version) {
  ClearMembers();
  AddMember(&m_nGraphic, 1);
  AddMember(&m_nTurn, 1);
  AddMember(&m_bEventVarTest, 1);
  AddMember(&m_nEventVarValue, 1);
  AddMember(&m_nEventVarCompare, 1);
  AddMember(&m_nVarIndex, 1);
  AddMember(&m_nVarValue, 1);
  AddMember(&m_nVarCompare, 1);
  AddMember(&m_bNotOnReplay, 1);
  AddMember(&m_nPlaceCond, 1);
  AddMember(&m_nCharKind, 1);
  // Older files have no value at this place. Registering the member for them would shift the group
  // and the timing into the wrong fields.
  if (version >= 90) AddMember(&m_nPresence, 1);
  AddMember(&m_nGroup, 1);
  AddMember(&m_nTiming, 1);
  if (version >= 71) AddStrings(&m_strSpecialCmd, 1);
}

void EventPage::Load(DataFile& file) {
  const int v = file.Version();
  DataObject::Load(file);
  LoadActs(file);
  // Version 90 inserted the three "either side" timings at 7. A timing past
  // the last is set to the last, as the validators clamp, so that no value
  // from a file can carry the shift past INT_MAX.
  constexpr int kLastTiming = EVENTTIMING_COUNT - 1;
  // From version 85, timing 6 stays, 7 becomes 10 and 18 becomes 21; 19 and above also end at 21.
  // Comparing before adding is what avoids the overflow.
  if (v < 90 && m_nTiming > 6) m_nTiming = m_nTiming < kLastTiming - 3 ? m_nTiming + 3 : kLastTiming;
  ClampPosGroup(ActiveStageBounds());
}

void EventPage::Save(DataFile& file) {
  ClampPosGroup(ActiveStageBounds());
  DataObject::Save(file);
  WriteRecordList(file, m_Acts);
}

void EventPage::Reset(const StageBounds& bounds) {
  DataObject::Reset();
  m_Acts.clear();
  ClampPosGroup(bounds);
}

void EventPage::LoadActs(DataFile& file) {
  m_Acts.clear();
  EventAct proto;
  proto.Reset(ActiveStageBounds());
  ReadRecordList(file, m_Acts, proto, kMinActBytes);
}

void EventPage::ClampPosGroup(const StageBounds& bounds) {
  // Unlike the commands' group parameters, which are clamped from 1 upwards, a page may hold group
  // 0, and a bad id falls back to it.
  if (!bounds.groupsPending && !IsBelowCount(m_nGroup, bounds.groupCount)) m_nGroup = 0;
}

// ---------------------------------------------------------------- Event

void Event::RegisterMembers(int version) {
  ClearMembers();
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  if (version >= 72) {
    AddMember(&m_bHeld, 1);
    AddMember(&m_nHolderSlot, 1);
  }
  AddMember(&m_nVar, 1);
  AddMember(&m_bRan, 1);
  AddStrings(&m_strName, 1);
}

void Event::Load(DataFile& file) {
  DataObject::Load(file);
  // The holder slot has meaning only at run time, so a value from the file is discarded.
  m_nHolderSlot = 0;
  LoadPages(file);
}

void Event::Save(DataFile& file) {
  // This clears the slot in the live event as well, not just in the file.
  m_nHolderSlot = 0;
  DataObject::Save(file);
  WriteRecordList(file, m_Pages);
}

void Event::Reset(const StageBounds& bounds) {
  DataObject::Reset();
  m_Pages.clear();
  // A reset event has one blank page, whereas a loaded one has as many as its file gives.
  m_Pages.emplace_back();
  m_Pages.back().Reset(bounds);
}

void Event::LoadPages(DataFile& file) {
  m_Pages.clear();
  EventPage proto;
  proto.Reset(ActiveStageBounds());
  ReadRecordList(file, m_Pages, proto, kMinPageBytes);
}

int LoadStartEvent() {
  // The bounds copy the catalogue counts at this moment, so the item, land, skill and friend
  // tables must be loaded before the start event. The scope must be alive during LoadFile, because
  // the nested Load calls look up the active bounds.
  StageBoundsScope scope(DefaultStageBounds());
  return g_StartEvent.LoadFile(DataPathTable[DATAPATH_STARTEVENT], 1);
}
