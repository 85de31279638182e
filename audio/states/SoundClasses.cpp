// The class records of every sound object, controller and state, the three
// class lists and the choice of a class by kind and class index.
#include "audio/AudioMemory.h"
#include "audio/carfx/CarFx.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/cars/MasterVolume.h"
#include "audio/cars/PositionalControllers.h"
#include "audio/engine/EngineClasses.h"
#include "audio/frontend/SFXObj_FEHUD.h"
#include "audio/states/SFX_Common.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/states/SoundStates.h"

#include <cstring>
#include <new>

namespace
{

// Indexes of the records below.
enum
{
    // These indexes must follow the row order of kRecords exactly. The first 13 (0 to 12) are the
    // base classes and the states, so R_FirstObject is 13, and the named entries below are offsets
    // from the start of their group.
    R_SndBase, R_SFXCTL, R_CSTATE_Base, R_ZJXCar, R_ZJXAITunerCar, R_ZJXTrafficCar, R_ZJXTunerCar,
    R_CSTATE_Collision, R_CSTATE_Main, R_CSTATE_DriveBy, R_CSTATE_Plane, R_CSTATE_Train, R_CSTATE_Fountain,
    R_FirstObject,
    R_SFX_Common = R_FirstObject + 19,
    R_SFXObj_FEHUD = R_FirstObject + 23,
    R_SFXObj_Movies = R_FirstObject + 32,
    // Takes its value from the line above, 13 + 32 + 1 = 46, so R_SFXObj_Movies has to stay the
    // last sound object. An object added after it without moving this would shift each controller
    // row away from its index.
    R_FirstController,
    R_SFXCTL_Shifting = R_FirstController + 6,
    R_SFXCTL_3DCarPos = R_FirstController + 11,
    R_SFXCTL_3DObjPos = R_FirstController + 24,
    R_Count
};

// Declared ahead of its body because the table below stores a pointer to one instantiation per
// object and controller row. The record index is baked into the template argument, as the create
// function itself is only passed an int it ignores.
template <int I> void *CreateClass(int);
template <class T> void *CreateState(int)
{
    T *state = AudioNew<T>();
    // Converted to CSTATE_Base before it becomes a void pointer, so whoever receives it must cast
    // back to CSTATE_Base and not to SndBase, which is what CreateClass hands out. A failed
    // allocation stays null through the cast.
    return static_cast<CSTATE_Base *>(state);
}

#define REC(i) (&kRecords[i])

extern const SndClassRecord kRecords[R_Count];
// A row's position is its identity: REC, the CreateClass arguments and the GetClassRecord
// functions at the end all index this table. The type id packs kind and class index, so 0x10050 is
// kind 1, index 5, and 0x200F0 is kind 2, index 15. Parent links matter when SndChooseClass
// compares two classes of the same kind and index. A null create function marks a base class that
// cannot be made from its record.
const SndClassRecord kRecords[R_Count] = {
    {0xFFFFFFFFu, "SndBase", nullptr, nullptr},
    {0xFFFFFFFFu, "SFXCTL", REC(R_SndBase), nullptr},
    {0x0, "CSTATE_Base", nullptr, nullptr},
    {0x10000, "ZJXCar", nullptr, nullptr},
    {0x20000, "ZJXAITunerCar", REC(R_ZJXCar), CreateState<ZJXAITunerCar>},
    {0x30000, "ZJXTrafficCar", REC(R_CSTATE_Base), CreateState<ZJXTrafficCar>},
    {0x10000, "ZJXTunerCar", REC(R_ZJXCar), CreateState<ZJXTunerCar>},
    {0x50000, "CSTATE_Collision", REC(R_CSTATE_Base), CreateState<CSTATE_Collision>},
    {0x0, "CSTATE_Main", REC(R_CSTATE_Base), CreateState<CSTATE_Main>},
    {0x60000, "CSTATE_DriveBy", REC(R_CSTATE_Base), CreateState<CSTATE_DriveBy>},
    {0x70000, "CSTATE_Plane", REC(R_CSTATE_Base), CreateState<CSTATE_Plane>},
    {0x80000, "CSTATE_Train", REC(R_CSTATE_Base), CreateState<CSTATE_Train>},
    {0x40000, "CSTATE_Fountain", REC(R_CSTATE_Base), CreateState<CSTATE_Fountain>},
    // sound objects, in the order of the object class list
    {0x10000, "CARSFX_PlayerEngine", REC(R_SndBase), CreateClass<R_FirstObject + 0>},
    {0x20000, "CARSFX_AIEngine", REC(R_SndBase), CreateClass<R_FirstObject + 1>},
    {0x10050, "CARSFX_Skids", REC(R_SndBase), CreateClass<R_FirstObject + 2>},
    {0x10060, "CARSFX_RoadNoise", REC(R_SndBase), CreateClass<R_FirstObject + 3>},
    {0x10010, "CARSFX_Shift", REC(R_SndBase), CreateClass<R_FirstObject + 4>},
    {0x10020, "CARSFX_Turbo", REC(R_SndBase), CreateClass<R_FirstObject + 5>},
    {0x10030, "CARSFX_Nitrous", REC(R_SndBase), CreateClass<R_FirstObject + 6>},
    {0x10040, "CARSFX_SparkChatter", REC(R_SndBase), CreateClass<R_FirstObject + 7>},
    {0x10070, "CARSFX_WindNoise", REC(R_SndBase), CreateClass<R_FirstObject + 8>},
    {0x100A0, "CARSFX_WindWeather", REC(R_SndBase), CreateClass<R_FirstObject + 9>},
    {0x10080, "CARSFX_Hydraulics", REC(R_SndBase), CreateClass<R_FirstObject + 10>},
    {0x10090, "CARSFX_Rain", REC(R_SndBase), CreateClass<R_FirstObject + 11>},
    {0x100C0, "CARSFX_DriveBy", REC(R_SndBase), CreateClass<R_FirstObject + 12>},
    {0x0, "SFXObj_Music", REC(R_SndBase), CreateClass<R_FirstObject + 13>},
    {0x20, "SFXObj_Ambience", REC(R_SndBase), CreateClass<R_FirstObject + 14>},
    {0x50000, "SFXObj_Collision", REC(R_SndBase), CreateClass<R_FirstObject + 15>},
    {0x100B0, "CARSFX_BottomOut", REC(R_SndBase), CreateClass<R_FirstObject + 16>},
    {0x100E0, "SFXObj_Reverb", REC(R_SndBase), CreateClass<R_FirstObject + 17>},
    {0x200F0, "CARSFX_Stereo", REC(R_SndBase), CreateClass<R_FirstObject + 18>},
    {0x40, "SFX_Common", REC(R_SndBase), CreateClass<R_FirstObject + 19>},
    {0x60000, "SFXObj_Woosh", REC(R_SndBase), CreateClass<R_FirstObject + 20>},
    {0x10, "SFXObj_Speech", REC(R_SndBase), CreateClass<R_FirstObject + 21>},
    {0x50, "SFXObj_NISStream", REC(R_SndBase), CreateClass<R_FirstObject + 22>},
    {0x60, "SFXObj_FEHUD", REC(R_SndBase), CreateClass<R_FirstObject + 23>},
    {0x30000, "CARSFX_TrafficEngine", REC(R_SndBase), CreateClass<R_FirstObject + 24>},
    {0x30020, "CARSFX_TrafficHorn", REC(R_SndBase), CreateClass<R_FirstObject + 25>},
    {0x30010, "CARSFX_TrafficWoosh", REC(R_SndBase), CreateClass<R_FirstObject + 26>},
    {0x30030, "CARSFX_TrafficStereo", REC(R_FirstObject + 18), CreateClass<R_FirstObject + 27>},
    {0x30040, "CARSFX_TrafficBottomOut", REC(R_FirstObject + 16), CreateClass<R_FirstObject + 28>},
    {0x70000, "SFXObj_Plane", REC(R_SndBase), CreateClass<R_FirstObject + 29>},
    {0x80000, "SFXObj_Train", REC(R_SndBase), CreateClass<R_FirstObject + 30>},
    {0x40000, "SFXObj_Fountain", REC(R_SndBase), CreateClass<R_FirstObject + 31>},
    {0x30, "SFXObj_Movies", REC(R_SndBase), CreateClass<R_FirstObject + 32>},
    // controllers, in the order of the controller class list
    {0x10040, "SFXCTL_AccelTrans", REC(R_SFXCTL), CreateClass<R_FirstController + 0>},
    {0x10050, "SFXCTL_Engine", REC(R_SFXCTL), CreateClass<R_FirstController + 1>},
    {0x10060, "SFXCTL_HybridMotor", REC(R_SFXCTL), CreateClass<R_FirstController + 2>},
    {0x10000, "SFXCTL_Physics", REC(R_SFXCTL), CreateClass<R_FirstController + 3>},
    {0x20000, "SFXCTL_AIPhysics", REC(R_FirstController + 3), CreateClass<R_FirstController + 4>},
    {0x20030, "SFXCTL_AIShifting", REC(R_SFXCTL_Shifting), CreateClass<R_FirstController + 5>},
    {0x10030, "SFXCTL_Shifting", REC(R_SFXCTL), CreateClass<R_FirstController + 6>},
    {0x10020, "SFXCTL_Skid", REC(R_SFXCTL), CreateClass<R_FirstController + 7>},
    {0x10010, "SFXCTL_Wheel", REC(R_SFXCTL), CreateClass<R_FirstController + 8>},
    {0x10070, "SFXCTL_Tunnel", REC(R_SFXCTL), CreateClass<R_FirstController + 9>},
    {0x0, "SFXCTL_MasterVol", REC(R_SFXCTL), CreateClass<R_FirstController + 10>},
    {0x10080, "SFXCTL_3DCarPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 11>},
    {0x50000, "SFXCTL_3DColPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 12>},
    {0x50010, "SFXCTL_3DScrapePos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 13>},
    {0x60000, "SFXCTL_3DWooshPos", REC(R_SFXCTL), CreateClass<R_FirstController + 14>},
    {0x100A0, "SFXCTL_3DTunnelPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 15>},
    {0x100B0, "SFXCTL_3DRightWheelPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 16>},
    {0x100C0, "SFXCTL_3DLeftWheelPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 17>},
    {0x30000, "SFXCTL_3DTrafficPos", REC(R_SFXCTL_3DCarPos), CreateClass<R_FirstController + 18>},
    {0x100D0, "SFXCTL_3DLeftWindPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 19>},
    {0x100E0, "SFXCTL_3DRightWindPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 20>},
    {0x70000, "SFXCTL_3DEnviroObjPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 21>},
    {0x80000, "SFXCTL_3DTrainObjPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 22>},
    {0x40000, "SFXCTL_3DFountainPos", REC(R_SFXCTL_3DObjPos), CreateClass<R_FirstController + 23>},
    {0x10090, "SFXCTL_3DObjPos", REC(R_SFXCTL), CreateClass<R_FirstController + 24>},
};
// Counts the enum and not the rows, so a new row and the offsets that depend on it must be changed
// together, along with this number.
static_assert(R_Count == 71, "the registry holds 71 records");

// The controllers each class asks for, by class index, -1 ending the list.
struct RequiredRow
{
    int Record;
    // Room for four class indexes and the closing -1. Entries left out are zero, which is itself a
    // valid class index, so the -1 cannot be omitted even in a short list.
    int8_t Required[5];
};
// Rows are found by record, so their order is free, and a class without a row needs no
// controllers. The numbers are class indexes and not records: what they mean depends on the kind
// of the state. Index 0 resolves to SFXCTL_Physics for kind 1, SFXCTL_AIPhysics for kind 2 and
// SFXCTL_3DTrafficPos for kind 3. Only MakeStandIn reads these rows; other classes answer through
// their own GetRequiredController.
const RequiredRow kRequired[] = {
    {R_FirstObject + 0, {5, 6, 7, 8, -1}},  // player engine: engine, hybrid motor, tunnel, position
    {R_FirstObject + 1, {5, 8, -1}},        // computer engine
    {R_FirstObject + 2, {1, 2, 8, -1}},     // skids: wheel, skid, position
    {R_FirstObject + 3, {1, -1}},           // road noise: wheel
    {R_FirstObject + 4, {3, 4, 8, -1}},     // shift: shifting, acceleration transition, position
    {R_FirstObject + 5, {3, 8, 5, -1}},     // turbo
    {R_FirstObject + 6, {8, 3, -1}},        // nitrous
    {R_FirstObject + 7, {3, 8, -1}},        // spark chatter
    {R_FirstObject + 8, {14, 13, -1}},      // wind noise: right and left wind positions
    {R_FirstObject + 10, {1, 8, -1}},       // hydraulics
    {R_FirstObject + 12, {7, -1}},          // drive-by: tunnel
    {R_FirstObject + 15, {0, 1, -1}},       // collision: collision and scrape positions
    {R_FirstObject + 18, {8, -1}},          // stereo
    {R_FirstObject + 20, {0, -1}},          // woosh
    {R_FirstObject + 24, {0, -1}},          // traffic engine, horn, woosh, stereo
    {R_FirstObject + 25, {0, -1}},
    {R_FirstObject + 26, {0, -1}},
    {R_FirstObject + 27, {0, -1}},
    {R_FirstObject + 29, {0, -1}},          // plane, train, fountain
    {R_FirstObject + 30, {0, -1}},
    {R_FirstObject + 31, {0, -1}},
    {R_FirstController + 0, {5, 3, -1}},    // acceleration transition: engine, shifting
    {R_FirstController + 1, {3, 4, 0, 8, -1}},  // engine: shifting, acceleration transition, physics, position
    {R_FirstController + 2, {5, 3, 4, -1}}, // hybrid motor
    {R_FirstController + 4, {3, 2, -1}},    // computer physics: shifting, skid
    {R_FirstController + 5, {5, -1}},       // shifting (both): engine
    {R_FirstController + 6, {5, -1}},
    {R_FirstController + 7, {1, -1}},       // skid: wheel
    {R_FirstController + 8, {11, 12, -1}},  // wheel: right and left wheel positions
};

// An empty list that ends at once, so a Required pointer can be walked without a null test.
static const int8_t kNone[1] = {-1};

// The result points into static data and can be kept for the life of the object.
const int8_t *RequiredOf(int record)
{
    for (const RequiredRow &r : kRequired)
        if (r.Record == record) return r.Required;
    return kNone;
}

// STAND-IN: the car, world, collision, stream and music sound classes are built in the later
// audio work; until then each is its class record with the controllers it asks for.
template <class Base> struct StandInClass : Base
{
    const SndClassRecord *GetClassRecord() const override { return Record; }
    int GetRequiredController(int i) const override
    {
        // Walks from the start instead of reading entry i directly, because i may lie beyond the
        // end of the list. With {5, 8, -1}, i = 1 gives 8, while i = 2 and i = 7 both stop at the
        // third entry and give -1. The index must not be negative.
        for (int k = 0; k <= i; k++)
            if (Required[k] < 0) return -1;
        return Required[i];
    }
    // Null until MakeStandIn fills it in. In that time GetClassName gives an empty name and
    // ClassIndex gives -1.
    const SndClassRecord *Record = nullptr;
    const int8_t *Required = kNone;
};

// T must derive from both SndBase and StandInClass's fields: the record and controller list are
// set after construction, since AudioNew is given no arguments here. Null from the pool is passed
// on before either field is touched.
template <class T> void *MakeStandIn(int record)
{
    T *made = AudioNew<T>();
    if (made == nullptr) return nullptr;
    made->Record = &kRecords[record];
    made->Required = RequiredOf(record);
    return static_cast<SndBase *>(made);
}

// Classes built in other groupings of the audio, by record.
SndBase *(*sCreators[R_Count])();

// Tries the sources of a class from the most specific to the most general, and the order decides
// which one wins. The fallbacks at the end accept whatever is left, so a new special case has to
// go above them. Each path must yield a pointer that started as SndBase, because CreateFromList
// casts the void pointer straight back to that type.
template <int I> void *CreateClass(int)
{
    SndBase *carEffect = nullptr;
    // A true result ends the search even if carEffect is still null, so a failed creation is not
    // retried by the later paths. It also means a creator set through SndSetClassCreator is not
    // consulted for these classes.
    if (CreateCarEffectClass(&kRecords[I], &carEffect)) return carEffect;
    if (sCreators[I] != nullptr) return sCreators[I]();
    if (I == R_SFX_Common) return static_cast<SndBase *>(AudioNew<SFX_Common>());
    if (I == R_SFXObj_FEHUD) return static_cast<SndBase *>(AudioNew<SFXObj_FEHUD>());
    // Offset 10 is the row of SFXCTL_MasterVol.
    if (I == R_FirstController + 10) return CreateMasterVolumeController(&kRecords[I]);
    // Takes every row from SFXCTL_3DCarPos to the end of the table, so a controller of another
    // sort appended there would also be sent to the positional factory.
    if (I >= R_FirstController + 11) return CreatePositionalController(&kRecords[I]);
    if (IsEngineSoundClass(&kRecords[I])) return CreateEngineSoundClass(&kRecords[I]);
    if (I >= R_FirstController) return MakeStandIn<StandInClass<SFXCTL>>(I);
    // The name prefix picks the base type. CARSFX_Base adds the car state and a ClampOutput that
    // mutes in two race coordinator states, so renaming a record can change how its object
    // behaves.
    if (std::strncmp(kRecords[I].Name, "CARSFX_", 7) == 0) return MakeStandIn<StandInClass<CARSFX_Base>>(I);
    return MakeStandIn<StandInClass<SFXObj>>(I);
}

// Each list gets the room of the longest one, 32 entries. Entries at or beyond the list's count
// have no meaning.
const SndClassRecord *sLists[SND_LIST_COUNT][SND_MAX_OBJECT_CLASSES];
int sListCounts[SND_LIST_COUNT];

void Append(int list, int record)
{
    // Does not check for room. This holds because SndRegisterClasses empties the counts first and
    // then adds 32, 24 and 9 entries.
    sLists[list][sListCounts[list]++] = &kRecords[record];
}

} // namespace


bool SndSetClassCreator(const char *name, SndBase *(*create)())
{
    for (int i = 0; i < R_Count; i++)
        if (name != nullptr && std::strcmp(kRecords[i].Name, name) == 0 && kRecords[i].Create != nullptr)
        {
            // Looked up each time CreateClass runs, so a change affects objects made afterwards
            // and leaves existing ones as they are.
            sCreators[i] = create;
            return true;
        }
    return false;
}

void SndClearClassLists()
{
    // Only the counts are reset. The old pointers stay in sLists, but SndClassListEntry refuses
    // positions at or above the count.
    std::memset(sListCounts, 0, sizeof(sListCounts));
}

void SndRegisterClasses()
{
    // Lets registration run again without doubling the entries or running past the arrays.
    SndClearClassLists();
    // Takes offsets 0 to 31, so SFXObj_Movies at offset 32 has a record but is not a candidate in
    // SndChooseClass.
    for (int i = 0; i < SND_MAX_OBJECT_CLASSES; i++)
        Append(SND_LIST_OBJECTS, R_FirstObject + i);
    // Takes offsets 0 to 23. SFXCTL_3DObjPos at offset 24 stays out of the list and serves as the
    // parent of other position controllers.
    for (int i = 0; i < SND_MAX_CONTROLLER_CLASSES; i++)
        Append(SND_LIST_CONTROLLERS, R_FirstController + i);
    const int states[SND_MAX_STATE_CLASSES] = {R_ZJXAITunerCar, R_ZJXTrafficCar, R_ZJXTunerCar,
                                               R_CSTATE_Collision, R_CSTATE_Main, R_CSTATE_DriveBy,
                                               R_CSTATE_Plane, R_CSTATE_Train, R_CSTATE_Fountain};
    for (int r : states)
        Append(SND_LIST_STATES, r);
}

int SndClassListCount(int list)
{
    return list >= 0 && list < SND_LIST_COUNT ? sListCounts[list] : 0;
}

const SndClassRecord *SndClassListEntry(int list, int position)
{
    // An invalid list number has a count of 0, so this one test covers both arguments.
    if (position < 0 || position >= SndClassListCount(list)) return nullptr;
    return sLists[list][position];
}

const SndClassRecord *SndFindClassByName(const char *name)
{
    // Searches the whole table and not the lists, so it works before registration and also finds
    // base classes and unlisted records.
    for (const SndClassRecord &r : kRecords)
        if (name != nullptr && std::strcmp(r.Name, name) == 0) return &r;
    return nullptr;
}

static bool DescendsFrom(const SndClassRecord *record, const SndClassRecord *ancestor)
{
    // Starts at the parent, so a record does not count as its own descendant.
    for (const SndClassRecord *p = record->Parent; p != nullptr; p = p->Parent)
        if (p == ancestor) return true;
    return false;
}

// One pass over the list, tracking whether the best match so far belongs to the asked kind or is a
// kind 1 fallback. For kind 2 and controller index 0, SFXCTL_Physics (0x10000) is met first and
// held as fallback, then SFXCTL_AIPhysics (0x20000) replaces it. For index 5 only SFXCTL_Engine
// (0x10050) matches, so the fallback is returned. The result does not depend on which of the two
// kinds is listed first, because a fallback cannot displace an own match.
const SndClassRecord *SndChooseClass(int list, int kind, int classIndex)
{
    const SndClassRecord *best = nullptr;
    bool bestOwn = false;
    for (int i = 0; i < SndClassListCount(list); i++)
    {
        const SndClassRecord *r = SndClassListEntry(list, i);
        if (SndClassIndex(r->TypeId) != classIndex) continue;
        const int k = SndClassKind(r->TypeId);
        if (k == kind)
        {
            // An own match replaces nothing or a fallback outright, but replaces another own match
            // only when derived from it. Unrelated classes sharing a kind and index would leave
            // the first listed in place.
            if (best == nullptr || !bestOwn || DescendsFrom(r, best))
            {
                best = r;
                bestOwn = true;
            }
        }
        else if ((kind == 2 || kind == 3) && k == 1 && !bestOwn)
            best = r;
    }
    return best;
}

static SndBase *CreateFromList(int list, SndStateManager *manager, int stateSlot, int classIndex)
{
    // No manager counts as kind 0, the kind of CSTATE_Main and the global objects.
    const int kind = manager != nullptr ? manager->Kind : 0;
    const SndClassRecord *r = SndChooseClass(list, kind, classIndex);
    if (r == nullptr || r->Create == nullptr) return nullptr;
    // Valid for the object and controller lists only; state records return a CSTATE_Base pointer.
    SndBase *made = (SndBase *)r->Create(0);
    if (made == nullptr) return nullptr;
    // Uses the kind of the asking manager and not that of the chosen record, so a fallback class
    // still carries its state's kind. Index 5 in slot 3 of kind 2 gives 0x21850, even though
    // SFXCTL_Engine's own type id is 0x10050.
    made->InstanceId = SndInstanceId(classIndex, stateSlot, kind);
    return made;
}

SndBase *SndCreateObject(SndStateManager *manager, int stateSlot, int classIndex)
{
    return CreateFromList(SND_LIST_OBJECTS, manager, stateSlot, classIndex);
}

SndBase *SndCreateController(SndStateManager *manager, int stateSlot, int classIndex)
{
    return CreateFromList(SND_LIST_CONTROLLERS, manager, stateSlot, classIndex);
}

// These are defined here and not beside their classes because kRecords is in the unnamed namespace
// of this file. Each must name its own row, as the class name and index are read from it.
const SndClassRecord *CSTATE_Main::GetClassRecord() const { return &kRecords[R_CSTATE_Main]; }
const SndClassRecord *ZJXTunerCar::GetClassRecord() const { return &kRecords[R_ZJXTunerCar]; }
const SndClassRecord *ZJXAITunerCar::GetClassRecord() const { return &kRecords[R_ZJXAITunerCar]; }
const SndClassRecord *ZJXTrafficCar::GetClassRecord() const { return &kRecords[R_ZJXTrafficCar]; }
const SndClassRecord *CSTATE_Fountain::GetClassRecord() const { return &kRecords[R_CSTATE_Fountain]; }
const SndClassRecord *CSTATE_Collision::GetClassRecord() const { return &kRecords[R_CSTATE_Collision]; }
const SndClassRecord *CSTATE_DriveBy::GetClassRecord() const { return &kRecords[R_CSTATE_DriveBy]; }
const SndClassRecord *CSTATE_Plane::GetClassRecord() const { return &kRecords[R_CSTATE_Plane]; }
const SndClassRecord *CSTATE_Train::GetClassRecord() const { return &kRecords[R_CSTATE_Train]; }
const SndClassRecord *SFX_Common::GetClassRecord() const { return &kRecords[R_SFX_Common]; }
const SndClassRecord *SFXObj_FEHUD::GetClassRecord() const { return &kRecords[R_SFXObj_FEHUD]; }
