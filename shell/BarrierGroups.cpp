// Barrier groups: a track shows only some of its region's barriers and scenery
// (the course barriers of the track, the player barriers, a demo set, and in
// free roam a free-roam set). The track loader enables these groups when a race
// is prepared and disables them when the track unloads.
#include "shell/TrackLoading.h"

#include <cstdio>

#include "race/rules/RaceParameters.h"
#include "world/scenery/SceneryGroups.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/VisibleSectionManager.h"

enum
{
    BARRIERS_COURSE = 0,
    BARRIERS_PLAYER = 1,
    BARRIERS_DEMO = 2,
    BARRIERS_FREE_ROAM = 4,
};

// Enables the scenery group and the track path's barriers of one name.
static SceneryGroup *EnableBarriers(const char *name)
{
    SceneryGroup *group = EnableSceneryGroupByName(name);
    TheTrackPathManager.EnableBarrierGroup(name);
    return group;
}

void TrackLoader::SetupBarriers()
{
    const int n = CurrentTrackInfo != nullptr ? CurrentTrackInfo->TrackNumber : 0;
    char name[48];
    // The everywhere-drawn sections Z1..Z19 are shown unless hidden, and nothing
    // in this program hides them.
    TheTrackPathManager.DisableAllBarriers();
    std::snprintf(name, sizeof(name), "BARRIERS_%d", n);
    Barriers[BARRIERS_COURSE] = EnableBarriers(name);
    std::snprintf(name, sizeof(name), "PLAYER_BARRIERS_%d", n);
    Barriers[BARRIERS_PLAYER] = EnableBarriers(name);
    Barriers[BARRIERS_DEMO] = EnableBarriers("BARRIERS_DEMO");
    if (TheRaceParameters.RaceKind == 0) Barriers[BARRIERS_FREE_ROAM] = EnableSceneryGroupByName("FREE_ROAM");
}

void TrackLoader::ReleaseBarriers()
{
    TheTrackPathManager.DisableAllBarriers();
    TheVisibleSectionManager.ClearActiveGroups();
    for (SceneryGroup *&group : Barriers)
    {
        if (group != nullptr) group->Disable();
        group = nullptr;
    }
}

void TrackLoader::ResetBarriers()
{
    ReleaseBarriers();
    SetupBarriers();
    // The world's cars are refreshed by the race once it has cars of its own.
}
