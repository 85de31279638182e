/*
 * Shows particle emitters at the nearest event marker, tip or bank of each kind around the first
 * player's car. The slots form one shared block whose index is also the row of the kind table.
 * Create must run before Update has any effect; Update then gathers places from the three sources,
 * picks a nearest one per row and hands it to the slot's PlaceAt, or clears the slot. ClearAll
 * keeps the slots empty until Enable is called.
 */
#include "race/world/TriggerEffectEmitters.h"

#include "base/StringHash.h"
#include "race/rules/RaceParameters.h"
#include "race/RaceLinks.h"
#include "race/world/World.h"
#include "render/particles/Particles.h"
#include "world/surfaces/WorldCollider.h"

struct TriggerEmitterKind
{
    int Source;
    int Key;
    const char *Group;
};

// The row number is the slot number, not the key: key 15 sits in row 7 and key 7 in row 8, which
// is why places are matched through RowOf.
static const TriggerEmitterKind kKinds[TRIGGER_EMITTER_SLOTS] = {
    {TRIGGER_PLACE_EVENT_MARKERS, 0, "XEE_EVENT_CIRCUIT"},
    {TRIGGER_PLACE_EVENT_MARKERS, 1, "XEE_EVENT_DRAG"},
    {TRIGGER_PLACE_EVENT_MARKERS, 2, "XEE_EVENT_STREET"},
    {TRIGGER_PLACE_EVENT_MARKERS, 3, "XEE_EVENT_DRIFT"},
    {TRIGGER_PLACE_EVENT_MARKERS, 4, "XEE_EVENT_SPRINT"},
    {TRIGGER_PLACE_EVENT_MARKERS, 5, "XEE_EVENT_ZEZ"},
    {TRIGGER_PLACE_EVENT_MARKERS, 6, "XEE_SHOWCASE"},
    {TRIGGER_PLACE_EVENT_MARKERS, 15, "XEE_WORLD_CHALLENGE"},
    {TRIGGER_PLACE_EVENT_MARKERS, 7, "XEE_EVENT_SUV"},
    {TRIGGER_PLACE_EVENT_MARKERS, 8, "XEE_DVD"},
    {TRIGGER_PLACE_GAME_TIPS, 0, "XEE_GAME_TIP"},
    {TRIGGER_PLACE_BANKS, 0, "XEE_BANK"},
};

// Places compared per source: the career's tips (128) and banks (groups of up to eight).
static const int kMaxPlaces = 1024;
// The square of 200, so distances can be compared without a square root.
static const float kReachSquared = 40000.0f;

static EmitterSlot *sSlots;
static bool sEnabled;

EmitterSlot::EmitterSlot() : Active(0), Position(0, 0, 0), GroupKey(0) {}

void EmitterSlot::Clear()
{
    if (!Active) return;
    AcidDeleteEmitterList(&Emitters);
    Emitters.Clear();
    Active = 0;
}

bool EmitterSlot::PlaceAt(const bVector3 &position)
{
    if (Active && bAbs(Position.x - position.x) <= 0.001f && bAbs(Position.y - position.y) <= 0.001f &&
        bAbs(Position.z - position.z) <= 0.001f)
        return true;
    Clear();
    bVector3 at = position;
    // A group without emitters still makes the slot active, so the position is not tried again on
    // each update.
    if (AcidCountGroupEmitters(GroupKey) > 0)
    {
        if (at.z == 0.0f)
        {
            // A collider of its own for the one query: it gives its polygons
            // back when it goes.
            WorldCollider ground;
            int surface = 0, found = 0;
            bVector3 normal;
            at.z = ground.GetWorldHeight(at, &surface, &normal, &found);
            // The slot was cleared above and stays inactive, so the next Update searches for the
            // ground again.
            if (found == 0) return false;
        }
        bMatrix4 transform;
        bIdentity(&transform);
        transform.v3 = bVector4(at.x, at.y, at.z, 1.0f);
        AcidCloneEmitters(GroupKey, transform, &Emitters);
    }
    // Keeps the requested position rather than the ground height found. A place with z 0 then
    // matches on the next call; storing the corrected z would clone the emitters anew each step.
    Position = position;
    Active = 1;
    return true;
}

void TriggerEffectEmitters::Create()
{
    if (sSlots != nullptr) return;
    sSlots = new EmitterSlot[TRIGGER_EMITTER_SLOTS];
    for (int i = 0; i < TRIGGER_EMITTER_SLOTS; i++)
        sSlots[i].GroupKey = bStringHash(kKinds[i].Group);
    sEnabled = true;
}

void TriggerEffectEmitters::Destroy()
{
    if (sSlots == nullptr) return;
    for (int i = 0; i < TRIGGER_EMITTER_SLOTS; i++)
        sSlots[i].Clear();
    delete[] sSlots;
    sSlots = nullptr;
}

static void ClearSlots()
{
    // Testing the block in the loop condition makes this a no-op before Create and after Destroy.
    for (int i = 0; sSlots != nullptr && i < TRIGGER_EMITTER_SLOTS; i++)
        sSlots[i].Clear();
}

void TriggerEffectEmitters::ClearAll()
{
    ClearSlots();
    sEnabled = false;
}

void TriggerEffectEmitters::Enable()
{
    sEnabled = true;
}

bool TriggerEffectEmitters::IsEnabled()
{
    return sEnabled;
}

EmitterSlot *TriggerEffectEmitters::GetSlot(int slot)
{
    return sSlots != nullptr && slot >= 0 && slot < TRIGGER_EMITTER_SLOTS ? &sSlots[slot] : nullptr;
}

const char *TriggerEffectEmitters::GetGroupName(int slot)
{
    return slot >= 0 && slot < TRIGGER_EMITTER_SLOTS ? kKinds[slot].Group : nullptr;
}

// The first row of a source whose key matches.
static int RowOf(int source, int key)
{
    for (int i = 0; i < TRIGGER_EMITTER_SLOTS; i++)
        if (kKinds[i].Source == source && kKinds[i].Key == key) return i;
    return -1;
}

void TriggerEffectEmitters::Update()
{
    if (sSlots == nullptr) return;
    const int mode = TheRaceParameters.GameMode;
    // Mode 1 counts as free roam when its lap count is 0.
    const bool freeRoam = mode == 0 || (mode == 1 && TheRaceParameters.LapCount == 0);
    const Car *player = TheWorld != nullptr && TheWorld->HumanCount > 0 ? TheWorld->Cars[0] : nullptr;
    if (!sEnabled || !freeRoam || player == nullptr)
    {
        ClearSlots();
        return;
    }
    const bVector3 &p = player->Body.position;
    const TriggerPlace *nearest[TRIGGER_EMITTER_SLOTS] = {};
    float nearestSquared[TRIGGER_EMITTER_SLOTS];
    // One array per source, because the nearest pointers still refer into all three after the
    // gathering loop; a single reused array would overwrite places already chosen.
    static TriggerPlace sPlaces[3][kMaxPlaces];
    for (int source = TRIGGER_PLACE_EVENT_MARKERS; source <= TRIGGER_PLACE_BANKS; source++)
    {
        const int count = gRaceCareerLinks.GetTriggerPlaces(source, sPlaces[source], kMaxPlaces);
        for (int i = 0; i < count && i < kMaxPlaces; i++)
        {
            const TriggerPlace &place = sPlaces[source][i];
            // Tips and banks have one row each with key 0, so their own keys are ignored.
            const int row = RowOf(source, source == TRIGGER_PLACE_EVENT_MARKERS ? place.Key : 0);
            if (row < 0) continue;
            const float dx = place.Position.x - p.x, dy = place.Position.y - p.y;
            const float d2 = dx * dx + dy * dy;
            // The null test must come first, since nearestSquared holds nothing until a row has a
            // candidate. With squared distances 900, 400 and 400, the second place wins and the
            // equal third does not replace it.
            if (d2 < kReachSquared && (nearest[row] == nullptr || d2 < nearestSquared[row]))
            {
                nearest[row] = &place;
                nearestSquared[row] = d2;
            }
        }
    }
    for (int i = 0; i < TRIGGER_EMITTER_SLOTS; i++)
    {
        if (nearest[i] == nullptr || !sSlots[i].PlaceAt(nearest[i]->Position)) sSlots[i].Clear();
    }
}
