#pragma once
// The movie screens' tests play demo movies from a folder of their own: the files are written
// under the folder (their "\" paths as folders), the file system searches it and the movie
// library plays through the front end's player.
#include "base/core/SysFileSystem.h"
#include "medialib/movie/FrontEndPlayer.h"
#include "tools/DemoData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// False when the file system does not start on the folder.
inline bool UseDemoMovieFolder(const std::string &root, const std::vector<DemoFile> &files)
{
    for (const DemoFile &f : files)
    {
        std::string name = f.Name;
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::filesystem::path path = root + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write((const char *)f.Data.data(), (std::streamsize)f.Data.size());
    }
    if (!SysFileSystemInit(nullptr, 0) || !SysSetSearchPath(("C:" + root).c_str()))
        return false;
    AV::InstallMovieLibraryLinks();
    return true;
}
