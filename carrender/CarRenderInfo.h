#pragma once
// Per-car render data built once from a RideInfo: the part models of every visible slot at four
// levels of detail, the texture swaps that turn the generic car models into this car, the paint
// and trim materials, the render box, the effect emitter positions, light flares and neon tubes
// found as markers in the models, the wheel data and the shadow and neon textures. Cars of the
// world own one each; the garage and shops draw DrawableCars.
#include "base/bList.h"
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "carrender/CarEffectPoints.h"
#include "carrender/CarShadow.h"
#include "cars/loader/CarTextureNames.h"
#include "cars/ride/RideInfo.h"
#include "render/lighting/Lighting.h"
#include "render/packs/Solids.h"

#include <cstdint>
#include <cstring>

class Car;
struct CarTypeInfo;
struct TextureInfo;
struct eView;

enum
{
    CAR_RENDER_SLOTS = 63,
    CAR_MODEL_SETS = 2,
    CAR_MODEL_LEVELS = 4,
    CAR_EFFECT_TYPES = 30,
    CAR_BODY_REPLACEMENTS = 73,
    CAR_DECAL_GROUPS = 7,
    CAR_DECALS_PER_GROUP = 8,
    CAR_AUDIO_COMPONENTS = 12,
    CAR_MAX_FLARES = 16,
    CAR_PURGE_PALETTE_ENTRIES = 12,
    CAR_NO_PURGE_PALETTE = 255,
};

// Neon sets: the underbody (front, side, rear tubes), the engine bay, the cabin and the trunk.
enum CarNeonSet
{
    CAR_NEON_BODY = 0,
    CAR_NEON_ENGINE = 1,
    CAR_NEON_CABIN = 2,
    CAR_NEON_TRUNK = 3,
    CAR_NEON_SETS = 4,
};

// A point where a car effect's particles start, in car space. The lowest mantissa bits of x, y
// and z are flags (the y bit marks the right-hand jet of a mirrored pair).
struct EmitterPosition
{
    EmitterPosition *Next; // the last node points back at the list head
    float X, Y, Z;
    const ePositionMarker *Marker; // null for computed points
};

// The flag bit of a stored emitter coordinate, and the coordinate without it.
inline bool HasEmitterFlag(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return (bits & 1u) != 0;
}
inline float WithoutEmitterFlag(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    bits &= ~1u;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

struct EmitterPositionList
{
    EmitterPosition *First;
    EmitterPosition *Last;
    bool IsEmpty() const { return First == (const EmitterPosition *)this; }
};

// A flare on a light marker of the model: its position relative to the reference point and the
// marker's second vector.
struct CarLightFlare
{
    uint32_t NameHash;
    float Position[4];
    float Direction[3];
    uint8_t Brake; // 1 for brake lights
    uint8_t Kind;  // 4
};

struct CarNeonColour
{
    uint32_t Base;  // red | green << 8 | blue << 16 | alpha << 24
    uint32_t Delta; // second colour minus the first, bytewise and wrapping
    uint32_t Tube;  // the tube word of the last draw
};

struct CarNeonTubes
{
    int32_t Count; // markers: two per tube
    const ePositionMarker *Markers[18];
};

// The two dynamic lights of a car ("Car Lights"): its headlight and its rear light.
struct CarDynamicLights
{
    eDynamicLightNode Group;
    eDynamicLight Lights[2];
    bool Registered;
};

class CarRenderInfo
{
  public:
    CarRenderInfo(const RideInfo *ride, Car *car);
    ~CarRenderInfo();
    CarRenderInfo(const CarRenderInfo &) = delete;
    CarRenderInfo &operator=(const CarRenderInfo &) = delete;

    // Refreshes the skins after the ride's skin words changed (the models stay).
    void SetRideInfo(const RideInfo *ride);
    // The window textures from the part damage's zone states, then the carbon tables anew.
    void UpdateDamageReplacements();
    void SetupDecals(const RideInfo *ride);
    void SetupWheels();
    void BuildLightFlares();
    void LoadPartModels();
    // Picks up changed part damage levels of the car.
    void UpdateDamage() { UpdateDamageReplacements(); }

    // Draws the car in a view (see CarDraw.cpp).
    void Render(eView *view, const eLightMaterial *lightMaterial, const bVector3 *position, const bMatrix4 *rotation,
                bMatrix4 *wheels1, bMatrix4 *brakes, bMatrix4 *wheels3, uint32_t flags, int unused, int reflection,
                int wheelMinDetail, int minDetail);
    // Fires the car's emitters of one effect type at its emitter positions (the list of position
    // kind sub when it is not 0); the number of emitter updates.
    int UpdateEffect(int type, float intensity, int param, int sub, const bVector3 &position, const bMatrix4 &matrix,
                     const bVector3 &velocity);
    // Rewrites the light-state texture swaps from the car's braking.
    void RefreshLightReplacements();

    const RideInfo &GetRide() const { return *Ride; }
    Car *GetCar() const { return TheCar; }
    const CarTypeInfo *GetCarType() const { return CarType; }
    bool IsTraffic() const;
    uint32_t GetCarTypeKey() const;
    int CountEmitterPositions(int list) const;
    int CountEmitters(int list) const;

    Car *TheCar;
    const RideInfo *Ride;
    const CarTypeInfo *CarType;
    bVector3 BoxMin, BoxMax;
    bVector3 ReferencePoint;
    CarTextureNameSet TextureHashes;
    TextureInfo *ShadowTexture;
    TextureInfo *OutlineShadowTexture;
    TextureInfo *NeonTexture;
    TextureInfo *NeonBlurTexture;
    CarNeonColour Neon[CAR_NEON_SETS];
    uint32_t NeonGroundGlow;
    uint32_t HeadlightColour;
    const eLightMaterial *PaintMaterial, *CarbonMaterial, *WindowMaterial;
    const eLightMaterial *RimMaterial, *ExhaustMaterial, *BrakeMaterial, *AudioMaterial;
    const eLightMaterial *SpoilerMaterial, *RoofMaterial, *MirrorMaterial;
    // FRONT_BUMPER, REAR_BUMPER, body group, HOOD, TRUNK, wide body group.
    uint32_t CarbonFlags[6];
    float LightColour[4];
    CarLightFlare Flares[CAR_MAX_FLARES];
    int32_t NumFlares;
    uint32_t FlarePhase;
    float WheelHubOffsets[4][2];
    float WheelRadius[4];
    float BrakeOffsets[2];
    float SpinnerOffsets[4][2];
    bPList EmitterLists[CAR_EFFECT_TYPES];
    EmitterPositionList EmitterPositions[CAR_EFFECT_TYPES];
    eReplacementTexture BodyReplacements[CAR_BODY_REPLACEMENTS];
    eReplacementTexture CarbonReplacements[CAR_BODY_REPLACEMENTS];
    eReplacementTexture KitCarbonReplacements[CAR_BODY_REPLACEMENTS];
    eReplacementTexture DecalReplacements[CAR_DECAL_GROUPS][CAR_DECALS_PER_GROUP];
    eReplacementTexture LeftBrakeReplacements[2];
    eReplacementTexture RightBrakeReplacements[2];
    eModel *PartModels[CAR_RENDER_SLOTS][CAR_MODEL_SETS][CAR_MODEL_LEVELS];
    CarDynamicLights Lights;
    uint32_t ForceTrails;
    bMatrix4 TrailMatrices[3];
    float TrailPositions[3][4];
    int32_t TrailNewest;
    const ePositionMarker *AudioMarkers[CAR_AUDIO_COMPONENTS];
    eModel *TrunkAudioModels[CAR_MODEL_SETS][CAR_MODEL_LEVELS];
    eModel *AudioCompModels[CAR_AUDIO_COMPONENTS][CAR_MODEL_SETS][CAR_MODEL_LEVELS];
    eModel *EmptyCompModels[3][2];
    // Spoiler mount, roof mount, left mirror, right mirror.
    const ePositionMarker *MountMarkers[4];
    CarNeonTubes NeonTubes[CAR_NEON_SETS];
    CarRenderInfo *Self;
    CarShadowOutline DrawnShadow;
    uint8_t VertSplitHood;
    uint8_t HoodPurgePalette, WheelPurgePalette;
    CarEffectPoint EffectPoints[CAR_EFFECT_POINTS];

  private:
    void ReleaseModels();
    void AddEmitterPosition(int list, float x, float y, float z, const ePositionMarker *marker);
    void LoadSlotModels(int slot, const CarPart *part);
    void AttachSlotReplacements(int slot);
    void FindNeonTubes();
    void SetupPurgeJets();
    void SetupMaterials();
    void SetupMarkerLists();
};

// Render data (allocation name "CarRenderInfo") for a ride and a car (or none).
CarRenderInfo *CreateCarRenderInfo(const RideInfo *ride, Car *car);
void DestroyCarRenderInfo(CarRenderInfo *info);

// The lamp a marker names: 1 a brake light, 0 a headlight, -1 no lamp.
int GetLampMarkerKind(uint32_t nameHash);

// A marker's placement matrix in its model's space.
void GetMarkerMatrix(const ePositionMarker *marker, bMatrix4 *out);
bVector3 GetMarkerPosition(const ePositionMarker *marker);

// Returns every node of a list to "CarEmitterPositionSlotPool" and empties it.
void ClearEmitterPositionList(EmitterPositionList *list);

// base = RED, GREEN, BLUE, ALPHA attributes; delta = the *2 attributes minus them, bytewise.
void ReadNeonColours(const CarPart *part, uint32_t *base, uint32_t *delta);
// The part's material key (attribute 0x6BA02C05), 0 without one.
uint32_t GetPartMaterialKey(const CarPart *part);
// Every replacement of every live render data looks its texture up again on its next draw
// (textures were unloaded).
void ForgetCarRenderTextures();
// Purge palette entries in use (of 12).
int CountUsedPurgePalettes();

// Queries of the car draw.
bool IsRoofSpoilerCarType(int carType);
bool IsCarTypeSet2(int carType);
