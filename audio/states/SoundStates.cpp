/*
 * Groups sound objects and controllers into states, one per emitter, and lets a manager create,
 * run and delete all states of its kind. Init must come first, since CreateState makes nothing
 * while the maximum is zero. CreateStates then picks a registered class for each state and has
 * Setup build its contents. CollectBanks gathers the banks, and Start initialises the contents and
 * sets the Active flag without which the manager's Update and PostUpdate return at once. Cars and
 * other emitters are bound to states by pointer, so RemoveState and DestroyAll also deal with
 * those links.
 */
#include "audio/states/SoundStates.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"
#include "audio/cars/CarSoundStates.h"
#include "audio/states/SndClassRegistry.h"
#include "audio/world/WorldSources.h"
#include "cars/ride/DriverInfo.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

// Indexed by SndStateKind. Entry 3, for example, is 6, the same limit CreateStates puts on traffic
// states.
const int kSndManagerCapacity[9] = {1, 2, 8, 6, 5, 6, 6, 12, 8};
// The sound objects of a local player's car and of an opponent's.
static const uint32_t kSndPlayerCarObjects = 0x5FFF;
// Bit n asks Setup for the object of class index n. 0x802D sets bits 0, 2, 3, 5 and 15, so at most
// five objects; 0x5FFF sets bits 0 to 12 and 14, so at most fourteen.
static const uint32_t kSndOpponentCarObjects = 0x802D;
// One set serves both car kinds, so a class requested for a player's car also counts as requested
// for an opponent's.
uint8_t gSndSharedBankRequested[16];

bool SndIsAudioPaused()
{
    // Without an audio manager the answer is false, so the clocks in the Update methods keep
    // running.
    return TheAudioManager != nullptr && TheAudioManager->Paused != 0;
}

// ---------------------------------------------------------------------------
// States

CSTATE_Base::~CSTATE_Base()
{
    DestroyAll();
}

const char *CSTATE_Base::GetName() const
{
    const SndClassRecord *r = GetClassRecord();
    return r != nullptr ? r->Name : "";
}

static void AppendTail(SndBase **head, SndBase *item)
{
    // The item becomes the last one, so any old link is cut. Head then moves from the list's own
    // pointer to the Next fields, which is why an empty list needs no separate case.
    item->Next = nullptr;
    while (*head != nullptr)
        head = &(*head)->Next;
    *head = item;
}

SndBase *CSTATE_Base::FindController(int classIndex) const
{
    for (SndBase *c = Controllers; c != nullptr; c = c->Next)
        if (c->ClassIndex() == classIndex) return c;
    return nullptr;
}

SndBase *CSTATE_Base::FindObject(int classIndex) const
{
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
        if (o->ClassIndex() == classIndex) return o;
    return nullptr;
}

// Only makes and lists the controller. The controllers it needs itself are linked by Setup's later
// pass, not here.
SndBase *CSTATE_Base::GetOrCreateController(int classIndex)
{
    if (classIndex < 0) return nullptr;
    SndBase *c = FindController(classIndex);
    if (c != nullptr) return c;
    c = SndCreateController(Manager, Slot, classIndex);
    if (c == nullptr) return nullptr;
    c->SetOwner(this);
    AppendTail(&Controllers, c);
    ControllerCount++;
    return c;
}

void CSTATE_Base::AddControllers(uint32_t mask)
{
    for (int i = 0; i < 32; i++)
        if ((mask & (1u << i)) != 0) GetOrCreateController(i);
}

// Asks the item for its required class indexes 0, 1, 2 and so on until a negative answer ends the
// list. Items asking for the same index share one controller, and one that cannot be made is
// skipped without ending the walk.
static void LinkRequired(CSTATE_Base *state, SndBase *item)
{
    for (int i = 0;; i++)
    {
        const int wanted = item->GetRequiredController(i);
        if (wanted < 0) break;
        SndBase *c = state->GetOrCreateController(wanted);
        if (c != nullptr) item->Attach(c);
    }
}

void CSTATE_Base::Setup(uint32_t objectMask)
{
    ObjectMask = objectMask;
    for (int n = 0; n < 32; n++)
    {
        if ((objectMask & (1u << n)) == 0) continue;
        SndBase *o = SndCreateObject(Manager, Slot, n);
        if (o == nullptr) continue;
        o->SetOwner(this);
        AppendTail(&Objects, o);
        ObjectCount++;
    }
    // Reset before linking, because GetOrCreateController adds one for each controller it makes.
    ControllerCount = 0;
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
        LinkRequired(this, o);
    // The list may grow during this walk. New controllers go to the tail, so they are reached too:
    // if 3 needs 7, then 7 is appended and linked later in the same loop. If 7 needs 3 in turn,
    // the existing 3 is found, so the walk still ends.
    for (SndBase *c = Controllers; c != nullptr; c = c->Next)
        LinkRequired(this, c);
    // Sort by class index: the smallest (first on equal indexes) moves to the tail of a new list.
    SndBase *pending[SND_MAX_STATE_CONTROLLERS];
    int count = 0;
    for (SndBase *c = Controllers; c != nullptr && count < SND_MAX_STATE_CONTROLLERS; c = c->Next)
        pending[count++] = c;
    SndBase *sorted = nullptr;
    SndBase **tail = &sorted;
    for (int left = count; left > 0; left--)
    {
        int best = -1;
        for (int i = 0; i < count; i++)
            if (pending[i] != nullptr && (best < 0 || pending[i]->ClassIndex() < pending[best]->ClassIndex())) best = i;
        *tail = pending[best];
        // The chosen controller's Next still holds its old link. The next pick overwrites it, or
        // the final null does for the last one.
        tail = &pending[best]->Next;
        pending[best] = nullptr;
    }
    *tail = nullptr;
    // Start and Update now walk the controllers by ascending class index, whatever order they were
    // asked for: 7, 3, 5 becomes 3, 5, 7.
    Controllers = sorted;
}

void CSTATE_Base::CollectBanks()
{
    const bool carKind = Manager != nullptr && (Manager->Kind == 1 || Manager->Kind == 2);
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
    {
        const int index = o->ClassIndex();
        // Only indexes 0 to 15 have a flag. An object outside that range adds its banks every
        // time.
        const bool flagged = index >= 0 && index < 16;
        // Skipping needs an object that shares its banks and an earlier request for its class. An
        // object that does not share still adds its banks, and sets the flag for later ones that
        // do.
        if (carKind && o->SharedBanks != 0 && flagged && gSndSharedBankRequested[index] != 0) continue;
        static_cast<SFXObj *>(o)->AddBanks();
        if (carKind && flagged) gSndSharedBankRequested[index] = 1;
    }
}

void CSTATE_Base::Start()
{
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
        static_cast<SFXObj *>(o)->Init();
    for (SndBase *c = Controllers; c != nullptr; c = c->Next)
        static_cast<SFXCTL *>(c)->Init();
}

void CSTATE_Base::Update(float dt)
{
    // A pause stops only the state's own clock. Controllers and objects are still updated with the
    // full dt, so they have to handle the pause themselves.
    if (!SndIsAudioPaused())
    {
        Elapsed += dt;
        LastDt = dt;
    }
    else
        LastDt = 0.0f;
    // Controllers go first, so an object updates after the controllers attached to it have taken
    // this frame's step.
    for (SndBase *c = Controllers; c != nullptr; c = c->Next)
    {
        static_cast<SFXCTL *>(c)->Update(dt);
        static_cast<SFXCTL *>(c)->PostUpdate();
    }
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
    {
        static_cast<SFXObj *>(o)->Update(dt);
        static_cast<SFXObj *>(o)->PostUpdate();
    }
}

void CSTATE_Base::PostUpdate()
{
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
        static_cast<SFXObj *>(o)->UpdateParams();
}

void CSTATE_Base::DestroyAll()
{
    while (Controllers != nullptr)
    {
        SndBase *c = Controllers;
        // The list moves on before the delete, as Next cannot be read from a deleted item.
        Controllers = c->Next;
        AudioDelete(c);
    }
    while (Objects != nullptr)
    {
        SndBase *o = Objects;
        Objects = o->Next;
        AudioDelete(o);
    }
    ControllerCount = 0;
    ObjectCount = 0;
}

void CSTATE_Base::TellObjectsOfEmitter(bool attached)
{
    for (SndBase *o = Objects; o != nullptr; o = o->Next)
        if (attached) static_cast<SFXObj *>(o)->OnEmitterAttached();
        else static_cast<SFXObj *>(o)->OnEmitterDetached();
}

void CSTATE_World::AttachEmitter(void *emitter)
{
    // The fields are set before the objects are told, so a callback that looks at its state finds
    // the new emitter.
    AttachedEmitter = emitter;
    Emitter = emitter;
    Attached = 1;
    TellObjectsOfEmitter(true);
}

bool CSTATE_World::DetachEmitter()
{
    // Cleared before the objects are told, so during the callback the state no longer points at
    // the emitter.
    AttachedEmitter = nullptr;
    Emitter = nullptr;
    Attached = 0;
    TellObjectsOfEmitter(false);
    return true;
}

// ---------------------------------------------------------------------------
// Managers

SndStateManager::~SndStateManager()
{
    DestroyAll();
}

void SndStateManager::Init(int kind, int maxStates)
{
    Kind = kind;
    MaxStates = maxStates;
}

CSTATE_Base *SndStateManager::CreateState(int key)
{
    if (StateCount >= MaxStates) return nullptr;
    const SndClassRecord *best = nullptr;
    for (int i = 0; i < SndClassListCount(SND_LIST_STATES); i++)
    {
        const SndClassRecord *r = SndClassListEntry(SND_LIST_STATES, i);
        if (SndClassKind(r->TypeId) != Kind || (int)(r->TypeId & 0xFFFF) != key) continue;
        // The first match is taken, and a later one replaces it only if the current best is among
        // its ancestors. The most derived class of a line thus wins in either registration order:
        // a base listed after its derived class does not displace it, and neither does an
        // unrelated class.
        bool derived = best == nullptr;
        for (const SndClassRecord *p = r->Parent; p != nullptr && !derived; p = p->Parent)
            derived = p == best;
        if (derived) best = r;
    }
    if (best == nullptr || best->Create == nullptr) return nullptr;
    CSTATE_Base *s = (CSTATE_Base *)best->Create(0);
    if (s == nullptr) return nullptr;
    s->Manager = this;
    s->Slot = StateCount;
    s->Kind = Kind;
    s->Key = key;
    CSTATE_Base **at = &States;
    CSTATE_Base *previous = nullptr;
    while (*at != nullptr)
    {
        previous = *at;
        at = &(*at)->NextState;
    }
    *at = s;
    s->PrevState = previous;
    StateCount++;
    return s;
}

CSTATE_Base *SndStateManager::StateAt(int slot) const
{
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        if (s->Slot == slot) return s;
    return nullptr;
}

CSTATE_Base *SndStateManager::FindState(int key) const
{
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        if (s->Key == key) return s;
    return nullptr;
}

// The race's event number that decides on fountains: the race set-up's track.
static int RaceEventId()
{
    return TheRaceParameters.TrackNumber;
}

static void MakeStates(SndStateManager *m, int count, uint32_t mask)
{
    for (int i = 0; i < count; i++)
    {
        CSTATE_Base *s = m->CreateState(0);
        if (s != nullptr) s->Setup(mask);
    }
}

void SndStateManager::CreateStates(int)
{
    const RaceParameters &race = TheRaceParameters;
    switch (Kind)
    {
    case SND_KIND_MAIN: {
        CSTATE_Base *s = CreateState(0);
        if (s == nullptr) return;
        s->Setup(127);
        // Runs after Setup, so if controller 0 is made here it sits behind the sorted ones and its
        // own requirements are not linked. If Setup already made it, nothing changes.
        s->AddControllers(1);
        return;
    }
    case SND_KIND_PLAYER_CAR:
    case SND_KIND_AI_CAR: {
        for (int i = 0; i < race.NumDrivers; i++)
        {
            DriverInfo *d = race.GetDriverInfo(i);
            if (d == nullptr) continue;
            // A remote driver counts as a computer one whatever its kind, so a remote driver of
            // kind 1 gets a state from the opponents' manager and none from the players'.
            const bool human = d->GetKind() == 1 && !d->IsRemote();
            const bool computer = d->GetKind() == 2 || d->IsRemote();
            if (Kind == SND_KIND_PLAYER_CAR ? !human : !computer) continue;
            ZJXCar *s = static_cast<ZJXCar *>(CreateState(0));
            if (s == nullptr) continue;
            s->AttachDriver(d);
            if (Kind == SND_KIND_PLAYER_CAR) s->Setup(kSndPlayerCarObjects);
        }
        // Opponents are set up in a second pass, so SndCarManagerCreated sees every state with its
        // driver attached but before Setup has made its objects.
        if (Kind == SND_KIND_AI_CAR)
        {
            SndCarManagerCreated(this);
            for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
                s->Setup(kSndOpponentCarObjects);
        }
        return;
    }
    case SND_KIND_TRAFFIC: {
        int traffic = 0;
        for (int i = 0; i < race.NumDrivers; i++)
        {
            DriverInfo *d = race.GetDriverInfo(i);
            if (d != nullptr && d->GetKind() == 3) traffic++;
        }
        // One state per traffic driver up to six: 4 drivers give 4 states, 9 give 6. Mask 31 asks
        // for objects 0 to 4.
        MakeStates(this, traffic > 5 ? 6 : traffic, 31);
        return;
    }
    case SND_KIND_FOUNTAIN:
        // Both ends are included, so 4000 and 4198 get five states and 4199 none. The world hook
        // below runs either way.
        if (RaceEventId() >= 4000 && RaceEventId() <= 4198) MakeStates(this, 5, 1);
        SndWorldManagerCreated(this);
        return;
    case SND_KIND_COLLISION: MakeStates(this, MaxStates, 1); return;
    case SND_KIND_DRIVE_BY: MakeStates(this, 6, 1); return;
    case SND_KIND_PLANE:
        MakeStates(this, 3, 1);
        SndWorldManagerCreated(this);
        return;
    case SND_KIND_TRAIN:
        MakeStates(this, 6, 1);
        SndWorldManagerCreated(this);
        return;
    default: return;
    }
}

void SndStateManager::CollectBanks()
{
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        s->CollectBanks();
    SndCarManagerCollectedBanks(this);
}

CSTATE_Base *SndStateManager::AttachCar(Car *car)
{
    if (car == nullptr) return nullptr;
    // Traffic cars are only recorded here, in the first free entry. No state is bound, so the
    // result is null even when the car was recorded.
    if (Kind == SND_KIND_TRAFFIC)
    {
        // A car beyond the sixteen entries is not heard.
        for (Car *&entry : TrafficCars)
            if (entry == nullptr)
            {
                entry = car;
                TrafficCarCount++;
                break;
            }
        return nullptr;
    }
    if (Kind != SND_KIND_PLAYER_CAR && Kind != SND_KIND_AI_CAR) return nullptr;
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
    {
        ZJXCar *c = static_cast<ZJXCar *>(s);
        // A state that already holds a car is passed over, so a second car with the same driver
        // does not take it away.
        if (c->Driver == car->Info && c->Emitter == nullptr)
        {
            c->AttachCar(car);
            return c;
        }
    }
    // The driver's state went with its earlier car (a race restarted within its region keeps the
    // region's sounds and banks, not the cars' states): one is made again as the race's load makes it.
    ZJXCar *c = car->Info != nullptr ? static_cast<ZJXCar *>(CreateState(0)) : nullptr;
    // CreateState also fails when the manager is full, and the car then gets no state.
    if (c == nullptr) return nullptr;
    c->AttachDriver(car->Info);
    // The driver is attached before Setup and the car after it, the same order as when the race
    // loads.
    c->Setup(Kind == SND_KIND_PLAYER_CAR ? kSndPlayerCarObjects : kSndOpponentCarObjects);
    c->AttachCar(car);
    return c;
}

void SndStateManager::Start()
{
    Active = 1;
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        s->Start();
}

void SndStateManager::Update(float dt)
{
    // Active is set by Start and cleared by DestroyAll, so neither the hooks nor the states run
    // outside that span.
    if (Active == 0) return;
    if (!SndIsAudioPaused())
    {
        Elapsed += dt;
        LastDt = dt;
    }
    else
        LastDt = 0.0f;
    // The hooks enclose the state loop: work placed before it affects this frame's state updates,
    // and work placed after it sees their results.
    SndCarManagerBeforeUpdate(this);
    SndWorldManagerBeforeUpdate(this);
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        s->Update(dt);
    SndCarManagerAfterUpdate(this);
}

void SndStateManager::PostUpdate()
{
    if (Active == 0) return;
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        s->PostUpdate();
}

// A car outlives the sounds of its race when they are released first: its
// handle (its state, or its entry in the traffic table) is taken back from
// it, so that the car, when it goes, reaches nothing already deleted.
static void TakeBackCarHandles(SndStateManager *m)
{
    if (m->Kind == SND_KIND_PLAYER_CAR || m->Kind == SND_KIND_AI_CAR)
        for (CSTATE_Base *s = m->States; s != nullptr; s = s->NextState)
        {
            Car *car = (Car *)s->Emitter;
            // The handle is cleared only if it still names this state, so one that has since been
            // pointed elsewhere is left alone.
            if (car != nullptr && car->SoundObject == (void *)s) car->SoundObject = nullptr;
        }
    // A traffic car's handle is the address of its table entry, not of a state. The loop variable
    // must therefore be a reference, or the comparison would use the address of a local copy.
    if (m->Kind == SND_KIND_TRAFFIC)
        for (Car *&entry : m->TrafficCars)
            if (entry != nullptr && entry->SoundObject == (void *)&entry) entry->SoundObject = nullptr;
}

void SndStateManager::DestroyAll()
{
    Active = 0;
    // Must run before the deletions, because it reads the emitter from each state and the cars
    // from the table.
    TakeBackCarHandles(this);
    while (States != nullptr)
    {
        CSTATE_Base *s = States;
        States = s->NextState;
        AudioDelete(s);
    }
    StateCount = 0;
    TrafficCarCount = 0;
    for (Car *&entry : TrafficCars)
        entry = nullptr;
}

void SndStateManager::RemoveState(void *emitter)
{
    if (Kind == SND_KIND_TRAFFIC)
    {
        // Entries stay in place (a car's handle is its entry); a cleared one is reused.
        for (Car *&entry : TrafficCars)
            if (entry != nullptr && entry == emitter)
            {
                entry = nullptr;
                TrafficCarCount--;
            }
        // A state still on the car lets it go before the car is gone.
        for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
        {
            ZJXTrafficCar *t = static_cast<ZJXTrafficCar *>(s);
            // AttachedCar is compared only while the state is attached. The state itself stays in
            // the list for another car.
            if (t->Attached != 0 && t->AttachedCar == emitter) t->DetachEmitter();
        }
        return;
    }
    if (Kind != SND_KIND_PLAYER_CAR && Kind != SND_KIND_AI_CAR) return;
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
    {
        if (s->Emitter != emitter) continue;
        // A state without a predecessor is the head, so the manager's own pointer moves instead.
        // Both directions are relinked before the delete.
        if (s->PrevState != nullptr) s->PrevState->NextState = s->NextState;
        else States = s->NextState;
        if (s->NextState != nullptr) s->NextState->PrevState = s->PrevState;
        // The loop must end after this, since stepping on would read NextState from the deleted
        // state.
        AudioDelete(s);
        StateCount--;
        return;
    }
}

CSTATE_World *SndStateManager::FindFreeState()
{
    // The cast below holds only for kinds 4 to 8, whose states derive from CSTATE_World. Main and
    // car managers have to leave here.
    if (Kind < SND_KIND_FOUNTAIN) return nullptr;
    for (CSTATE_Base *s = States; s != nullptr; s = s->NextState)
    {
        CSTATE_World *w = static_cast<CSTATE_World *>(s);
        if (w->Attached == 0) return w;
    }
    return nullptr;
}
