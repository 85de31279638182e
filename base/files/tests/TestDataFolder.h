// A data folder of its own for a file test: a fresh folder under /tmp made
// the file system's search path, so data names like "GLOBAL\\GLOBALA.BUN"
// resolve inside it. Files written here are removed when the test ends.
#pragma once

#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/files/bFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tools/BundleWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct TestDataFolder
{
    std::string Root;
    std::vector<std::string> Files;
    std::vector<std::string> Folders;

    bool Create(const char *tag)
    {
        SysInitMainThread();
        if (!SysFileSystemInit(nullptr, 0))
            return false;
        char root[96];
        snprintf(root, sizeof(root), "/tmp/vx%s%llx", tag,
                 (unsigned long long)(PlatformReadCounter() & 0xFFFFFFFFFFull));
        Root = root;
        if (!PlatformMakeFolder(root))
            return false;
        Folders.push_back(Root);
        return SysSetSearchPath((std::string("C:") + Root).c_str());
    }

    // Writes a file under the folder; name uses '\\' between folders, which are made as needed.
    bool Write(const char *name, const void *data, size_t size)
    {
        std::string path = Root;
        std::string rel = name;
        for (char &c : rel)
            if (c == '\\')
                c = '/';
        for (size_t at = rel.find('/'); at != std::string::npos; at = rel.find('/', at + 1))
        {
            std::string folder = Root + "/" + rel.substr(0, at);
            if (PlatformMakeFolder(folder.c_str()))
                Folders.push_back(folder);
        }
        path += "/" + rel;
        Files.push_back(path);
        return SaveBundleFile(path.c_str(), data, size);
    }

    ~TestDataFolder()
    {
        bCloseCachedHandles();
        for (const std::string &f : Files)
            PlatformFileDelete(f.c_str());
        for (size_t i = Folders.size(); i-- > 0;)
            PlatformRemoveFolder(Folders[i].c_str());
    }
};

// Bytes whose value tells their offset, so any misplaced copy shows.
inline std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)(i * 31 + (i >> 8) * 7 + (i >> 16));
    return bytes;
}
