#include "tools/DemoRaceData.h"

#include "tools/BundleWriter.h"
#include "tools/CarDataWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoHudData.h"
#include "tools/DemoTrackMap.h"
#include "tools/DemoTrack.h"

#include <string>

// Bundles of the race with nothing of their own yet: name and coding.
static const struct
{
    const char *Name;
    BundleCoding Coding;
} sRaceBundles[] = {
    {"Global\\InGameCommon.lzc", BUNDLE_JDLZ},
    {"Global\\InGameRace.bun", BUNDLE_PLAIN},
    {"Global\\InGameFreeRoam.bun", BUNDLE_PLAIN},
};

// Texture packs: file, texture name, size, colour (0xAARRGGBB).
static const struct
{
    const char *File;
    const char *Texture;
    int Size;
    uint32_t Texel;
} sRaceTexturePacks[] = {
    {"TRACKS\\LOC1DYNTEX.BIN", "DEMO_LOC_SIGN", 16, 0xFF30A030},
};

static std::vector<uint8_t> EmptyBundle(BundleCoding coding)
{
    ChunkWriter w;
    w.AddPadding(16);
    ByteWriter out;
    WriteBundle(w.Bytes().Data(), w.Bytes().Size(), coding, &out);
    return out.Bytes();
}

std::vector<DemoFile> BuildDemoRaceFiles()
{
    std::vector<DemoFile> files;
    for (const auto &b : sRaceBundles)
        files.push_back({b.Name, EmptyBundle(b.Coding)});
    for (const auto &p : sRaceTexturePacks)
    {
        std::vector<uint32_t> texels((size_t)(p.Size * p.Size), p.Texel);
        files.push_back({p.File, BuildStreamingPack(1, {BuildTextureMember(p.Texture, p.Size, p.Size, 32, texels.data(), nullptr)})});
    }
    // The tachometer textures of HUD style 0, the style of a car without a custom HUD.
    files.push_back({"GLOBAL\\HUD_CustomTextures_00.bin", BuildStreamingPack(1, DemoHudGaugeMembers(0))});
    files.push_back({"TRACKS\\TRACKMAP" + std::to_string(DEMO_TRACK_NUMBER) + ".bin", BuildDemoTrackMapBundle(DEMO_TRACK_NUMBER)});
    // The maps the track lists show. The listed circuit shows the event's drawing: a race on it (the
    // boot race's default track) looks as the event's race does, minimap and all, and so does the
    // dyno, which stands on the circuit. Free roam shows
    // the region's roads drawn for the lists.
    for (int listed : {DEMO_LISTED_TRACK_NUMBER, DEMO_SECOND_LISTED_TRACK_NUMBER, DEMO_DYNO_TRACK_NUMBER})
        files.push_back({"TRACKS\\TRACKMAP" + std::to_string(listed) + ".bin",
                         BuildTrackMapBundle(listed, DrawDemoMinimapTexels())});
    files.push_back({"TRACKS\\TRACKMAP" + std::to_string(DEMO_FREE_ROAM_TRACK_NUMBER) + ".bin",
                     BuildTrackMapBundle(DEMO_FREE_ROAM_TRACK_NUMBER, DrawDemoTrackMapTexels(false))});
    return files;
}
