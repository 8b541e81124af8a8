#pragma once
// Millisecond clock and sleeping.
//
// timeGetTime counts milliseconds since boot and wraps at 2^32; compare two
// readings only through TimeReached/TimeElapsed, never with < on raw values.
// Any thread may call these.
//
// Tests switch to the fake clock: time then stands still until Sleep or
// FakeClockAdvance moves it, and Sleep returns at once after moving it, so code
// that waits by polling the clock runs deterministically and without delay.
#include "platform/core/types.h"

DWORD timeGetTime();
void Sleep(DWORD ms);
// Microseconds of the system's monotonic clock, whatever the fake clock says:
// for what must keep real time, such as the silent mixer's rendering pace.
uint64_t MonotonicMicros();

// The 1-ms timer period of the original host; the Linux clock needs none.
inline void timeBeginPeriod(UINT) {}
inline void timeEndPeriod(UINT) {}

// True once `now` has reached `target`, across a wrap of the counter (the two
// must lie less than 2^31 ms apart).
inline bool TimeReached(DWORD now, DWORD target) { return static_cast<int32_t>(now - target) >= 0; }
// Milliseconds from `earlier` to `now`, across a wrap.
inline DWORD TimeElapsed(DWORD now, DWORD earlier) { return now - earlier; }

void FakeClockEnable(DWORD start);
void FakeClockDisable();
void FakeClockAdvance(DWORD ms);
bool FakeClockEnabled();
