#pragma once
// Events for the tests of the event runner and commands, built in memory.
#include <initializer_list>

#include "data/event_data.h"

// A command with the given integers and text; both lists then padded (zeros,
// empty texts) to the counts the command table gives the type. No validator
// runs: the parameters are exactly what the test says.
EventAct MakeAct(int type, std::initializer_list<int> ints = {}, const char* text = nullptr);
// A page of a timing with no conditions.
EventPage MakePage(int timing, std::initializer_list<EventAct> acts);
// An event on (x, y) holding the pages.
Event MakeEvent(int x, int y, std::initializer_list<EventPage> pages);
// A variable command: variable `var` op `operand`.
EventAct VarAct(int var, int op, int operand);
