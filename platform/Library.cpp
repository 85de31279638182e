/*
 * Wraps dlopen, dlsym and dlclose behind an opaque pointer that is simply the dlopen handle cast
 * to another type. The folder override is one string shared by the whole process without a lock,
 * and each load of a bare name reads it afresh.
 */
#include "platform/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

static std::string sLibraryFolder;

// The folder of the running executable, without the trailing '/'.
static std::string ExecutableFolder()
{
    char path[4096];
    // readlink writes no terminator, so one byte stays free for the zero stored at path[n].
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    char *slash = std::strrchr(path, '/');
    if (slash == nullptr) return ".";
    *slash = 0;
    return path;
}

void PlatformSetLibraryFolder(const char *folder) { sLibraryFolder = folder != nullptr ? folder : ""; }

PlatformLibrary *PlatformLoadLibrary(const char *name)
{
    if (name == nullptr || name[0] == 0) return nullptr;
    void *handle = nullptr;
    if (std::strchr(name, '/') != nullptr)
    {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    }
    else
    {
        const std::string file = std::string("lib") + name + ".so";
        const std::string folder = sLibraryFolder.empty() ? ExecutableFolder() : sLibraryFolder;
        handle = dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        // Reached after any failure in the folder, even when the file is there but does not load.
        if (handle == nullptr) handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return (PlatformLibrary *)handle;
}

void *PlatformGetLibrarySymbol(PlatformLibrary *library, const char *symbol)
{
    if (library == nullptr || symbol == nullptr) return nullptr;
    return dlsym((void *)library, symbol);
}

void PlatformFreeLibrary(PlatformLibrary *library)
{
    if (library != nullptr) dlclose((void *)library);
}
