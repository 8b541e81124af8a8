#pragma once
// Shared objects loaded at run time.
//
// Only libraries beside the runtime's own executable are loaded, by absolute
// path: never a bare name that the system would look up elsewhere, and never
// from the working directory, which is the game folder and holds outside data.
// Any thread.
#include <string>

struct LibraryObject;
using HMODULE = LibraryObject*;

// Loads `fileName` (a plain file name, no folder) from the executable's folder;
// null when it is not there or cannot be loaded, or the name has a folder in it.
HMODULE LoadLibraryBesideExecutable(const char* fileName);
// The address of an exported symbol, or null.
void* GetProcAddress(HMODULE module, const char* name);
void FreeLibrary(HMODULE module);

// The folder of the running executable (absolute, no trailing '/'); empty when
// it cannot be told.
std::string ExecutableDir();
