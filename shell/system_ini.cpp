/*
 * Reaches the eight settings by key number through a table of member pointers.
 */
#include "shell/system_ini.h"

SystemIni g_SystemIni;

namespace {
int SystemIni::*const kSlots[SYSTEMINI_SLOTS] = {
    &SystemIni::m_nDirect3D, &SystemIni::m_nBgm,       &SystemIni::m_nSeVolume, &SystemIni::m_nWindowMode,
    &SystemIni::m_nBpp,      &SystemIni::m_nFrameRate, &SystemIni::m_nVSync,    &SystemIni::m_nTestMode,
};
}  // namespace

// Unchecked: i must be 0 to 7.
int& SystemIni::Slot(int i) { return this->*kSlots[i]; }

int SystemIniTestMode() { return g_SystemIni.m_nTestMode; }
