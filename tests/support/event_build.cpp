/*
 * Builds event records from the inside out: commands from MakeAct go into a page, and pages go
 * into an event.
 */
#include "tests/support/event_build.h"

#include <algorithm>

#include "data/value_op.h"

EventAct MakeAct(int type, std::initializer_list<int> ints, const char* text) {
  EventAct a;
  a.m_nType = type;
  a.m_nValParam.assign(ints.begin(), ints.end());
  if (text) {
    a.m_StrParam.resize(1);
    a.m_StrParam[0].m_strText = text;
  }
  // The range check keeps an unknown type from indexing outside EventCmdTable; such a command is
  // left unpadded. Padding only lengthens: two integers given where the table asks for four gain
  // two zeros, and surplus ones stay.
  if (type >= 0 && type < EVENTCMD_COUNT) {
    const EventCmdInfo& info = EventCmdTable[type];
    if (a.m_nValParam.count() < info.nIntParam) a.m_nValParam.resize(static_cast<size_t>(info.nIntParam), 0);
    if (a.m_StrParam.count() < info.nStrParam) a.m_StrParam.resize(static_cast<size_t>(info.nStrParam));
  }
  return a;
}

EventPage MakePage(int timing, std::initializer_list<EventAct> acts) {
  EventPage p;
  p.m_nTiming = timing;
  p.m_Acts.assign(acts.begin(), acts.end());
  return p;
}

Event MakeEvent(int x, int y, std::initializer_list<EventPage> pages) {
  Event e;
  e.m_nX = x;
  e.m_nY = y;
  e.m_Pages.assign(pages.begin(), pages.end());
  return e;
}

EventAct VarAct(int var, int op, int operand) { return MakeAct(EVENTCMD_VAR, {var, op, operand}); }
