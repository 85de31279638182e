// The chunk-loader registrations of the game, checked in a program linked the way vexorun is:
// this test reaches the game's libraries only through the functions vexorun's main calls, so the
// registrations that static initialisation makes here are those the game makes before its main,
// and nothing here names an owner that would pull its file into the link.
#include "base/files/ChunkLoader.h"
#include "platform/Process.h"
#include "shell/InstanceCheck.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <cstdint>

// What vexorun's main calls, kept referenced so that this link pulls in what the program's does.
__attribute__((used)) static const void *const sProgramEntry[] = {
    (const void *)&TakeInstanceLocks, (const void *)&InitGame,  (const void *)&ChooseFirstGameFlowStep,
    (const void *)&MainLoop,                 (const void *)&ShutdownPlatform, (const void *)&PlatformExitProcess,
};

namespace
{

// The 24 chunk ids registered before main, with their owners.
struct Registration
{
    uint32_t Id;
    const char *Owner;
};

const Registration kRegistrations[24] = {
    {0x80134000u, "render: solid packs"},       {0x135200u, "render: light materials"},
    {0x80135100u, "render: texture packs"},     {0x80135000u, "render: light packs"},
    {0xB3300000u, "render: streaming packs"},   {0xB3320000u, "render: streaming packs"},
    {0xB0300100u, "render: streaming packs"},   {0x39100u, "instant replay"},
    {0x39101u, "instant replay"},               {0x39102u, "instant replay"},
    {0x34026u, "vehicle physics"},              {0x34027u, "vehicle physics"},
    {0x80034130u, "world collider"},            {0x3412Fu, "world collider"},
    {0x34146u, "track markers"},                {0x34201u, "track information"},
    {0x80034147u, "track path manager"},        {0x34110u, "track streamer"},
    {0x34113u, "track streamer"},               {0x34111u, "track streamer"},
    {0x34112u, "track streamer"},               {0x34108u, "scenery groups"},
    {0x80034100u, "section scenery"},           {0x34107u, "section scenery"},
};

TEST(StaticRegistrationsTest, EveryRegisteredIdHasItsLoaderBeforeMain)
{
    ASSERT_NE(sProgramEntry[1], nullptr);
    for (const Registration &r : kRegistrations)
    {
        const ChunkLoader *loader = bFindChunkLoader(r.Id);
        ASSERT_NE(loader, nullptr) << std::hex << r.Id << " (" << r.Owner << ")";
        EXPECT_NE(loader->Load, nullptr) << std::hex << r.Id;
        EXPECT_NE(loader->Unload, nullptr) << std::hex << r.Id;
    }
}

} // namespace
