/*
 * Keeps the sound states of player, opponent and traffic cars and decides which engine set each
 * car plays. AttachDriver turns a driver's ride into an engine id, a tier and a table row; from
 * those, AssignOpponentEngineSets narrows the opponents down to a few sets. The shared
 * gSndEngineSlots lists the loaded sets, and AttachCar borrows one when an opponent's own set is
 * not in it. Messages set flags on a state, and its Update clears some of them after the base
 * update has run. The manager hooks bind traffic states to cars in hearing and raise
 * gSndRaceStateChanged around the opponents' update.
 */
#include "audio/cars/CarSoundStates.h"

#include "audio/AudioManager.h"
#include "audio/AudioRandom.h"
#include "audio/Listener.h"
#include "audio/cars/EngineTables.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/world/DriveBys.h"
#include "audio/banks/BankLoader.h"
#include "audio/engine/EngineObjects.h"
#include "cars/ride/DriverInfo.h"
#include "cars/ride/RideInfo.h"
#include "performance/PerformanceUpgrades.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cmath>

SndEngineSlots gSndEngineSlots = {{{-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}, {-1, nullptr}}, 0, 0};
uint8_t gSndRaceStateChanged = 0;
// The coordinator state as it was after the last opponent update; the next update is compared with
// it.
static int32_t sLastCoordinatorState = 0;

// Car types 0..30; type 28 and every type beyond have no engine of their own.
static const int8_t kEngineIdOfCarType[31] = {22, 10, 6,  0,  19, 5, 23, 7,  14, 21, 9,  31, 28, 4, 17, 30,
                                              12, 3,  24, 8,  32, 26, 2, 11, 1,  13, 20, 29, 18, 25, 15};
// Equals the table's entry for type 28, so that type and an unknown one such as -1 end up with the
// same engine.
static const int kDefaultEngineId = 18;

// The lists overlap: set 18 is in families 0 and 1, set 15 in families 1 and 2. A set taken for
// one family can therefore block another's choice, which is why InSlot looks at all slots.
static const int8_t kFamily0Sets[] = {0, 1, 2, 3, 4, 5, 10, 11, 18, 20, 21, 23, 24, 34};
static const int8_t kFamily1Sets[] = {1, 2, 6, 15, 16, 18, 20, 21, 24, 25, 28};
static const int8_t kFamily2Sets[] = {12, 13, 9, 15};
struct FamilySets
{
    const int8_t *Sets;
    int Count;
};
// sizeof gives the number of sets only because an entry is one byte; a wider element type would
// need a division.
static const FamilySets kFamilySets[CAR_ENGINE_FAMILIES] = {
    {kFamily0Sets, (int)sizeof(kFamily0Sets)}, {kFamily1Sets, (int)sizeof(kFamily1Sets)}, {kFamily2Sets, (int)sizeof(kFamily2Sets)}};

int SndEngineIdOfCarType(int carType)
{
    return carType >= 0 && carType < 31 ? kEngineIdOfCarType[carType] : kDefaultEngineId;
}

int SndEngineFamily(int engineId)
{
    // Ids not listed here, including unknown ones, fall into family 0.
    switch (engineId)
    {
    case 1: case 2: case 8: case 11: case 15: case 16: case 17: case 27: case 29: case 30: case 31: case 32: return 1;
    case 9: case 13: case 14: case 20: case 21: return 2;
    default: return 0;
    }
}

bool SndEngineSetAllowed(int family, int setIndex)
{
    // An unknown family is allowed nothing here, whereas SndRandomEngineSet treats it as family 0.
    if (family < 0 || family >= CAR_ENGINE_FAMILIES) return false;
    for (int i = 0; i < kFamilySets[family].Count; i++)
        if (kFamilySets[family].Sets[i] == setIndex) return true;
    return false;
}

int SndRandomEngineSet(int family)
{
    if (family < 0 || family >= CAR_ENGINE_FAMILIES) family = 0;
    return kFamilySets[family].Sets[AudioRandom((uint32_t)kFamilySets[family].Count)];
}

// ---------------------------------------------------------------------------
// Engine slots

void SndClearEngineSlots()
{
    for (SndEngineSlot &s : gSndEngineSlots.Slots)
        s = {-1, nullptr};
    // Next is the slot to fill next; Cursor is the slot last lent to an opponent by AttachCar.
    gSndEngineSlots.Next = 0;
    gSndEngineSlots.Cursor = 0;
}

int SndFilledEngineSlots()
{
    int n = 0;
    for (const SndEngineSlot &s : gSndEngineSlots.Slots)
        n += s.SetIndex >= 0 ? 1 : 0;
    return n;
}

bool SndEngineSlotHolds(int setIndex)
{
    // Empty slots hold -1, so the sign test keeps a search for -1 from matching one of them.
    for (const SndEngineSlot &s : gSndEngineSlots.Slots)
        if (s.SetIndex >= 0 && s.SetIndex == setIndex) return true;
    return false;
}

bool SndAddEngineSlot(int setIndex)
{
    // Next grows only here and returns to 0 only on clearing, so the slots fill from the front
    // without gaps or duplicates.
    if (setIndex < 0 || SndEngineSlotHolds(setIndex) || gSndEngineSlots.Next >= CAR_ENGINE_SLOTS) return false;
    gSndEngineSlots.Slots[gSndEngineSlots.Next++] = {setIndex, GetEngineSet(setIndex)};
    return true;
}

// ---------------------------------------------------------------------------
// Car states

// 3 with part 24, 2 with part 19, 1 with part 15, else 0.
static int EngineTierOf(const PerformanceUpgrades &u)
{
    // The highest part is tested first: a car with parts 15 and 24 has tier 3, not 1.
    if (u.IsPartInstalled(24)) return 3;
    if (u.IsPartInstalled(19)) return 2;
    if (u.IsPartInstalled(15)) return 1;
    return 0;
}

// Two local human drivers in the race set-up: the shared screen.
static bool SplitScreenRace()
{
    int humans = 0;
    for (int i = 0; i < TheRaceParameters.NumDrivers; i++)
    {
        const DriverInfo *d = TheRaceParameters.GetDriverInfo(i);
        if (d != nullptr && d->GetKind() == 1 && !d->IsRemote()) humans++;
    }
    return humans >= 2;
}

ZJXCar::~ZJXCar()
{
    // CheckNearMiss puts this pointer into a record as its Source, so the drive-bys must drop it
    // before the object is gone.
    SndDriveByForgetSource(this);
}

void ZJXCar::SetEngineSet(int setIndex)
{
    // Index and record are set together so that they agree; an index outside the table, such as
    // -1, leaves a null record.
    EngineSetIndex = setIndex;
    EngineSet = GetEngineSet(setIndex);
}

void ZJXCar::AttachDriver(DriverInfo *driver)
{
    Driver = driver;
    // Without a driver the engine fields keep what they had.
    if (driver == nullptr) return;
    const RideInfo &ride = driver->GetRide();
    EngineId = SndEngineIdOfCarType(ride.GetCarType());
    const PerformanceUpgrades &u = ride.GetUpgrades();
    EngineTier = EngineTierCopy = EngineTierOf(u);
    static const int kCategories[4] = {4, 2, 8, 1};
    for (int i = 0; i < 4; i++)
    {
        const int level = u.GetLevel(kCategories[i]);
        // Levels are held to 0..3, so a level of 5 is stored as 3 and a negative one as 0.
        UpgradeLevels[i] = level < 1 ? 0 : (level > 3 ? 3 : level);
    }
    // The rows come in groups of four per engine id, one for each tier: engine 22 at tier 2 reads
    // row 22 * 4 + 2 = 90.
    Row = GetEngineRow(EngineId * 4 + EngineTier);
    SetEngineSet(Row != nullptr ? Row->SetIndex : -1);
    // The alternate bank needs a set that offers one and a screen that is not shared. Otherwise,
    // and also when no row was found, the state uses extra record 0.
    if (EngineSet != nullptr && EngineSet->AlternateBank != 0 && !SplitScreenRace())
    {
        AlternateBank = 1;
        EngineExtra = GetEngineExtra(EngineSet->ExtraIndex);
    }
    else
    {
        AlternateBank = 0;
        EngineExtra = GetEngineExtra(0);
    }
}

void ZJXCar::Start()
{
    if (Emitter == nullptr) return;
    Started = 0;
    CSTATE_Base::Start();
}

void ZJXCar::Update(float dt)
{
    if (Emitter == nullptr) return;
    CSTATE_Base::Update(dt);
}

void ZJXCar::PostUpdate()
{
    if (Emitter == nullptr) return;
    CSTATE_Base::PostUpdate();
}

void ZJXCar::PostMessage(int kind, int value, float extra)
{
    // A message is only latched here; a second one of the same kind overwrites the first if nobody
    // has read it yet.
    if (kind == CAR_MSG_7)
    {
        Msg7Flag = 1;
        Msg7Value = value;
        Msg7Time = extra;
    }
    else if (kind == CAR_MSG_8)
    {
        Msg8Flag = 1;
        Msg8Value = (float)value;
        Msg8Time = extra;
    }
}

void ZJXTunerCar::Update(float dt)
{
    if (Emitter == nullptr) return;
    CSTATE_Base::Update(dt);
    // Cleared after the base update, so whatever runs inside that still sees a message posted
    // since the last frame.
    Msg7Flag = 0;
    FirstFrame = 0;
    RefreshView();
    SetViewLevel();
}

void ZJXTunerCar::RefreshView()
{
    Car *car = (Car *)Emitter;
    Player *player = car != nullptr ? car->PlayerOwner : nullptr;
    ListenerCameraView view;
    // Without an owner or a camera view only InCar is reset; ViewValue keeps its last value.
    if (player == nullptr || !gAudioCameraLinks.GetCarCameraView(car, &view))
    {
        InCar = 0;
        return;
    }
    InCar = view.CameraKind == 1 ? 1 : 0;
    switch (player->settings.CameraOption)
    {
    case 0: ViewValue = 2; break;
    case 1: ViewValue = 4; break;
    case 2: ViewValue = 1; break;
    case 4: ViewValue = 5; break;
    default: ViewValue = 0; break;
    }
}

void ZJXTunerCar::PostMessage(int kind, int value, float extra)
{
    switch (kind)
    {
    case CAR_MSG_BOTTOM_OUT:
        Msg5Flag = 1;
        // Drops the low eight bits: a value of 12800 gives a strength of 50.
        Msg5Strength = value >> 8;
        break;
    case CAR_MSG_6:
        Msg6Flag = 1;
        Msg6Value = value;
        break;
    case CAR_MSG_GEAR_EFFECT: Msg9Flag = 1; break;
    case CAR_MSG_10:
        Msg10Flag = 1;
        Msg10Value = value;
        break;
    case CAR_MSG_ACTIVATED:
        if (NotifyFlag != nullptr) *NotifyFlag = 1;
        break;
    default: break;
    }
    // Every kind is passed on; the base latches 7 and 8 and ignores the others.
    ZJXCar::PostMessage(kind, value, extra);
}

void ZJXAITunerCar::AttachDriver(DriverInfo *driver)
{
    ZJXCar::AttachDriver(driver);
    // Must follow the base call, which sets the EngineId that the family is derived from.
    EngineFamily = SndEngineFamily(EngineId);
}

void ZJXAITunerCar::AttachCar(Car *car)
{
    SndEngineSlots &slots = gSndEngineSlots;
    // With no slot filled the state keeps its own set; this test also guarantees that the search
    // below ends.
    if (!SndEngineSlotHolds(EngineSetIndex) && SndFilledEngineSlots() > 0)
    {
        // Goes round the filled slots, starting after the one lent last. With slots 0 to 2 filled
        // and Cursor at 0, successive opponents get slots 1, 2, 0 and 1 again.
        int c = (slots.Cursor + 1) % CAR_ENGINE_SLOTS;
        while (slots.Slots[c].SetIndex < 0)
            c = (c + 1) % CAR_ENGINE_SLOTS;
        slots.Cursor = c;
        EngineSetIndex = slots.Slots[c].SetIndex;
        EngineSet = slots.Slots[c].Set;
    }
    CSTATE_Base::AttachCar(car);
}

void ZJXAITunerCar::Update(float dt)
{
    if (Emitter == nullptr) return;
    CSTATE_Base::Update(dt);
    // Both flags last until the base update has run, then make room for the next frame's messages.
    Msg7Flag = 0;
    Msg1Flag = 0;
    CheckNearMiss();
}

void ZJXAITunerCar::PostMessage(int kind, int value, float extra)
{
    if (kind == CAR_MSG_GEAR) Msg1Flag = 1;
    ZJXCar::PostMessage(kind, value, extra);
}

static float Length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

void ZJXAITunerCar::CheckNearMiss()
{
    Car *own = (Car *)Emitter;
    if (own == nullptr) return;
    const bVector3 *p = own->GetPosition();
    const float point[3] = {p->x, p->y, p->z};
    Car *listener = NearestListenerCar(point);
    if (listener == nullptr || listener == own) return;
    const bVector3 *q = listener->GetPosition();
    // Written as a negated "less than" so that a distance that is not a number is rejected too;
    // the speed test below works the same way.
    if (!(Length3(q->x - p->x, q->y - p->y, q->z - p->z) < 8.0f)) return;
    const bVector3 *v = own->GetVelocity();
    const bVector3 *w = listener->GetVelocity();
    // The length of the velocity difference, not the difference of the speeds: two cars meeting
    // head-on at 10 each give 20 and pass, while two side by side at 50 give 0.
    const float difference = Length3(v->x - w->x, v->y - w->y, v->z - w->z);
    if (!(difference >= 15.0f)) return;
    SndStateManager *driveBys = TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_DRIVE_BY] : nullptr;
    if (driveBys == nullptr) return;
    // The record is handed once; it goes back when its drive-by state lets it go.
    for (CSTATE_Base *s = driveBys->States; s != nullptr; s = s->NextState)
        if (static_cast<CSTATE_World *>(s)->AttachedEmitter == &NearMiss) return;
    const SndDriveByRecord record = {DRIVE_BY_KIND_NEAR_MISS, this, difference, 0, {p->x, p->y, p->z}};
    CSTATE_World *free = SndDriveByFindFreeState(driveBys, record);
    if (free == nullptr) return;
    NearMiss = record;
    // Hands over the member and not the local record, because the loop above recognises a record
    // in use by the member's address.
    SndDriveByAttach(free, NearMiss);
}

static bool IsFlaggedTrafficType(int type)
{
    return type == 35 || type == 37 || type == 38 || type == 39 || type == 41 || type == 42 || type == 43;
}

void ZJXTrafficCar::AttachEmitter(Car *car)
{
    AttachedCar = car;
    Emitter = car;
    // The traffic models choose the driver's car type.
    const int type = car != nullptr && car->Info != nullptr ? car->Info->GetCarType() : -1;
    // Without a car or its info the type is -1, which is not flagged.
    TypeFlag = IsFlaggedTrafficType(type) ? 1 : 0;
    Attached = 1;
    // The objects are told last, so they find the car and the type flag already in place.
    TellObjectsOfEmitter(true);
}

void ZJXTrafficCar::DetachEmitter()
{
    AttachedCar = nullptr;
    Emitter = nullptr;
    Attached = 0;
    // Both car pointers are null by now, so an object reacting to this finds no car left in the
    // state.
    TellObjectsOfEmitter(false);
}

// ---------------------------------------------------------------------------
// Opponent engine sets

namespace
{

// The working data of one share-out. A slot's index is the family number only in the first two
// passes; later an empty slot may take a set of another family.
struct Assignment
{
    ZJXAITunerCar *const *States;
    int Count;
    int Slot[CAR_ENGINE_FAMILIES];  // set index per family slot, -1 empty
    int Assigned[16];               // set index per state, -1 none
    int Filled;
    int Done;

    bool InSlot(int set) const
    {
        for (int s : Slot)
            if (s >= 0 && s == set) return true;
        return false;
    }
    // Ends the passes that hand out new sets: either all slots are taken or each state has its
    // set.
    bool Finished() const { return Filled >= CAR_ENGINE_FAMILIES || Done >= Count; }
    void Give(int state, int slot, int set)
    {
        Assigned[state] = set;
        Slot[slot] = set;
        Filled++;
        Done++;
    }
    // A random set of a family not in a slot yet (at most 101 draws, the last kept).
    int DrawFree(int family) const
    {
        // Drawing happens while a slot is still empty, so at most two sets are taken and even the
        // smallest family, with four, has a free one. The limit only cuts short a run of unlucky
        // draws.
        int set = SndRandomEngineSet(family);
        for (int draw = 1; draw < 101 && InSlot(set); draw++)
            set = SndRandomEngineSet(family);
        return set;
    }
};

} // namespace

// Works in four passes. With three family 0 opponents owning sets 0, 3 and 5, the first pass gives
// set 0 to the first; the second finds family 0 served; the third gives the two empty slots to the
// others with their own sets 3 and 5. A fourth opponent of that family then shares set 0.
void AssignOpponentEngineSets(ZJXAITunerCar *const *states, int count)
{
    if (states == nullptr || count <= 0) return;
    // Assigned has room for 16; states beyond that are left as they are.
    if (count > 16) count = 16;
    Assignment a = {states, count, {-1, -1, -1}, {}, 0, 0};
    bool present[CAR_ENGINE_FAMILIES] = {};
    for (int i = 0; i < count; i++)
    {
        a.Assigned[i] = -1;
        const int f = states[i]->EngineFamily;
        if (f >= 0 && f < CAR_ENGINE_FAMILIES) present[f] = true;
    }
    auto familyOf = [&](int i) {
        const int f = states[i]->EngineFamily;
        return f >= 0 && f < CAR_ENGINE_FAMILIES ? f : 0;
    };
    // Own sets first, one per family.
    for (int i = 0; i < count && !a.Finished(); i++)
    {
        const int f = familyOf(i);
        const int own = states[i]->EngineSetIndex;
        if (a.Slot[f] < 0 && SndEngineSetAllowed(f, own) && !a.InSlot(own)) a.Give(i, f, own);
    }
    // Families still without a set draw one.
    for (int i = 0; i < count && !a.Finished(); i++)
    {
        const int f = familyOf(i);
        if (a.Assigned[i] < 0 && a.Slot[f] < 0) a.Give(i, f, a.DrawFree(f));
    }
    // Empty slots go to further states, taking the families present in turn.
    int family = CAR_ENGINE_FAMILIES - 1;
    // Slots still empty here belong to families without an opponent, since the pass above served
    // each family that has one.
    for (int slot = 0; slot < CAR_ENGINE_FAMILIES && !a.Finished(); slot++)
    {
        if (a.Slot[slot] >= 0) continue;
        for (int step = 1; step <= CAR_ENGINE_FAMILIES; step++)
        {
            // Starts with the family after the one served last, so two families present take
            // turns; the initial value makes family 0 the first candidate.
            const int f = (family + step) % CAR_ENGINE_FAMILIES;
            if (!present[f]) continue;
            int found = -1;
            for (int i = 0; i < count && found < 0; i++)
                if (a.Assigned[i] < 0 && familyOf(i) == f) found = i;
            if (found < 0) continue;
            family = f;
            const int own = states[found]->EngineSetIndex;
            a.Give(found, slot, SndEngineSetAllowed(f, own) && !a.InSlot(own) ? own : a.DrawFree(f));
            break;
        }
    }
    // The rest share the slots' sets of their family.
    int cursor = 0;
    for (int i = 0; i < count; i++)
    {
        if (a.Assigned[i] < 0)
        {
            const int f = familyOf(i);
            for (int step = 0; step < CAR_ENGINE_FAMILIES; step++)
            {
                // Starts at the slot used last and moves on only if its set does not suit the
                // family. Each family with an opponent has a suitable set by now, so the search
                // finds one.
                const int slot = (cursor + step) % CAR_ENGINE_FAMILIES;
                if (a.Slot[slot] >= 0 && SndEngineSetAllowed(f, a.Slot[slot]))
                {
                    a.Assigned[i] = a.Slot[slot];
                    cursor = slot;
                    break;
                }
            }
        }
        if (a.Assigned[i] >= 0) states[i]->SetEngineSet(a.Assigned[i]);
    }
}

// ---------------------------------------------------------------------------
// The car managers

void SndCarManagerCreated(SndStateManager *m)
{
    // The casts below hold only for the opponents' manager, whose states are of that type.
    if (m == nullptr || m->Kind != SND_KIND_AI_CAR) return;
    ZJXAITunerCar *states[16];
    int count = 0;
    for (CSTATE_Base *s = m->States; s != nullptr && count < 16; s = s->NextState)
        states[count++] = static_cast<ZJXAITunerCar *>(s);
    AssignOpponentEngineSets(states, count);
}

static int LocalHumanCount()
{
    SndStateManager *m = TheAudioManager != nullptr ? TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR] : nullptr;
    return m != nullptr ? m->StateCount : 0;
}

void SndCarManagerCollectedBanks(SndStateManager *m)
{
    if (m == nullptr || m->Kind != SND_KIND_AI_CAR) return;
    // This also ensures that the audio manager and its first player state exist for the next line.
    if (LocalHumanCount() != 1) return;
    const ZJXCar *player = static_cast<const ZJXCar *>(TheAudioManager->StateManagers[SND_KIND_PLAYER_CAR]->States);
    const int family = SndEngineFamily(player->EngineId);
    const int filled = SndFilledEngineSlots();
    // Makes as many tries as there are slots missing up to three, not as many as it takes. With
    // one slot filled there are two draws, and a repeated set uses up its try.
    for (int i = filled; i < 3; i++)
    {
        const int set = SndRandomEngineSet(family);
        const EngineSetRecord *record = GetEngineSet(set);
        // The slot is claimed first, so a set already held does not have its bank requested again.
        if (SndAddEngineSlot(set) && record != nullptr)
            AddAudioBank(1, AUDIO_BANK_KIND_MAIN_LOW, record->AlternateBankName, "sound\\Engine\\");
    }
}

static void UpdateTraffic(SndStateManager *m)
{
    // Cars are served in array order, not by distance. When no state is free, a car in hearing
    // waits until another leaves; a state released by an earlier car can be taken by a later one
    // in the same pass.
    for (int i = 0; i < CAR_TRAFFIC_CARS; i++)
    {
        Car *car = m->TrafficCars[i];
        if (car == nullptr) continue;
        const bVector3 *p = car->GetPosition();
        const float point[3] = {p->x, p->y, p->z};
        Car *listener = NearestListenerCar(point);
        // Without a local player's car no traffic car is in hearing.
        float distance = TRAFFIC_HEARING_DISTANCE;
        if (listener != nullptr)
        {
            const bVector3 *q = listener->GetPosition();
            distance = Length3(q->x - p->x, q->y - p->y, q->z - p->z);
        }
        ZJXTrafficCar *holder = nullptr;
        ZJXTrafficCar *free = nullptr;
        for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
        {
            ZJXTrafficCar *t = static_cast<ZJXTrafficCar *>(s);
            if (t->Attached != 0 && t->AttachedCar == car) holder = t;
            if (t->Attached == 0 && free == nullptr) free = t;
        }
        if (holder != nullptr)
        {
            // Binding and release share one limit: a car at 69.9 is bound, and at 70 it is let go.
            if (distance >= TRAFFIC_HEARING_DISTANCE) holder->DetachEmitter();
        }
        else if (distance < TRAFFIC_HEARING_DISTANCE && free != nullptr)
            free->AttachEmitter(car);
    }
}

void SndCarManagerBeforeUpdate(SndStateManager *m)
{
    if (m == nullptr) return;
    if (m->Kind == SND_KIND_PLAYER_CAR) ServiceEngineObjectTable();
    if (m->Kind == SND_KIND_TRAFFIC) UpdateTraffic(m);
    else if (m->Kind == SND_KIND_AI_CAR)
    {
        const int32_t state = TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : 0;
        // Recomputed before each opponent update. As the old state is stored only after that
        // update, the flag stays up throughout it and drops at the next one unless the state has
        // changed again.
        gSndRaceStateChanged = state != sLastCoordinatorState ? 1 : 0;
    }
}

void SndCarManagerAfterUpdate(SndStateManager *m)
{
    if (m != nullptr && m->Kind == SND_KIND_AI_CAR)
        sLastCoordinatorState = TheRaceCoordinator != nullptr ? TheRaceCoordinator->State : 0;
}
