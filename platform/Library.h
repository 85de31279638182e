#pragma once
// Libraries loaded at run time by name. A bare name ("server") is looked for
// as lib<name>.so, first in the library folder (set by the program or a test;
// by default the executable's folder), then on the system's search path; a
// name holding a '/' is opened as a path.

struct PlatformLibrary;

// Null when the library cannot be found or loaded.
PlatformLibrary *PlatformLoadLibrary(const char *name);
// The address of an exported symbol; null when absent.
void *PlatformGetLibrarySymbol(PlatformLibrary *library, const char *symbol);
void PlatformFreeLibrary(PlatformLibrary *library);
// The folder searched first for bare names; null restores the executable's folder.
void PlatformSetLibraryFolder(const char *folder);
