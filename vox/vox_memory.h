#pragma once
// The player's load from bytes in memory: what Load does once it has read the
// file. Not exported from the library; the fuzz target that builds the player
// into itself calls it, so that each input is decoded without touching a disk.
#include <cstddef>

#include "vox/vox.h"

// As the Load operation, over `size` bytes at `data` (copied).
unsigned char VoxLoadMemory(Vox* v, const void* data, size_t size);
