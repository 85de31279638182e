#pragma once
// The named classes and functions of the sound modules that the game uses,
// each a registry handle resolved by name. The handles are looked up again
// after each bank list has been registered (its modules bring the entries).

#include "medialib/sound/Csis.h"

#include <cstdint>

enum CsisNameId
{
    // front end
    CSISNAME_PlayCommonSample,
    CSISNAME_PlayFrontEndSample,
    CSISNAME_PlayFrontEndSample_loop,
    CSISNAME_FEDriveOn,
    // car effects
    CSISNAME_FX_NITROUS,
    CSISNAME_FX_PURGE,
    CSISNAME_FX_SHIFTING_01,
    CSISNAME_FX_SPARKCHATTER,
    CSISNAME_FX_SKID,
    CSISNAME_FX_Hydraulic,
    CSISNAME_FX_Hydr_Bounce,
    CSISNAME_FX_Weather,
    CSISNAME_FX_Camera,
    CSISNAME_FX_Scrape,
    // engine sputter
    CSISNAME_Sputter_Message,  // a function
    CSISNAME_CAR,
    CSISNAME_CAR_SWTN,
    CSISNAME_CAR_Sputter,
    CSISNAME_CAR_SputOutput,
    // environment
    CSISNAME_FX_ROADNOISE,
    CSISNAME_FX_ROADNOISE_TRANS,
    CSISNAME_ENV_STATIC,
    CSISNAME_FX_MAIN_MEM,
    CSISNAME_FX_WIND,
    CSISNAME_FX_WIND_Weather,
    CSISNAME_FX_TRAFFIC,
    // single
    CSISNAME_FX_TURBO_01,
    CSISNAME_AEMS_StichCollision,
    CSISNAME_AEMS_StichWoosh,
    CSISNAME_COUNT
};

enum CsisLookupGroupId
{
    CSIS_GROUP_FRONT_END,
    CSIS_GROUP_CAR_EFFECTS,
    CSIS_GROUP_ENGINE_SPUTTER,
    CSIS_GROUP_ENVIRONMENT,
    CSIS_GROUP_SINGLE,
    CSIS_GROUP_COUNT
};

struct CsisNamedHandle
{
    CsisHandle Handle;
    CsisNameKey Key;
    bool IsFunction;
    uint8_t Group;
};

// The handle of a name; its key names the entry.
CsisNamedHandle *GetCsisName(int id);
// Makes an instance of a named class with its words; a class handle gone stale (an audio restart)
// is looked up again and the instance made once more. Null when it cannot be made.
CsisInstance *CsisCreateNamed(CsisNamedHandle *name, int32_t *words);
// Looks every name of a group up again: the OR of the lookups' results.
int CsisLookupGroup(int group);
// Looks all names up again (every group).
void CsisLookupAllNames();
// Marks every handle unresolved (an audio restart).
void ResetCsisNames();
