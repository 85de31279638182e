// A fresh folder under the temporary folder for a core file-system test: the
// file system is started with the folder as its search path, and XDG_* point
// inside it so that nothing touches the real home.
#pragma once

#include "base/core/SysFileSystem.h"
#include "base/core/SysThread.h"
#include "base/core/tests/TempFolder.h"

#include <cstdlib>
#include <string>

struct CoreTestFolder : TempFolder
{
    bool Create()
    {
        SysInitMainThread();
        if (!Make("core"))
        {
            return false;
        }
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
        Remove();
    }
};
