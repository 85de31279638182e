#pragma once
// The car loader: brings the geometry and textures of queued cars into the "Cars" memory pool
// (pool 4) as a chain of asynchronous steps, composites their skins and keeps loaded cars cached
// until their memory is needed.
#include "base/bList.h"
#include "cars/loader/CarTextureNames.h"
#include "cars/ride/RideInfo.h"

#include <cstdint>

struct CarTypeInfo;
struct ResourceFile;
struct SlotPool;

enum
{
    CARS_MEMORY_POOL = 4,
    CAR_LOADER_MAX_CARS = 22,
    CAR_LOADER_MAX_PACKS = 44,
    CAR_LOADER_MAX_SKIN_LAYERS = 528,
    CAR_LOADER_MAX_SHARED_TEXTURES = 512,
    CAR_LOADER_MAX_MODELS = 192,
    CAR_LOAD_NOT_REQUESTED = 0,
    CAR_LOAD_REQUESTED = 1,
    CAR_LOAD_DONE = 2,
};

typedef void (*CarLoaderCallback)(void *argument);

struct CarLoadedSolidPack : public bTNode<CarLoadedSolidPack>
{
    char FileName[72];
    int32_t Streaming;      // opened as a streaming pack
    ResourceFile *Resource; // read whole (car kind 2)
    int32_t LoadState;
    int32_t RefCount;
};

struct CarLoadedTexturePack : public bTNode<CarLoadedTexturePack>
{
    char FileName[72];
    int32_t RefCount;
    int32_t State;
    int32_t Size;
    int32_t Open;
};

struct CarLoadedSkinLayer : public bTNode<CarLoadedSkinLayer>
{
    uint32_t Hash;
    uint16_t RefCount;
    uint8_t State;
};

struct CarSolidsRecord
{
    int32_t State;
    int32_t CarType;
    CarLoadedSolidPack *Pack;
    int32_t NumModels;
    uint32_t Models[CAR_LOADER_MAX_MODELS];
};

struct CarWheelRecord
{
    int32_t SolidsState;
    int32_t TexturesState;
    const CarPart *Wheel;
    uint32_t WheelKey;
    uint32_t TextureHash;
    int32_t NumModels;
    uint32_t Models[8];
    uint32_t TextureName;
    int32_t NumLayers;
    CarLoadedSkinLayer *Layers[4];
};

struct CarTextureRecord
{
    int32_t PerCarState;
    int32_t VinylState;
    int32_t Composited;
    CarLoadedTexturePack *PerCarPack;
    CarLoadedTexturePack *VinylPack;
    CarTextureNameSet Names;
    int32_t NumPerCarLayers;
    CarLoadedSkinLayer *PerCarLayers[CAR_TEXTURE_LIST_CAPACITY];
    int32_t NumVinylLayers;
    CarLoadedSkinLayer *VinylLayers[CAR_TEXTURE_LIST_CAPACITY];
};

struct CarPartsAnimationFile
{
    char FileName[72];
    int32_t State;
    ResourceFile *Resource;
    int32_t Missing;
    uint32_t CarTypeKey;
};

struct CarLoadedRideInfo : public bTNode<CarLoadedRideInfo>
{
    int32_t RefCount;
    int32_t LoadState;
    int32_t Priority;
    int32_t FirstLoadDone;
    int32_t Lock;
    RideInfo Ride;
    const CarTypeInfo *CarType;
    char Name[48];
    CarSolidsRecord Solids;
    CarWheelRecord Wheel;
    CarTextureRecord Textures;
    CarPartsAnimationFile *PartsAnimation;
    int32_t Handle;
};

class CarLoader
{
  public:
    void Init();
    void Shutdown();
    bool InitMemory(int size);
    bool GrowMemory(int total);
    bool ShrinkMemory();
    void SetMode(int mode, int value);

    // Queues a car and returns its handle; 0 when no held car could make way for it.
    int QueueCar(const RideInfo *ride, bool atHead, int lock);
    int StartLoading(CarLoaderCallback callback, void *argument);
    int Service();
    bool IsCarLoaded(int handle) const;
    // The waits service the bundles and reads (base/files/ReadWait.h); false when
    // the reads stalled and the wait gave up.
    bool WaitForCar(int handle);
    void ReleaseCar(int handle);
    void UnloadCars();
    bool IsPartAnimationReady(uint32_t carTypeKey) const;
    bool WaitIdle();
    void LoadPartAnimationsForWorldCar();
    // The part-animation bundle unloaded (a load still running is waited for first).
    void UnloadPartAnimationsForWorldCar() { ReleasePartsAnimation(); }

    // Evicts one car (or, forced, the per-car textures of a complete car); false when nothing
    // could be freed.
    bool EvictOne(bool force);
    // Evicts until pool 4 has size bytes in one block (and free bytes free); false when it cannot.
    bool EnsureFree(int size, int freeNeeded);

    int IsBusy() const { return Busy; }
    int GetNumHeld() const { return NumHeld; }
    int GetNumReferenced() const { return NumReferenced; }
    int GetNumUnloaded() const { return NumUnloaded; }
    CarLoadedRideInfo *FindCar(int handle) const;
    int CountSolidPacks() const { return SolidPacks.CountElements(); }
    int CountTexturePacks() const { return TexturePacks.CountElements(); }
    int CountSkinLayers() const { return SkinLayers.CountElements(); }
    void *GetMainMemory() const { return MainMemory; }
    int GetMainMemorySize() const { return MainMemorySize; }
    const CarPartsAnimationFile *GetPartsAnimationFile() const { return PartsAnimation; }

    // Completion of a batch (called by the streaming loaders and resource files).
    void OnBatchDone();

  private:
    bool WaitWhileBusy(const char *what);
    bool WaitForPartsAnimation();
    CarLoadedRideInfo *AddCar(const RideInfo *ride, int lock);
    void UnloadCar(CarLoadedRideInfo *car, bool keepResident);
    bool IsResident(const CarLoadedRideInfo *car) const;
    int Step();
    int StepCar(CarLoadedRideInfo *car);
    bool IsComplete(const CarLoadedRideInfo *car) const;
    CarLoadedSolidPack *GetSolidPack(const char *name);
    void ReleaseSolidPack(CarLoadedSolidPack *pack);
    CarLoadedTexturePack *GetTexturePack(const char *name);
    void ReleaseTexturePack(CarLoadedTexturePack *pack);
    CarLoadedSkinLayer *GetSkinLayer(uint32_t hash);
    void ReleaseSkinLayer(CarLoadedSkinLayer *layer);
    void ReleaseLayers(CarLoadedSkinLayer **layers, int32_t *count);
    void TakePerCarTextures(CarLoadedRideInfo *car);
    int RequestLayers(CarLoadedSkinLayer *const *layers, int count);
    void StartTextureBatch();
    void StartSolidBatch(const uint32_t *models, int count);
    void ReleasePartsAnimation();
    void LoadPartsAnimation(const CarTypeInfo *carType);
    void DropSharedTextures();

    CarLoaderCallback Callback = nullptr;
    void *CallbackArgument = nullptr;
    int Mode = 0;
    int FrontEndMode = 1;  // set exactly while the mode is 0 (the front end)
    int ModeValue = 0;
    int Busy = 0;
    int InService = 0;
    int StartTime = 0;
    int NumHeld = 0;
    int NumReferenced = 0;
    int NumUnloaded = 0;
    int NextHandle = 1;
    bTList<CarLoadedSolidPack> SolidPacks;
    bTList<CarLoadedTexturePack> TexturePacks;
    bTList<CarLoadedSkinLayer> SkinLayers;
    bTList<CarLoadedRideInfo> Cars;
    CarPartsAnimationFile *PartsAnimation = nullptr;
    void *MainMemory = nullptr;
    int MainMemorySize = 0;
    void *ExtraMemory = nullptr;
    int ExtraMemorySize = 0;
    int NumSharedTextures = 0;
    CarLoadedSkinLayer *SharedTextures[CAR_LOADER_MAX_SHARED_TEXTURES];
    int SharedTexturesRequested = 0;
    // The texture layers of the batch in flight (by hash).
    int NumBatchLayers = 0;
    uint32_t BatchLayers[CAR_LOADER_MAX_SKIN_LAYERS];
    SlotPool *TexturePackPool = nullptr;
    SlotPool *SolidPackPool = nullptr;
    SlotPool *SkinLayerPool = nullptr;
    SlotPool *RidePool = nullptr;
};

extern CarLoader TheCarLoader;
