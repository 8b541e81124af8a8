#pragma once
// The scenes' sound calls: one system effect, and the menus' cursor sound for
// the axes a menu moves on (bit 0 horizontal, bit 1 vertical).
#include "media/input/input.h"
#include "media/sound/ds.h"

constexpr BYTE CURSOR_AXIS_H = 1;
constexpr BYTE CURSOR_AXIS_V = 2;
constexpr BYTE CURSOR_AXIS_BOTH = 3;

inline void PlaySE(int se) { DSPlayBufferGrope(&g_BufferGrope.at(se), 0); }
inline void PlayCursorSE(BYTE axes) { DSPlayCursorSE(&g_Input.at(0).wDir, axes, SE_CURSOR); }
