#pragma once
// The immediate forms of the event commands that change the game progress and
// the party: the stage's command handlers call them, and a new game runs the
// start event's first page through them alone, at once on the game thread.
//
// Each takes the command (its parameters sized for the type when it was
// loaded) and returns 1: the work is done when it returns.
#include "data/event_data.h"

using EventCmdImmediateFn = int (*)(const EventAct& act);

// p0 variable index, p1 VALUEOP, p2 operand; the result within -999999..999999.
// A bad index goes through Vector's checked access.
int ExecVar(const EventAct& act);
// p0 BGMKIND, text 0 the file: only the name is set (the stage's handler also
// asks for the stage music to start).
int ExecBgm(const EventAct& act);
// p0 added to the money, within 0..999999.
int ExecMoney(const EventAct& act);
// p0 item id, p1 count (negative removes).
int ExecItem(const EventAct& act);
// p0 Friend id, p1 > 0 copies join the hire list; p1 < 0 removes that many
// entries of the id. An id beyond Friend.dat does nothing.
int ExecHireShop(const EventAct& act);
// p0 Friend id, p1 > 0 set-up copies join the party (the first unit of an empty
// party becomes the leader); p1 < 0 frees that many slots of the id, never the
// leader's, and takes them off the current stage. An id beyond Friend.dat does
// nothing.
int ExecParty(const EventAct& act);

// Indexed by EVENTCMD; null for the twelve commands without an immediate form.
extern const EventCmdImmediateFn EventCmdImmediate[EVENTCMD_COUNT];

// A new game's run of an event page: the immediate form of each command, in
// order; every other command is skipped.
void RunImmediateCommands(const EventPage& page);

// Adds `delta` to `*value` and clamps it into [min, max]; the sum cannot
// overflow. Returns the new value.
int AddClamp(int* value, int delta, int min, int max);
