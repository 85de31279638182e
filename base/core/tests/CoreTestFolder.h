// A fresh folder under the temporary folder for a core file-system test: the
// file system is started with the folder as its search path, and XDG_* point
// inside it so that nothing touches the real home.
#pragma once

#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct CoreTestFolder
{
    std::string Root;

    bool Create()
    {
        SysInitMainThread();
        char pattern[] = "/tmp/vxcoreXXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            return false;
        }
        Root = pattern;
        setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
        if (!SysFileSystemIsInitialised() && !SysFileSystemInit(nullptr, 0))
        {
            return false;
        }
        return SysSetSearchPath(("C:" + Root).c_str());
    }

    void Destroy()
    {
        SysFileSystemShutdown();
        std::error_code error;
        std::filesystem::remove_all(Root, error);
    }

    std::string Path(const std::string &name) const { return Root + "/" + name; }

    bool Write(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        std::filesystem::path path(Path(name));
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        FILE *file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
        {
            return false;
        }
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }

    std::vector<uint8_t> Read(const std::string &name) const
    {
        std::vector<uint8_t> bytes;
        FILE *file = std::fopen(Path(name).c_str(), "rb");
        if (file == nullptr)
        {
            return bytes;
        }
        int c;
        while ((c = std::fgetc(file)) != EOF)
        {
            bytes.push_back(uint8_t(c));
        }
        std::fclose(file);
        return bytes;
    }

    bool Exists(const std::string &name) const { return std::filesystem::exists(Path(name)); }
};
