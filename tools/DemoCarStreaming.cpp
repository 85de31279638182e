#include "tools/DemoCarStreaming.h"

#include "cars/loader/CarLoader.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "tools/DemoData.h"

#include <vector>

bool StartDemoCarStreaming(int loaderMode, int loaderMemory)
{
    TheCarLoader.Init();
    if (!TheCarLoader.InitMemory(loaderMemory))
        return false;
    TheCarLoader.SetMode(loaderMode, 0);
    if (!eLoadStreamingTexturePack("CARS\\TEXTURES.BIN", nullptr, nullptr, 0) ||
        !eLoadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN", nullptr, nullptr, 0) ||
        !eWaitForStreamingTexturePack(nullptr))
        return false;
    // The wheel geometry packs, open from the front end on (one per rim).
    for (const DemoFile &file : BuildDemoCarFiles())
        if (file.Name.rfind("CARS\\WHEELS\\GEOMETRY_", 0) == 0 &&
            (!eLoadStreamingSolidPack(file.Name.c_str(), nullptr, nullptr, 0) ||
             !eWaitForStreamingSolidPack(file.Name.c_str())))
            return false;
    return true;
}

void StopDemoCarStreaming()
{
    TheCarLoader.Shutdown();
    for (const DemoFile &file : BuildDemoCarFiles())
    {
        if (eIsStreamingSolidPackOpen(file.Name.c_str()))
            eUnloadStreamingSolidPack(file.Name.c_str());
        if (eIsStreamingTexturePackOpen(file.Name.c_str()))
            eUnloadStreamingTexturePack(file.Name.c_str());
    }
}
