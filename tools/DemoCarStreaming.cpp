/*
 * Starts the car loader first, then opens the cars' and wheels' texture packs and the rims'
 * geometry packs, and stops in the order loader, then packs. Both directions take the rim packs
 * from the demo file list, so a rim added there needs no change here.
 */
#include "tools/DemoCarStreaming.h"

#include "cars/loader/CarLoader.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "tools/DemoData.h"

#include <string>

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
    for (const std::string &name : GetDemoCarFileNames())
        if (name.rfind("CARS\\WHEELS\\GEOMETRY_", 0) == 0 &&
            (!eLoadStreamingSolidPack(name.c_str(), nullptr, nullptr, 0) || !eWaitForStreamingSolidPack(name.c_str())))
            return false;
    return true;
}

void StopDemoCarStreaming()
{
    TheCarLoader.Shutdown();
    for (const std::string &name : GetDemoCarFileNames())
    {
        // The open checks let this run after a start that gave up halfway, when just some of the
        // packs are open.
        if (eIsStreamingSolidPackOpen(name.c_str()))
            eUnloadStreamingSolidPack(name.c_str());
        if (eIsStreamingTexturePackOpen(name.c_str()))
            eUnloadStreamingTexturePack(name.c_str());
    }
}
