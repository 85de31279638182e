/*
 * Brings the models, textures and animations of queued cars into memory through streamed reads,
 * one batch at a time. QueueCar records what a car needs; Service repeats Step, which requests the
 * next thing wanted and sets Busy; the end of the reads calls OnBatchDone, which marks what was
 * requested as done and runs Service again until Step finds nothing. Packs and skin layers are
 * counted and shared between cars. A car without references can stay in the list as a cache until
 * it is evicted or unloaded. Init must run before cars are queued.
 */
#include "cars/loader/CarLoader.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/bFile.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/CarLinks.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/loader/SkinCompositor.h"
#include "render/packs/StreamingPack.h"

#include <cstdio>
#include <cstring>
#include <new>

CarLoader TheCarLoader;

static const char *const SHARED_CAR_TEXTURES = "CARS\\TEXTURES.BIN";
static const int CARS_ALLOCATION_FLAGS = 0x2000 | CARS_MEMORY_POOL;

static void CarLoaderBatchDone(void *argument)
{
    ((CarLoader *)argument)->OnBatchDone();
}

// Makes a pool that does not grow past its count. Other code relies on that: AddCar evicts when
// the ride pool is full, and the static model array in Step has room for CAR_LOADER_MAX_CARS cars.
static SlotPool *NewFixedPool(int slotSize, int count, const char *name)
{
    SlotPool *pool = bNewSlotPool(slotSize, count, name, 0);
    if (pool != nullptr)
        pool->ClearFlag(SLOTPOOL_FLAG_AUTO_EXPAND);
    return pool;
}

void CarLoader::Init()
{
    if (RidePool != nullptr)
        return;
    TexturePackPool = NewFixedPool(sizeof(CarLoadedTexturePack), CAR_LOADER_MAX_PACKS, "CarLoadedTexturePackSlotPool");
    SolidPackPool = NewFixedPool(sizeof(CarLoadedSolidPack), CAR_LOADER_MAX_PACKS, "CarLoadedSolidPackSlotPool");
    SkinLayerPool = NewFixedPool(sizeof(CarLoadedSkinLayer), CAR_LOADER_MAX_SKIN_LAYERS, "CarLoadedSkinLayerSlotPool");
    RidePool = NewFixedPool(sizeof(CarLoadedRideInfo), CAR_LOADER_MAX_CARS, "CarLoadedRideInfoSlotPool");
    PartsAnimation = (CarPartsAnimationFile *)bMalloc(sizeof(CarPartsAnimationFile), 0);
    memset(PartsAnimation, 0, sizeof(*PartsAnimation));
}

static bool IsLoaderIdle(void *loader)
{
    return ((CarLoader *)loader)->IsBusy() == 0;
}

// Every wait of the loader: services the bundles and reads until the batch in
// progress is done; false when its reads stalled (the batch stays in progress).
bool CarLoader::WaitWhileBusy(const char *what)
{
    return bWaitForReads(IsLoaderIdle, this, READ_WAIT_BUNDLES, what);
}

// Unloads every car and releases the pools and the memory blocks (tests and program exit).
// With a batch whose reads stalled, everything stays: the reads still own the memory.
void CarLoader::Shutdown()
{
    if (RidePool == nullptr)
        return;
    if (!WaitWhileBusy("CarLoader::Shutdown"))
        return;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList();)
    {
        CarLoadedRideInfo *next = car->GetNext();
        // UnloadCar refuses a referenced car, so the count is forced to 0. The next car was read
        // beforehand because this one's slot is freed.
        car->RefCount = 0;
        UnloadCar(car, false);
        car = next;
    }
    // Whatever lives in the slot pools or the car memory goes before they do: first the cars with
    // their packs and layers, then the shared textures and the animation.
    DropSharedTextures();
    ReleasePartsAnimation();
    bFree(PartsAnimation);
    PartsAnimation = nullptr;
    bDeleteSlotPool(TexturePackPool);
    bDeleteSlotPool(SolidPackPool);
    bDeleteSlotPool(SkinLayerPool);
    bDeleteSlotPool(RidePool);
    TexturePackPool = SolidPackPool = SkinLayerPool = RidePool = nullptr;
    if (MainMemory != nullptr)
    {
        bDestroyMemoryPool(CARS_MEMORY_POOL);
        if (ExtraMemory != nullptr)
            bFree(ExtraMemory);
        bFree(MainMemory);
    }
    MainMemory = ExtraMemory = nullptr;
    MainMemorySize = ExtraMemorySize = 0;
    NumHeld = NumReferenced = NumUnloaded = 0;
    Callback = nullptr;
    Mode = 0;
    FrontEndMode = 1;
    ModeValue = 0;
}

bool CarLoader::InitMemory(int size)
{
    if (MainMemory != nullptr || size <= 0)
        return false;
    MainMemory = bMalloc(size, 0x2000);
    if (MainMemory == nullptr)
        return false;
    MainMemorySize = size;
    bInitMemoryPool(CARS_MEMORY_POOL, MainMemory, size, "Cars");
    return true;
}

// The total is the wanted sum of both blocks, not the increase: with a main block of 1000 bytes, a
// total of 1500 allocates 500 more. Only one extra block can exist, so a second growth is refused
// until ShrinkMemory has given the first back.
bool CarLoader::GrowMemory(int total)
{
    if (MainMemory == nullptr || total == MainMemorySize || ExtraMemory != nullptr || total < MainMemorySize)
        return false;
    ExtraMemorySize = total - MainMemorySize;
    ExtraMemory = bMalloc(ExtraMemorySize, 0x2000);
    if (ExtraMemory == nullptr)
    {
        ExtraMemorySize = 0;
        return false;
    }
    bAddMemoryToPool(CARS_MEMORY_POOL, ExtraMemory, ExtraMemorySize);
    return true;
}

// Gives the extra block back. It is freed only when the pool could take it back whole; while
// anything still lives in it the block stays in the pool and the result is false.
bool CarLoader::ShrinkMemory()
{
    if (ExtraMemory == nullptr)
        return true;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList();)
    {
        CarLoadedRideInfo *next = car->GetNext();
        UnloadCar(car, true);
        car = next;
    }
    MemoryPool *pool = bGetMemoryPool(CARS_MEMORY_POOL);
    // The pool's total size tells whether the removal worked: if it has not changed, the block is
    // still part of the pool and must not be freed.
    int before = pool != nullptr ? pool->TotalSize : 0;
    bRemoveMemoryFromPool(CARS_MEMORY_POOL, ExtraMemory, ExtraMemorySize);
    if (pool == nullptr || pool->TotalSize == before)
        return false;
    bFree(ExtraMemory);
    ExtraMemory = nullptr;
    ExtraMemorySize = 0;
    return true;
}

// Set the mode before queueing, since AddCar builds a car's texture names with the mode of that
// moment. Later passes read it too: in mode 0 Step trims the unreferenced cars, in mode 1 it
// unloads them all, and in every mode but 0 StepCar releases the vinyl sources.
void CarLoader::SetMode(int mode, int value)
{
    Mode = mode;
    FrontEndMode = mode == 0 ? 1 : 0;
    ModeValue = value;
}

CarLoadedRideInfo *CarLoader::FindCar(int handle) const
{
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != (const CarLoadedRideInfo *)&Cars.HeadNode;
         car = car->GetNext())
    {
        if (car->Handle == handle)
            return car;
    }
    return nullptr;
}

// Returns the pack with one more reference, sharing the entry of an equal file name, so each
// successful call needs one ReleaseSolidPack. A new entry is only bookkeeping; StepCar starts the
// read. Null when the pool is full.
CarLoadedSolidPack *CarLoader::GetSolidPack(const char *name)
{
    for (CarLoadedSolidPack *p = SolidPacks.GetHead(); p != SolidPacks.EndOfList(); p = p->GetNext())
    {
        if (strcmp(p->FileName, name) == 0)
        {
            p->RefCount++;
            return p;
        }
    }
    CarLoadedSolidPack *p = (CarLoadedSolidPack *)SlotPool::Malloc(SolidPackPool);
    if (p == nullptr)
        return nullptr;
    memset((void *)p, 0, sizeof(*p));
    snprintf(p->FileName, sizeof(p->FileName), "%s", name);
    p->RefCount = 1;
    SolidPacks.AddTail(p);
    return p;
}

// The last reference unloads the pack in the form it was loaded: Streaming for one opened by
// eLoadStreamingSolidPack, Resource for one read whole. Null is accepted, for cars without a pack.
void CarLoader::ReleaseSolidPack(CarLoadedSolidPack *pack)
{
    if (pack == nullptr || --pack->RefCount > 0)
        return;
    if (pack->Streaming)
        eUnloadStreamingSolidPack(pack->FileName);
    if (pack->Resource != nullptr)
        UnloadResourceFile(pack->Resource);
    SolidPacks.Remove(pack);
    SlotPool::Free(SolidPackPool, pack);
}

CarLoadedTexturePack *CarLoader::GetTexturePack(const char *name)
{
    for (CarLoadedTexturePack *p = TexturePacks.GetHead(); p != TexturePacks.EndOfList(); p = p->GetNext())
    {
        if (strcmp(p->FileName, name) == 0)
        {
            p->RefCount++;
            return p;
        }
    }
    CarLoadedTexturePack *p = (CarLoadedTexturePack *)SlotPool::Malloc(TexturePackPool);
    if (p == nullptr)
        return nullptr;
    memset((void *)p, 0, sizeof(*p));
    snprintf(p->FileName, sizeof(p->FileName), "%s", name);
    p->RefCount = 1;
    p->Size = bFileSizeByName(name);
    // A file of size 0 or less counts as loaded from the start, so OpenTexturePack does not ask
    // for it and the car can still complete. Open stays 0, and the release then skips the unload.
    p->State = p->Size <= 0 ? CAR_LOAD_DONE : CAR_LOAD_NOT_REQUESTED;
    TexturePacks.AddTail(p);
    return p;
}

void CarLoader::ReleaseTexturePack(CarLoadedTexturePack *pack)
{
    if (pack == nullptr || --pack->RefCount > 0)
        return;
    if (pack->Open)
        eUnloadStreamingTexturePack(pack->FileName);
    TexturePacks.Remove(pack);
    SlotPool::Free(TexturePackPool, pack);
}

// Finds or adds the layer of a texture hash and takes a reference. Hash 0 means no texture and
// gives null, as does a full pool; the callers leave nulls out of their layer arrays.
CarLoadedSkinLayer *CarLoader::GetSkinLayer(uint32_t hash)
{
    if (hash == 0)
        return nullptr;
    for (CarLoadedSkinLayer *l = SkinLayers.GetHead(); l != SkinLayers.EndOfList(); l = l->GetNext())
    {
        if (l->Hash == hash)
        {
            l->RefCount++;
            return l;
        }
    }
    CarLoadedSkinLayer *l = (CarLoadedSkinLayer *)SlotPool::Malloc(SkinLayerPool);
    if (l == nullptr)
        return nullptr;
    l->Hash = hash;
    l->RefCount = 1;
    l->State = CAR_LOAD_NOT_REQUESTED;
    SkinLayers.AddTail(l);
    return l;
}

void CarLoader::ReleaseSkinLayer(CarLoadedSkinLayer *layer)
{
    if (layer == nullptr || --layer->RefCount > 0)
        return;
    if (layer->State != CAR_LOAD_NOT_REQUESTED)
        eUnloadStreamingTextures(&layer->Hash, 1);
    SkinLayers.Remove(layer);
    SlotPool::Free(SkinLayerPool, layer);
}

void CarLoader::ReleaseLayers(CarLoadedSkinLayer **layers, int32_t *count)
{
    for (int i = 0; i < *count; i++)
        ReleaseSkinLayer(layers[i]);
    *count = 0;
}

// Marks the layers not yet requested as requested and adds them to the batch.
int CarLoader::RequestLayers(CarLoadedSkinLayer *const *layers, int count)
{
    int added = 0;
    for (int i = 0; i < count; i++)
    {
        CarLoadedSkinLayer *l = layers[i];
        // A layer shared with another car may already be requested or loaded and is then not
        // counted, so a result of 0 does not mean the list was empty.
        if (l == nullptr || l->State != CAR_LOAD_NOT_REQUESTED || NumBatchLayers >= CAR_LOADER_MAX_SKIN_LAYERS)
            continue;
        l->State = CAR_LOAD_REQUESTED;
        BatchLayers[NumBatchLayers++] = l->Hash;
        added++;
    }
    return added;
}

// Makes room by unloading unreferenced cars only: taking the textures of a referenced car here
// would let two cars take turns evicting each other for ever. What does not fit comes from pool 0.
void CarLoader::StartTextureBatch()
{
    while (eGetStreamingTextureShortfall(BatchLayers, NumBatchLayers, CARS_MEMORY_POOL) > 0 && EvictOne(false))
    {
    }
    // Busy goes up before the request: a completion that runs inside the call clears it, and
    // setting it afterwards would leave the loader busy with no batch to end it.
    Busy = 1;
    if (!eLoadStreamingTextures(BatchLayers, NumBatchLayers, CarLoaderBatchDone, this, CARS_MEMORY_POOL))
        OnBatchDone(); // no request slot: the textures count as missing
}

// Requests the models as one batch after evicting unreferenced cars until the shortfall is gone or
// none is left. When the request is refused OnBatchDone runs directly, so the models count as
// loaded and no car waits for them.
void CarLoader::StartSolidBatch(const uint32_t *models, int count)
{
    while (eGetStreamingSolidShortfall(models, count, CARS_MEMORY_POOL) > 0 && EvictOne(false))
    {
    }
    Busy = 1;
    if (!eLoadStreamingSolids(models, count, CarLoaderBatchDone, this, CARS_MEMORY_POOL))
        OnBatchDone();
}

// Everything requested by the batch in flight (state 1) is now loaded.
void CarLoader::OnBatchDone()
{
    // Only one batch is in flight at a time, so each requested state found here belongs to it. A
    // car's own LoadState is left alone; StepCar sets it after the car's last step.
    for (CarLoadedSkinLayer *l = SkinLayers.GetHead(); l != SkinLayers.EndOfList(); l = l->GetNext())
    {
        if (l->State == CAR_LOAD_REQUESTED)
            l->State = CAR_LOAD_DONE;
    }
    for (CarLoadedSolidPack *p = SolidPacks.GetHead(); p != SolidPacks.EndOfList(); p = p->GetNext())
    {
        if (p->LoadState == CAR_LOAD_REQUESTED)
            p->LoadState = CAR_LOAD_DONE;
    }
    for (CarLoadedTexturePack *p = TexturePacks.GetHead(); p != TexturePacks.EndOfList(); p = p->GetNext())
    {
        if (p->State == CAR_LOAD_REQUESTED)
            p->State = CAR_LOAD_DONE;
    }
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->Solids.State == CAR_LOAD_REQUESTED)
            car->Solids.State = CAR_LOAD_DONE;
        if (car->Wheel.SolidsState == CAR_LOAD_REQUESTED)
            car->Wheel.SolidsState = CAR_LOAD_DONE;
        if (car->Wheel.TexturesState == CAR_LOAD_REQUESTED)
            car->Wheel.TexturesState = CAR_LOAD_DONE;
        if (car->Textures.PerCarState == CAR_LOAD_REQUESTED)
            car->Textures.PerCarState = CAR_LOAD_DONE;
        if (car->Textures.VinylState == CAR_LOAD_REQUESTED)
            car->Textures.VinylState = CAR_LOAD_DONE;
    }
    if (PartsAnimation != nullptr && PartsAnimation->State == CAR_LOAD_REQUESTED)
        PartsAnimation->State = CAR_LOAD_DONE;
    if (SharedTexturesRequested)
        DropSharedTextures();
    NumBatchLayers = 0;
    Busy = 0;
    // When the completion runs inside Service, the loop there makes the next pass; otherwise this
    // call carries the loading on. Without the test Step would be entered again from within
    // itself.
    if (!InService)
        Service();
}

void CarLoader::DropSharedTextures()
{
    for (int i = 0; i < NumSharedTextures; i++)
        ReleaseSkinLayer(SharedTextures[i]);
    NumSharedTextures = 0;
    SharedTexturesRequested = 0;
}

// Works out the models, textures and packs a car needs without starting a read. The car joins the
// tail of the list with no references; QueueCar adds the first. Null for an unknown car type,
// before Init, or when no slot can be freed.
CarLoadedRideInfo *CarLoader::AddCar(const RideInfo *ride, int lock)
{
    const CarTypeInfo *carType = GetCarTypeInfoByIndex(ride->GetCarType());
    if (carType == nullptr || RidePool == nullptr)
        return nullptr;
    // Only an unreferenced car gives its slot back; when none is left the new car is refused.
    while (RidePool->IsFull())
    {
        if (!WaitWhileBusy("CarLoader::AddCar") || !EvictOne(false))
            return nullptr;
    }
    void *slot = SlotPool::Malloc(RidePool);
    if (slot == nullptr)
        return nullptr;
    // Constructed in the pool slot, so UnloadCar has to call the destructor by hand. The loader
    // then works on its own copy of the ride.
    CarLoadedRideInfo *car = new (slot) CarLoadedRideInfo();
    car->RefCount = 0;
    car->LoadState = CAR_LOAD_NOT_REQUESTED;
    car->Priority = 0;
    car->FirstLoadDone = 0;
    car->Lock = lock;
    car->Ride = *ride;
    car->CarType = carType;
    car->PartsAnimation = nullptr;
    car->Handle = NextHandle++;
    char carName[33];
    carType->GetName(carName, sizeof(carName));
    snprintf(car->Name, sizeof(car->Name), "%s(%d)", carName, car->Handle);

    // Part models of slots 0..62, then the empty audio component models.
    CarSolidsRecord &solids = car->Solids;
    memset(&solids, 0, sizeof(solids));
    solids.CarType = ride->GetCarType();
    // Each part offers 2 x 4 = 8 model names, so the 63 slots give up to 504 hashes and the audio
    // models 6 more. The count rises only when AddUniqueHash returns 1.
    for (int s = 0; s <= 62; s++)
    {
        const CarPart *part = car->Ride.GetPart(s);
        const CarPartModelNames *names = part != nullptr ? part->GetModelNames() : nullptr;
        if (names == nullptr)
            continue;
        uint32_t seed = part->GetModelNameSeed();
        for (int v = 0; v < 2; v++)
        {
            for (int lod = 0; lod < 4; lod++)
                solids.NumModels += AddUniqueHash(solids.Models, solids.NumModels, CAR_LOADER_MAX_MODELS,
                                                  names->GetModelNameHash(seed, v, lod)) == 1;
        }
    }
    static const char *const audioModels[6] = {"AUDIO_COMP_EMPTY_SMALL_A",       "AUDIO_COMP_EMPTY_MEDIUM_A",
                                               "AUDIO_COMP_EMPTY_LARGE_A",       "AUDIO_COMP_EMPTY_SMALL_PAINT_A",
                                               "AUDIO_COMP_EMPTY_MEDIUM_PAINT_A", "AUDIO_COMP_EMPTY_LARGE_PAINT_A"};
    for (const char *name : audioModels)
        solids.NumModels +=
            AddUniqueHash(solids.Models, solids.NumModels, CAR_LOADER_MAX_MODELS, bStringHash(name)) == 1;

    CarWheelRecord &wheel = car->Wheel;
    memset(&wheel, 0, sizeof(wheel));
    wheel.Wheel = car->Ride.GetPart(CARSLOT_FRONT_WHEEL);
    // Both states start as done, so a car whose front wheel slot holds no part of the WHEELS car
    // type asks for nothing and does not hold up IsComplete.
    wheel.SolidsState = CAR_LOAD_DONE;
    wheel.TexturesState = CAR_LOAD_DONE;
    if (wheel.Wheel != nullptr && wheel.Wheel->GetCarTypeKey() == bStringHash("WHEELS"))
    {
        wheel.WheelKey = wheel.Wheel->GetKey();
        wheel.TextureHash = GetPartTextureHash(wheel.Wheel);
        wheel.TextureName = GetWheelTextureHash(&car->Ride);
        const CarPartModelNames *names = wheel.Wheel->GetModelNames();
        uint32_t seed = wheel.Wheel->GetModelNameSeed();
        for (int v = 0; names != nullptr && v < 2; v++)
        {
            for (int lod = 0; lod < 4; lod++)
                wheel.NumModels +=
                    AddUniqueHash(wheel.Models, wheel.NumModels, 8, names->GetModelNameHash(seed, v, lod)) == 1;
        }
        uint32_t textures[4] = {wheel.TextureName, GetWheelMaskHash(&car->Ride), GetSpinnerTextureHash(&car->Ride),
                                GetSpinnerMaskHash(&car->Ride)};
        for (uint32_t t : textures)
        {
            CarLoadedSkinLayer *layer = GetSkinLayer(t);
            if (layer != nullptr)
                wheel.Layers[wheel.NumLayers++] = layer;
        }
        // An empty list must be done: Step would otherwise mark the wheel models requested without
        // starting a batch for them.
        wheel.SolidsState = wheel.NumModels > 0 ? CAR_LOAD_NOT_REQUESTED : CAR_LOAD_DONE;
        wheel.TexturesState = wheel.NumLayers > 0 ? CAR_LOAD_NOT_REQUESTED : CAR_LOAD_DONE;
    }

    CarTextureRecord &tex = car->Textures;
    tex.PerCarState = CAR_LOAD_NOT_REQUESTED;
    tex.VinylState = CAR_LOAD_NOT_REQUESTED;
    tex.Composited = 0;
    tex.NumPerCarLayers = 0;
    tex.NumVinylLayers = 0;
    // The value given with the loader's mode goes to every car queued after it.
    BuildTextureNameSet(&tex.Names, &car->Ride, FrontEndMode != 0, ModeValue);
    // Reads the names just built and appends to the per-car list, so the name set and the zeroed
    // count have to come first.
    TakePerCarTextures(car);
    char fileName[96];
    snprintf(fileName, sizeof(fileName), "CARS\\%s\\VINYLS.BIN", carName);
    tex.VinylPack = nullptr;
    if (carType->Kind != CAR_TYPE_KIND_WHOLE_SOLID_PACK && bFileExists(fileName))
        tex.VinylPack = GetTexturePack(fileName);
    for (int i = 0; i < tex.Names.GetNumSourceTextures(); i++)
    {
        CarLoadedSkinLayer *layer = GetSkinLayer(tex.Names.GetSourceTextures()[i]);
        if (layer != nullptr)
            tex.VinylLayers[tex.NumVinylLayers++] = layer;
    }

    char solidName[sizeof(carType->FileName) + 1];
    carType->GetFileName(solidName, sizeof(solidName));
    solids.Pack = solidName[0] != 0 ? GetSolidPack(solidName) : nullptr;

    Cars.AddTail(car);
    NumHeld++;
    return car;
}

// References the car's own texture pack and the per-car textures of its name set (when a car
// is added, and again after EvictOne gave them up).
void CarLoader::TakePerCarTextures(CarLoadedRideInfo *car)
{
    CarTextureRecord &tex = car->Textures;
    char carName[33];
    char fileName[96];
    car->CarType->GetName(carName, sizeof(carName));
    snprintf(fileName, sizeof(fileName), "CARS\\%s\\TEXTURES.BIN", carName);
    tex.PerCarPack = GetTexturePack(fileName);
    // Textures that get no layer are left out, so the list has no gaps and its count may be below
    // the number of names.
    for (int i = 0; i < tex.Names.GetNumPerCarTextures(); i++)
    {
        CarLoadedSkinLayer *layer = GetSkinLayer(tex.Names.GetPerCarTextures()[i]);
        if (layer != nullptr)
            tex.PerCarLayers[tex.NumPerCarLayers++] = layer;
    }
}

// Adds a new car even when the same ride is already held and returns its handle, or 0 when
// refused. A car at the head is loaded before the others, and its priority makes a forced eviction
// spare its textures at first. The reference taken here ends with ReleaseCar or UnloadCars.
int CarLoader::QueueCar(const RideInfo *ride, bool atHead, int lock)
{
    CarLoadedRideInfo *car = AddCar(ride, lock);
    if (car == nullptr)
        return 0;
    if (atHead)
    {
        Cars.Remove(car);
        Cars.AddHead(car);
        car->Priority = 1;
    }
    if (car->RefCount++ == 0)
        NumReferenced++;
    return car->Handle;
}

// Returns Busy, so non-zero means reads are in flight. During a batch it returns at once without
// taking the callback; a caller that needs one has to call while the loader is idle. A null
// callback keeps one stored earlier.
int CarLoader::StartLoading(CarLoaderCallback callback, void *argument)
{
    if (Busy)
        return Busy;
    StartTime = (int)bGetTicker();
    if (callback != nullptr)
    {
        Callback = callback;
        CallbackArgument = argument;
    }
    return Service();
}

int CarLoader::Service()
{
    if (Busy || InService)
        return Busy;
    InService = 1;
    // Step returns 1 with Busy already clear when its batch ended inside the request; the loop
    // then makes the next pass itself. It stops while a batch is in flight or when nothing is
    // left.
    while (Step() != 0 && !Busy)
    {
    }
    InService = 0;
    return Busy;
}

// Passes an animation that is null or known not to exist, so cars without one can complete.
// EvictOne sets two of these states back, which makes Step load the car again.
bool CarLoader::IsComplete(const CarLoadedRideInfo *car) const
{
    const CarPartsAnimationFile *anim = car->PartsAnimation;
    return car->LoadState == CAR_LOAD_DONE && car->Solids.State == CAR_LOAD_DONE &&
           car->Wheel.TexturesState == CAR_LOAD_DONE && car->Textures.PerCarState == CAR_LOAD_DONE &&
           car->Textures.VinylState == CAR_LOAD_DONE && car->Textures.Composited &&
           (anim == nullptr || anim->Missing || anim->State == CAR_LOAD_DONE);
}

// One pass of the state machine: returns 1 after it requested a batch, 0 when nothing is left.
int CarLoader::Step()
{
    if (FrontEndMode)
    {
        // Keeps at most one unreferenced car: with 5 held and 3 referenced the difference is 2,
        // one car goes, and 4 - 3 = 1 ends the loop.
        while (NumHeld - NumReferenced >= 2)
        {
            if (!EvictOne(false))
                break;
        }
    }

    // Wheel models of every referenced car, each car's own requests counted.
    static uint32_t models[CAR_LOADER_MAX_CARS * 8];
    // The array has 8 places per possible car, the limit AddCar sets for a wheel's list, so it
    // cannot overflow. A model wanted by two cars is listed twice, to match the unload each car
    // makes in UnloadCar.
    int numModels = 0;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->RefCount == 0 || car->Wheel.SolidsState != CAR_LOAD_NOT_REQUESTED)
            continue;
        car->Wheel.SolidsState = CAR_LOAD_REQUESTED;
        for (int i = 0; i < car->Wheel.NumModels; i++)
            models[numModels++] = car->Wheel.Models[i];
    }
    if (numModels > 0)
    {
        StartSolidBatch(models, numModels);
        return 1;
    }

    // Each kind of work that starts a batch ends the pass; the next pass begins at the top and
    // skips what is done.
    NumBatchLayers = 0;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->RefCount == 0 || car->Wheel.TexturesState != CAR_LOAD_NOT_REQUESTED)
            continue;
        car->Wheel.TexturesState =
            RequestLayers(car->Wheel.Layers, car->Wheel.NumLayers) > 0 ? CAR_LOAD_REQUESTED : CAR_LOAD_DONE;
    }
    if (NumBatchLayers > 0)
    {
        StartTextureBatch();
        return 1;
    }

    // Per-car textures kept in the shared car texture pack are requested together.
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->RefCount == 0 || car->LoadState != CAR_LOAD_NOT_REQUESTED)
            continue;
        for (int i = 0; i < car->Textures.NumPerCarLayers && NumSharedTextures < CAR_LOADER_MAX_SHARED_TEXTURES; i++)
        {
            CarLoadedSkinLayer *layer = car->Textures.PerCarLayers[i];
            const char *pack = eFindTexturePackOfTexture(layer->Hash);
            if (pack == nullptr || strcmp(pack, SHARED_CAR_TEXTURES) != 0)
                continue;
            // The extra reference holds the layer while it stands in the shared list;
            // DropSharedTextures gives it back. A layer used by two cars may be listed twice, but
            // RequestLayers takes only the first entry.
            layer->RefCount++;
            SharedTextures[NumSharedTextures++] = layer;
        }
    }
    NumBatchLayers = 0;
    RequestLayers(SharedTextures, NumSharedTextures);
    if (NumBatchLayers > 0)
    {
        SharedTexturesRequested = 1;
        StartTextureBatch();
        return 1;
    }
    // No batch was started, so no completion will drop the references just taken.
    DropSharedTextures();

    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        // Cars are finished one after another in list order, so those queued at the head come
        // first. When StepCar returns 0 the car is done and the same pass goes on to the next.
        if (car->RefCount == 0 || IsComplete(car))
            continue;
        car->LoadState = CAR_LOAD_REQUESTED;
        if (StepCar(car))
            return 1;
    }

    if (Mode == 1)
    {
        for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList();)
        {
            CarLoadedRideInfo *next = car->GetNext();
            if (car->RefCount == 0)
                UnloadCar(car, false);
            car = next;
        }
    }
    if (Callback != nullptr)
    {
        // Cleared before it is handed over, so that later passes do not hand it over again.
        CarLoaderCallback callback = Callback;
        Callback = nullptr;
        SetAfterLoadCallback(callback, CallbackArgument);
    }
    return 0;
}

// Opens a texture pack when it is not open; returns true while its header is on its way.
static bool OpenTexturePack(CarLoader *loader, CarLoadedTexturePack *pack)
{
    if (pack == nullptr || pack->State != CAR_LOAD_NOT_REQUESTED)
        return false;
    // State and Open are set before the request so that a completion inside the call can still
    // turn State to done. A refused pack counts as loaded; otherwise each pass would ask for it
    // again.
    pack->State = CAR_LOAD_REQUESTED;
    pack->Open = 1;
    if (!eLoadStreamingTexturePack(pack->FileName, CarLoaderBatchDone, loader, CARS_MEMORY_POOL))
    {
        pack->Open = 0;
        pack->State = CAR_LOAD_DONE;
        return false;
    }
    return true;
}

// The steps of one car; returns 1 after it requested a batch.
int CarLoader::StepCar(CarLoadedRideInfo *car)
{
    const CarTypeInfo *carType = car->CarType;
    bool wholePack = carType->Kind == CAR_TYPE_KIND_WHOLE_SOLID_PACK;
    CarLoadedSolidPack *pack = car->Solids.Pack;
    if (pack != nullptr && pack->LoadState == CAR_LOAD_NOT_REQUESTED)
    {
        pack->LoadState = CAR_LOAD_REQUESTED;
        Busy = 1;
        if (wholePack)
        {
            int size = bFileSizeByName(pack->FileName);
            // The file goes into the car pool only when EnsureFree can make room, if need be at
            // the cost of other cars' textures; otherwise it is allocated without the pool's flag.
            int flags = size > 0 && EnsureFree(size, 0) ? CARS_ALLOCATION_FLAGS : 0x2000;
            pack->Resource = CreateResourceFile(pack->FileName, RESOURCE_CATEGORY_CAR, 0, 0, 0);
            if (pack->Resource != nullptr)
            {
                pack->Resource->SetAllocationInfo(flags, pack->FileName);
                pack->Resource->BeginLoad(CarLoaderBatchDone, this);
            }
            else
            {
                pack->LoadState = CAR_LOAD_DONE;
                Busy = 0;
            }
        }
        else
        {
            EnsureFree(STREAMING_PACK_FIRST_READ, 0);
            pack->Streaming = 1;
            if (!eLoadStreamingSolidPack(pack->FileName, CarLoaderBatchDone, this, CARS_MEMORY_POOL))
            {
                // No such pack: it counts as loaded.
                pack->Streaming = 0;
                pack->LoadState = CAR_LOAD_DONE;
                Busy = 0;
            }
        }
        // Busy is down again when the load was refused or ended inside the call; the car then goes
        // on with its next step.
        if (Busy)
            return 1;
    }

    if (car->Solids.State == CAR_LOAD_NOT_REQUESTED)
    {
        if (wholePack || car->Solids.NumModels == 0)
        {
            car->Solids.State = CAR_LOAD_DONE;
        }
        else
        {
            car->Solids.State = CAR_LOAD_REQUESTED;
            StartSolidBatch(car->Solids.Models, car->Solids.NumModels);
            return 1;
        }
    }

    CarTextureRecord &tex = car->Textures;
    // The pack is opened before its layers are requested. Meanwhile PerCarState stays not
    // requested, so the next pass comes back here, finds the pack done and asks for the layers.
    if (tex.PerCarState == CAR_LOAD_NOT_REQUESTED)
    {
        // The textures were given up to make room: take them again.
        if (tex.PerCarPack == nullptr && tex.NumPerCarLayers == 0)
            TakePerCarTextures(car);
        if (OpenTexturePack(this, tex.PerCarPack))
        {
            // OpenTexturePack leaves Busy to its caller. If the completion already ran, State is
            // done and Busy is taken back.
            Busy = 1;
            if (tex.PerCarPack->State == CAR_LOAD_REQUESTED)
                return 1;
            Busy = 0;
        }
        NumBatchLayers = 0;
        tex.PerCarState = RequestLayers(tex.PerCarLayers, tex.NumPerCarLayers) > 0 ? CAR_LOAD_REQUESTED : CAR_LOAD_DONE;
        if (NumBatchLayers > 0)
        {
            StartTextureBatch();
            return 1;
        }
    }

    if (tex.VinylState == CAR_LOAD_NOT_REQUESTED)
    {
        if (OpenTexturePack(this, tex.VinylPack))
        {
            Busy = 1;
            if (tex.VinylPack->State == CAR_LOAD_REQUESTED)
                return 1;
            Busy = 0;
        }
        NumBatchLayers = 0;
        tex.VinylState = RequestLayers(tex.VinylLayers, tex.NumVinylLayers) > 0 ? CAR_LOAD_REQUESTED : CAR_LOAD_DONE;
        if (NumBatchLayers > 0)
        {
            StartTextureBatch();
            return 1;
        }
    }

    // Compositing comes after both texture steps, which have finished by now. Composited stays set
    // when EvictOne gives up the per-car textures, so loading them again does not repeat it.
    if (!tex.Composited)
    {
        CompositeSkin(&car->Ride);
        tex.Composited = 1;
    }
    // Once the skin is composited, modes other than 0 release the vinyl sources. VinylState stays
    // done, which keeps later passes from loading them again.
    if (Mode != 0 && tex.VinylState == CAR_LOAD_DONE && (tex.NumVinylLayers > 0 || tex.VinylPack != nullptr))
    {
        ReleaseLayers(tex.VinylLayers, &tex.NumVinylLayers);
        ReleaseTexturePack(tex.VinylPack);
        tex.VinylPack = nullptr;
    }

    // The parts animation is wanted only in the two front-end flow states; in any other the car
    // completes without it. While the front end loads, a type also does without when
    // IsCarTypeUsedByPlayer says yes to false and no to true.
    int flow = gCarLinks.GetGameFlowState();
    bool completeNow = flow != CAR_GAMEFLOW_IN_FRONTEND && flow != CAR_GAMEFLOW_LOADING_FRONTEND;
    if (flow == CAR_GAMEFLOW_LOADING_FRONTEND && gCarLinks.IsCarTypeUsedByPlayer(carType->Index, false) &&
        !gCarLinks.IsCarTypeUsedByPlayer(carType->Index, true))
        completeNow = true;
    if (!completeNow && !wholePack)
    {
        // The loader has one animation record, so it holds one car type at a time. Cars of that
        // type share it; loading another type's file clears their pointers.
        if (PartsAnimation->CarTypeKey != carType->Key || PartsAnimation->State == CAR_LOAD_NOT_REQUESTED)
        {
            LoadPartsAnimation(carType);
            if (Busy)
                return 1;
        }
        car->PartsAnimation = PartsAnimation;
    }
    car->LoadState = CAR_LOAD_DONE;
    car->FirstLoadDone = 1;
    return 0;
}

// Clears the pointer in every car, since all of them point at the one record. A file still being
// read is waited for first; if the reads stall nothing is released, because they still need it.
void CarLoader::ReleasePartsAnimation()
{
    if (PartsAnimation == nullptr)
        return;
    if (PartsAnimation->State == CAR_LOAD_REQUESTED && !WaitForPartsAnimation())
        return;
    if (PartsAnimation->Resource != nullptr)
        UnloadResourceFile(PartsAnimation->Resource);
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
        car->PartsAnimation = nullptr;
    memset(PartsAnimation, 0, sizeof(*PartsAnimation));
}

void CarLoader::LoadPartsAnimation(const CarTypeInfo *carType)
{
    ReleasePartsAnimation();
    char carName[33];
    carType->GetName(carName, sizeof(carName));
    snprintf(PartsAnimation->FileName, sizeof(PartsAnimation->FileName), "CARS\\%s\\PARTS_ANIMATIONS.BIN", carName);
    PartsAnimation->CarTypeKey = carType->Key;
    // A type without a file is marked missing and done, so its cars can complete and the next one
    // of that type does not look again.
    if (!bFileExists(PartsAnimation->FileName))
    {
        PartsAnimation->Missing = 1;
        PartsAnimation->State = CAR_LOAD_DONE;
        return;
    }
    PartsAnimation->Resource = CreateResourceFile(PartsAnimation->FileName, RESOURCE_CATEGORY_CAR, 0, 0, 0);
    if (PartsAnimation->Resource == nullptr)
    {
        PartsAnimation->Missing = 1;
        PartsAnimation->State = CAR_LOAD_DONE;
        return;
    }
    PartsAnimation->State = CAR_LOAD_REQUESTED;
    Busy = 1;
    PartsAnimation->Resource->BeginLoad(CarLoaderBatchDone, this);
}

bool CarLoader::IsCarLoaded(int handle) const
{
    CarLoadedRideInfo *car = FindCar(handle);
    return car != nullptr && car->RefCount > 0 && IsComplete(car);
}

struct CarWait
{
    CarLoader *Loader;
    int Handle;
};

// The wait also ends when the loader is idle, since nothing would then bring the car closer; an
// unknown handle would otherwise be waited for in vain.
static bool IsCarLoadedOrLoaderIdle(void *context)
{
    CarWait *wait = (CarWait *)context;
    return wait->Loader->IsCarLoaded(wait->Handle) || wait->Loader->IsBusy() == 0;
}

// True says only that the wait ended without a stall; IsCarLoaded tells whether the car is there.
bool CarLoader::WaitForCar(int handle)
{
    CarWait wait = {this, handle};
    return bWaitForReads(IsCarLoadedOrLoaderIdle, &wait, READ_WAIT_BUNDLES, "CarLoader::WaitForCar");
}

static bool IsPartsAnimationSettled(void *loader)
{
    const CarLoader *l = (const CarLoader *)loader;
    return l->GetPartsAnimationFile()->State != CAR_LOAD_REQUESTED || l->IsBusy() == 0;
}

bool CarLoader::WaitForPartsAnimation()
{
    return bWaitForReads(IsPartsAnimationSettled, this, READ_WAIT_BUNDLES, PartsAnimation->FileName);
}

// A priority car first goes to the tail as an ordinary one. At 0 references a car whose LoadState
// is not requested is unloaded at once; any other stays held, and a car queued later can share its
// packs and layers.
void CarLoader::ReleaseCar(int handle)
{
    CarLoadedRideInfo *car = FindCar(handle);
    if (car == nullptr || car->RefCount == 0)
        return;
    if (car->Priority)
    {
        Cars.Remove(car);
        Cars.AddTail(car);
        car->Priority = 0;
    }
    if (--car->RefCount == 0)
    {
        NumReferenced--;
        if (car->LoadState == CAR_LOAD_NOT_REQUESTED)
            UnloadCar(car, false);
    }
}

// Takes one reference from each car that has any, then unloads those left with none, except
// resident ones. The counts drop before the wait, so after a stall the cars are still held but
// with fewer references.
void CarLoader::UnloadCars()
{
    CarLoadedRideInfo *lastPriority = nullptr;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->RefCount > 0 && --car->RefCount == 0)
            NumReferenced--;
        if (car->Priority)
            lastPriority = car;
    }
    if (lastPriority != nullptr)
    {
        Cars.Remove(lastPriority);
        Cars.AddTail(lastPriority);
        lastPriority->Priority = 0;
    }
    if (!WaitWhileBusy("CarLoader::UnloadCars"))
        return;
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList();)
    {
        CarLoadedRideInfo *next = car->GetNext();
        UnloadCar(car, true);
        car = next;
    }
    ReleasePartsAnimation();
}

bool CarLoader::IsPartAnimationReady(uint32_t carTypeKey) const
{
    return PartsAnimation != nullptr && PartsAnimation->CarTypeKey == carTypeKey && !PartsAnimation->Missing &&
           PartsAnimation->State == CAR_LOAD_DONE;
}

static bool IsLoaderAndBundlesIdle(void *loader)
{
    return IsResourceLoadingIdle() && ((CarLoader *)loader)->IsBusy() == 0;
}

// The animation is given up first, so it has to be loaded again after this call.
bool CarLoader::WaitIdle()
{
    ReleasePartsAnimation();
    return bWaitForReads(IsLoaderAndBundlesIdle, this, READ_WAIT_BUNDLES, "CarLoader::WaitIdle");
}

void CarLoader::LoadPartAnimationsForWorldCar()
{
    const CarTypeInfo *carType = GetCarTypeInfoByIndex(gCarLinks.GetFirstWorldCarType());
    if (carType == nullptr || PartsAnimation == nullptr || Busy)
        return;
    if (PartsAnimation->CarTypeKey == carType->Key && PartsAnimation->State != CAR_LOAD_NOT_REQUESTED)
        return;
    InService = 1; // the completion only marks the file loaded
    LoadPartsAnimation(carType);
    WaitWhileBusy(PartsAnimation->FileName);
    InService = 0;
}

static bool IsInBlock(const void *data, int size, const void *block, int blockSize)
{
    const uint8_t *d = (const uint8_t *)data;
    const uint8_t *b = (const uint8_t *)block;
    // Offsets are compared instead of end addresses so that no sum can overflow. In a block of 100
    // bytes, 30 bytes at offset 70 fit (70 <= 70) and at offset 71 do not. A null block holds
    // nothing, which covers an absent extra block.
    return block != nullptr && d >= b && size <= blockSize && d - b <= blockSize - size;
}

// A car is resident when everything it holds lies inside the car memory blocks: the streaming
// packs of its textures and solids, and for a car whose solid pack is read whole, that data.
bool CarLoader::IsResident(const CarLoadedRideInfo *car) const
{
    if (MainMemory == nullptr)
        return false;
    const char *names[3] = {car->Textures.PerCarPack != nullptr ? car->Textures.PerCarPack->FileName : nullptr,
                            car->Textures.VinylPack != nullptr ? car->Textures.VinylPack->FileName : nullptr,
                            car->Solids.Pack != nullptr ? car->Solids.Pack->FileName : nullptr};
    for (const char *name : names)
    {
        if (name == nullptr)
            continue;
        bool inMain = eIsStreamingPackInMemoryRange(name, MainMemory, MainMemorySize);
        bool inExtra = ExtraMemory != nullptr && eIsStreamingPackInMemoryRange(name, ExtraMemory, ExtraMemorySize);
        if (!inMain && !inExtra)
            return false;
    }
    const ResourceFile *whole = car->Solids.Pack != nullptr ? car->Solids.Pack->Resource : nullptr;
    if (whole != nullptr && whole->Data != nullptr &&
        !IsInBlock(whole->Data, whole->Size, MainMemory, MainMemorySize) &&
        !IsInBlock(whole->Data, whole->Size, ExtraMemory, ExtraMemorySize))
        return false;
    return true;
}

// Gives back what the car holds and frees its slot, so the pointer is dead afterwards and loops
// must fetch the next car first. A referenced car is left alone, and so is a resident one when
// keepResident is true. Shared packs and layers only lose a reference.
void CarLoader::UnloadCar(CarLoadedRideInfo *car, bool keepResident)
{
    if (car->RefCount > 0)
        return;
    if (keepResident && IsResident(car))
        return;
    CarTextureRecord &tex = car->Textures;
    ReleaseLayers(tex.VinylLayers, &tex.NumVinylLayers);
    ReleaseTexturePack(tex.VinylPack);
    tex.VinylPack = nullptr;
    ReleaseLayers(tex.PerCarLayers, &tex.NumPerCarLayers);
    ReleaseTexturePack(tex.PerCarPack);
    tex.PerCarPack = nullptr;
    ReleaseLayers(car->Wheel.Layers, &car->Wheel.NumLayers);
    // Only models that were requested are unloaded; those of a whole pack go with the pack itself.
    if (car->Wheel.SolidsState != CAR_LOAD_NOT_REQUESTED && car->Wheel.NumModels > 0)
        eUnloadStreamingSolids(car->Wheel.Models, car->Wheel.NumModels);
    if (car->CarType->Kind != CAR_TYPE_KIND_WHOLE_SOLID_PACK && car->Solids.State != CAR_LOAD_NOT_REQUESTED)
        eUnloadStreamingSolids(car->Solids.Models, car->Solids.NumModels);
    ReleaseSolidPack(car->Solids.Pack);
    Cars.Remove(car);
    car->~CarLoadedRideInfo();
    SlotPool::Free(RidePool, car);
    NumHeld--;
    NumUnloaded++;
    gCarLinks.DropCarRenderCache();
}

// Gives up one thing and tells whether it could, so callers repeat it until there is room. The
// first unreferenced car goes entirely; only with force, and when there is none, does a complete
// car lose its per-car textures.
bool CarLoader::EvictOne(bool force)
{
    for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
    {
        if (car->RefCount == 0)
        {
            UnloadCar(car, false);
            return true;
        }
    }
    if (!force)
        return false;
    // Give up the per-car textures of a complete car, passing over priority cars first.
    for (int pass = 0; pass < 2; pass++)
    {
        // The first pass spares priority cars, the second takes them too. Cars with nothing left
        // to give are passed over, so repeated calls come to an end.
        for (CarLoadedRideInfo *car = Cars.GetHead(); car != Cars.EndOfList(); car = car->GetNext())
        {
            CarTextureRecord &tex = car->Textures;
            if ((pass == 0 && car->Priority) || car->LoadState != CAR_LOAD_DONE ||
                (tex.NumPerCarLayers == 0 && tex.PerCarPack == nullptr))
                continue;
            ReleaseLayers(tex.PerCarLayers, &tex.NumPerCarLayers);
            ReleaseTexturePack(tex.PerCarPack);
            tex.PerCarPack = nullptr;
            // With both states set back IsComplete fails, and if the car is referenced Step loads
            // the textures again.
            tex.PerCarState = CAR_LOAD_NOT_REQUESTED;
            car->LoadState = CAR_LOAD_NOT_REQUESTED;
            gCarLinks.RebuildRenderInfoOfCarType(car->Solids.CarType);
            return true;
        }
    }
    return false;
}

// Evicts until the car pool has enough free memory in total and one free piece of the given size,
// since scattered small pieces cannot hold it. Size 100 with freeNeeded 300 wants 300 bytes free
// and a piece of 100; freeNeeded 0 uses the size for both. False without a pool or when nothing
// more can be given up.
bool CarLoader::EnsureFree(int size, int freeNeeded)
{
    if (bGetMemoryPool(CARS_MEMORY_POOL) == nullptr)
        return false;
    int want = freeNeeded != 0 ? freeNeeded : size;
    while (bCountFreeMemory(CARS_MEMORY_POOL) < want || bLargestMalloc(CARS_MEMORY_POOL) < size)
    {
        if (!EvictOne(true))
            return false;
    }
    return true;
}
