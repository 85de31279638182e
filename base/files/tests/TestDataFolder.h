// A data folder of its own for a file test: a fresh temporary folder made the
// file system's search path, so data names like "GLOBAL\\GLOBALA.BUN" resolve
// inside it. The folder and all in it are removed when the test ends.
#pragma once

#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"
#include "base/files/bFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TestDataFolder : TempFolder
{
    bool Create(const char *tag)
    {
        SysInitMainThread();
        if (!SysFileSystemInit(nullptr, 0))
            return false;
        if (!Make(tag))
            return false;
        return SysSetSearchPath((std::string("C:") + Root).c_str());
    }

    // Writes a file under the folder; name is a data name with '\\' between
    // folders, which are made as needed.
    bool Write(const char *name, const void *data, size_t size)
    {
        std::string path = name;
        for (char &c : path)
            if (c == '\\')
                c = '/';
        return TempFolder::Write(path, data, size);
    }

    ~TestDataFolder() { bCloseCachedHandles(); }
};

// Bytes whose value tells their offset, so any misplaced copy shows.
inline std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)(i * 31 + (i >> 8) * 7 + (i >> 16));
    return bytes;
}
