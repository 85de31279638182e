/*
 * Turns small integer ids into registry handles for the sound modules' named classes and
 * functions, and makes instances from them. The static name table is copied once into an array of
 * handles, which the lookup, reset and create calls then share. Lookups resolve handles by name,
 * one group at a time; a reset makes them unresolved but keeps their keys, so a later lookup can
 * resolve them again.
 */
#include "audio/frontend/CsisNames.h"

struct CsisNameRow
{
    const char *Name;
    uint8_t Group;
    bool IsFunction;
};

// Rows are found by position, so their order must follow CsisNameId exactly. A swapped row would
// bind an id to another entry's name without any error, and a missing last row would hand a null
// name to CsisNameHash.
static const CsisNameRow kNames[CSISNAME_COUNT] = {
    {"PlayCommonSample", CSIS_GROUP_FRONT_END, false},     {"PlayFrontEndSample", CSIS_GROUP_FRONT_END, false},
    {"PlayFrontEndSample_loop", CSIS_GROUP_FRONT_END, false}, {"FEDriveOn", CSIS_GROUP_FRONT_END, false},
    {"FX_NITROUS", CSIS_GROUP_CAR_EFFECTS, false},         {"FX_PURGE", CSIS_GROUP_CAR_EFFECTS, false},
    {"FX_SHIFTING_01", CSIS_GROUP_CAR_EFFECTS, false},     {"FX_SPARKCHATTER", CSIS_GROUP_CAR_EFFECTS, false},
    {"FX_SKID", CSIS_GROUP_CAR_EFFECTS, false},            {"FX_Hydraulic", CSIS_GROUP_CAR_EFFECTS, false},
    {"FX_Hydr_Bounce", CSIS_GROUP_CAR_EFFECTS, false},     {"FX_Weather", CSIS_GROUP_CAR_EFFECTS, false},
    {"FX_Camera", CSIS_GROUP_CAR_EFFECTS, false},          {"FX_Scrape", CSIS_GROUP_CAR_EFFECTS, false},
    {"Sputter_Message", CSIS_GROUP_ENGINE_SPUTTER, true},  {"CAR", CSIS_GROUP_ENGINE_SPUTTER, false},
    {"CAR_SWTN", CSIS_GROUP_ENGINE_SPUTTER, false},        {"CAR_Sputter", CSIS_GROUP_ENGINE_SPUTTER, false},
    {"CAR_SputOutput", CSIS_GROUP_ENGINE_SPUTTER, false},  {"FX_ROADNOISE", CSIS_GROUP_ENVIRONMENT, false},
    {"FX_ROADNOISE_TRANS", CSIS_GROUP_ENVIRONMENT, false}, {"ENV_STATIC", CSIS_GROUP_ENVIRONMENT, false},
    {"FX_MAIN_MEM", CSIS_GROUP_ENVIRONMENT, false},        {"FX_WIND", CSIS_GROUP_ENVIRONMENT, false},
    {"FX_WIND_Weather", CSIS_GROUP_ENVIRONMENT, false},    {"FX_TRAFFIC", CSIS_GROUP_ENVIRONMENT, false},
    {"FX_TURBO_01", CSIS_GROUP_SINGLE, false},             {"AEMS_StichCollision", CSIS_GROUP_SINGLE, false},
    {"AEMS_StichWoosh", CSIS_GROUP_SINGLE, false},
};

static CsisNamedHandle sHandles[CSISNAME_COUNT];
static bool sMade;

static void MakeHandles()
{
    if (sMade) return;
    sMade = true;
    for (int i = 0; i < CSISNAME_COUNT; i++)
    {
        CsisNamedHandle &h = sHandles[i];
        h.Key.Name = kNames[i].Name;
        h.Key.TableId = 0;  // any table: the names are unique across the game's tables
        h.Key.Hash = CsisNameHash(kNames[i].Name);
        h.IsFunction = kNames[i].IsFunction;
        h.Group = kNames[i].Group;
        CsisInitHandle(&h.Handle);
    }
}

CsisNamedHandle *GetCsisName(int id)
{
    if (id < 0 || id >= CSISNAME_COUNT) return nullptr;
    MakeHandles();
    return &sHandles[id];
}

int CsisLookupGroup(int group)
{
    MakeHandles();
    int result = 0;
    for (CsisNamedHandle &h : sHandles)
    {
        if (h.Group != group) continue;
        // Functions and classes have separate lookups. Because the results are ORed, one negative
        // result keeps the whole group's result negative.
        result |= h.IsFunction ? CsisFindFunctionLocked(&h.Handle, &h.Key) : CsisFindClassLocked(&h.Handle, &h.Key);
    }
    return result;
}

void CsisLookupAllNames()
{
    for (int g = 0; g < CSIS_GROUP_COUNT; g++)
        CsisLookupGroup(g);
}

void ResetCsisNames()
{
    MakeHandles();
    for (CsisNamedHandle &h : sHandles)
        CsisInitHandle(&h.Handle);
}

CsisInstance *CsisCreateNamed(CsisNamedHandle *name, int32_t *words)
{
    if (name == nullptr) return nullptr;
    CsisInstance *instance = nullptr;
    if (CsisCreateLocked(&name->Handle, words, &instance) >= 0) return instance;
    // A failed create is taken as a stale handle, so the class is looked up afresh by its key and
    // tried exactly once more. The pointer is cleared first so that nothing from the failed
    // attempt is carried over.
    CsisFindClassLocked(&name->Handle, &name->Key);
    instance = nullptr;
    if (CsisCreateLocked(&name->Handle, words, &instance) >= 0) return instance;
    return nullptr;
}
