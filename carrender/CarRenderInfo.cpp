/*
 * Builds and owns what is needed to draw one car: part models, texture replacement tables,
 * materials, neon tubes, lamp flares and effect emitters. The constructor works in a fixed order,
 * because later steps read earlier results: texture names fill the tables, the tables are attached
 * to the loaded models, and markers found in those models place neon, flares, brakes and emitters.
 * SetRideInfo later edits the same tables in place without loading models. A static list of live
 * objects lets a cache drop reach their tables, and the purge palettes are claimed from a pool
 * shared by the cars. The destructor gives back models, palettes, lights, positions and emitters.
 */
#include "carrender/CarRenderInfo.h"
#include "carrender/CarRenderShowcaseLinks.h"

#include "base/MemoryPool.h"
#include "base/SlotPool.h"
#include "base/StringHash.h"
#include "base/bRandom.h"
#include "carrender/CarEmitterPositions.h"
#include "carrender/CarRenderInit.h"
#include "cars/parts/CarTypeInfo.h"
#include "cars/ride/CarPartDamage.h"
#include "performance/TuningRecord.h"
#include "race/world/Car.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/Particles.h"
#include "render/passes/MeshRender.h"
#include "render/passes/RenderPassLinks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
const uint32_t kMaterialKeyAttribute = 0x6BA02C05u;
const uint32_t kDriverHash = 0xA244D489u;
const uint32_t kOutlineShadowHash = 0xBADB4475u;
const uint32_t kBodySkinAlias = 0x3C84D757u;
const uint32_t kRearWindowAlias = 0xD195BE56u;
const uint32_t kMountMarkers[4] = {0xC93B73FDu, 0x90C81258u, 0x9B971511u, 0x0EE87EC4u};
const uint32_t kHoodPurgeMarkers[2] = {0xE3DE69DBu, 0x601A6CCEu};
const float kStockWheelRadius = 0.184f;

// Holds 1 while a car owns the entry, else 0. SetupPurgeJets claims entries and the destructor
// frees them; CountUsedPurgePalettes adds the bytes up, so no other value may be stored.
uint8_t sPurgePaletteUsed[CAR_PURGE_PALETTE_ENTRIES];

// The render data alive, so that a cache drop reaches every replacement table.
const int kMaxLiveInfos = 64;
// A free entry is null. The constructor takes the first free one and the destructor clears it, so
// there can be gaps and readers must skip nulls.
CarRenderInfo *sLiveInfos[kMaxLiveInfos];

uint32_t H(const char *s) { return bStringHash(s); }

// A missing part counts as level 0, so a test for level 1 or more also proves that the part is
// fitted.
int Level(const CarPart *part) { return part != nullptr ? part->GetUpgradeLevel() : 0; }

// A missing part and a missing attribute both read as 0, which callers take as absent.
uint32_t Attribute(const CarPart *part, const char *name)
{
    return part != nullptr ? part->GetAttribute(H(name), 0) : 0;
}

// The attribute word holds the bits of a float, so they are copied and not converted: 0x3F800000
// reads as 1.0, and a missing attribute as 0.0.
float AttributeFloat(const CarPart *part, const char *name)
{
    const uint32_t bits = Attribute(part, name);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

// Writes a replacement; a changed hash is looked up again on the next draw.
void SetReplacement(eReplacementTexture *r, uint32_t hash, uint32_t replacement)
{
    r->Hash = hash;
    // The comparison must come before the new value is stored. Writing the same replacement again
    // keeps the texture already found and saves a lookup.
    if (r->Replacement != replacement) r->Texture = EREPLACEMENT_LOOK_UP;
    r->Replacement = replacement;
}

void SetReplacementTo(eReplacementTexture *r, uint32_t replacement) { SetReplacement(r, r->Hash, replacement); }

// Builds the name in a fixed buffer and hashes it: "%s_NEON" with the name ABC hashes "ABC_NEON".
// Text longer than 95 characters would be cut before hashing.
uint32_t FormatHash(const char *format, const char *name)
{
    char text[96];
    snprintf(text, sizeof(text), format, name);
    return H(text);
}

uint32_t FormatHashInt(const char *format, int i)
{
    char text[96];
    snprintf(text, sizeof(text), format, i);
    return H(text);
}

// Stored floats lose their lowest mantissa bit: it carries a flag.
float ClearLowBit(float f) { return WithoutEmitterFlag(f); }

// Setting the bit turns 1.0 from 0x3F800000 into 0x3F800001, a change of about one part in eight
// million, so the coordinate stays usable as a position.
float SetLowBit(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    bits |= 1u;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

// The order fixes the table layout: name i goes to body entry 46 + i, so the 27 names fill entries
// 46 to 72.
const char *const kDecalPlaceholders[27] = {
    "BOTTOM_DECAL", "EXHAUST_TIP_DECAL", "FRONT_BUMPER_DECAL", "FRONT_DECAL", "GTWING_DECAL", "HOOD_DECAL",
    "LEFT_BRAKELIGHT_DECAL", "LEFT_DOOR_DECAL", "LEFT_FENDER_DECAL", "LEFT_QUARTER_DECAL", "LEFT_SIDE_MIRROR_DECAL",
    "LEFT_SKIRT_DECAL", "REAR_BUMPER_DECAL", "REAR_DECAL", "RIGHT_BRAKELIGHT_DECAL", "RIGHT_DOOR_DECAL",
    "RIGHT_FENDER_DECAL", "RIGHT_QUARTER_DECAL", "RIGHT_SIDE_MIRROR_DECAL", "RIGHT_SKIRT_DECAL", "TOP_DECAL",
    "FRONT_WINDOW_DECAL", "REAR_WINDOW_DECAL", "LEFT_FRONT_WINDOW_DECAL", "LEFT_REAR_WINDOW_DECAL",
    "RIGHT_FRONT_WINDOW_DECAL", "RIGHT_REAR_WINDOW_DECAL"};

// The order is shared by body entries 13 + i and 20 + i. REAR must stay at index 1, because
// UpdateDamageReplacements handles the rear window alias at that index.
const char *const kWindowNames[6] = {"FRONT", "REAR", "LEFT_FRONT", "LEFT_REAR", "RIGHT_FRONT", "RIGHT_REAR"};

// Marker names of emitter position lists 9..27 (two at most, list 10 six).
struct MarkerListNames
{
    int List;
    // Names left out of an initialiser are null, and MarkerList skips them. The names in a row are
    // alternatives that feed the same list.
    const char *Names[6];
};
// Lists 18 and 19 have no row because SetupMarkerLists fills them as the combined headlight and
// brake light lists. Lists 0 to 8 are computed in the constructor.
const MarkerListNames kMarkerLists[] = {
    {9, {"ENGINE"}},
    {10, {"EXHAUST", "EXHAUST_LEFT", "EXHAUST_RIGHT", "LEFT_EXHAUST", "RIGHT_EXHAUST", "CENTRE_EXHAUST"}},
    {11, {"RADIATOR"}},
    {12, {"FRONT_WINDOW", "WINDOW_FRONT"}},
    {13, {"WINDOW_REAR", "REAR_WINDOW"}},
    {14, {"LEFT_FRONT_WINDOW", "WINDOW_LEFT_FRONT"}},
    {15, {"WINDOW_LEFT_REAR", "LEFT_REAR_WINDOW"}},
    {16, {"WINDOW_RIGHT_FRONT", "RIGHT_FRONT_WINDOW"}},
    {17, {"WINDOW_RIGHT_REAR", "RIGHT_REAR_WINDOW"}},
    {20, {"LEFT_HEADLIGHT", "HEADLIGHT_LEFT"}},
    {21, {"HEADLIGHT_RIGHT", "RIGHT_HEADLIGHT"}},
    {22, {"LEFT_BRAKELIGHT", "BRAKELIGHT_LEFT"}},
    {23, {"BRAKELIGHT_RIGHT", "RIGHT_BRAKELIGHT"}},
    {24, {"SIDE_MIRROR_LEFT", "LEFT_SIDE_MIRROR"}},
    {25, {"RIGHT_SIDE_MIRROR", "SIDE_MIRROR_RIGHT"}},
    {26, {"LICENSE_PLATE_FRONT", "FRONT_LICENSE_PLATE"}},
    {27, {"LICENSE_PLATE_REAR", "REAR_LICENSE_PLATE"}},
};

// The list a marker hash feeds, -1 for none.
int MarkerList(uint32_t hash)
{
    for (const MarkerListNames &l : kMarkerLists)
        for (const char *name : l.Names)
            if (name != nullptr && H(name) == hash) return l.List;
    return -1;
}

bool InFrontEnd() { return eIsInFrontEnd(); }

// Returns null when the pool is missing or has no free slot. A model can also come back without a
// solid, so callers that need geometry test Solid as well.
eModel *TakeModel(uint32_t hash)
{
    SlotPool *pool = GetCarPartModelPool();
    void *slot = pool != nullptr ? pool->MallocSlot() : nullptr;
    if (slot == nullptr) return nullptr;
    eModel *m = new (slot) eModel();
    // Pool memory is reused, so the object is zeroed before Init and no field carries over from an
    // earlier model.
    memset(m, 0, sizeof(*m));
    m->Init(hash);
    return m;
}

void ReleaseModel(eModel *m)
{
    if (m == nullptr) return;
    // UnInit has to come first, since the slot may be handed out again as soon as it is freed.
    m->UnInit();
    if (GetCarPartModelPool() != nullptr) GetCarPartModelPool()->FreeSlot(m);
}

const TuningRecord *GetTuning(const RideInfo *ride)
{
    // The cast is needed to reach the tuning from a const ride. Callers read the record at once
    // and do not keep the pointer.
    return &const_cast<RideInfo *>(ride)->GetPerformance().GetTuning(true);
}
} // namespace

void GetMarkerMatrix(const ePositionMarker *marker, bMatrix4 *out)
{
    // The matrix begins 12 into the marker's Rest data, and copying it leaves the marker
    // unchanged. Row 3 is used as the position and row 1 as a lamp's direction.
    memcpy(out, marker->Rest + 12, sizeof(bMatrix4));
}

bVector3 GetMarkerPosition(const ePositionMarker *marker)
{
    bMatrix4 m;
    GetMarkerMatrix(marker, &m);
    return m.v3.Vec3();
}

void ReadNeonColours(const CarPart *part, uint32_t *base, uint32_t *delta)
{
    *base = *delta = 0;
    if (part == nullptr) return;
    static const char *const first[4] = {"RED", "GREEN", "BLUE", "ALPHA"};
    static const char *const second[4] = {"RED2", "GREEN2", "BLUE2", "ALPHA2"};
    for (int c = 0; c < 4; c++)
    {
        // Each channel takes one byte, red lowest. The delta wraps at 256: RED 200 and RED2 50
        // give the base 200 and the delta 106, and 200 + 106 wraps round to 50 again.
        const uint32_t a = Attribute(part, first[c]), b = Attribute(part, second[c]);
        *base |= (a & 0xFFu) << (8 * c);
        *delta |= ((b - a) & 0xFFu) << (8 * c);
    }
}

uint32_t GetPartMaterialKey(const CarPart *part) { return part != nullptr ? part->GetAttribute(kMaterialKeyAttribute, 0) : 0; }

// Only the found texture is reset. The hash and the replacement stay, so the next draw can look
// the same name up again.
void ForgetCarRenderTextures()
{
    for (CarRenderInfo *info : sLiveInfos)
    {
        if (info == nullptr) continue;
        // This list, the decal groups and the brake pairs below must cover all the replacement
        // tables of the object. A new table has to be added here, or it would keep a texture that
        // has been unloaded.
        eReplacementTexture *tables[] = {info->BodyReplacements, info->CarbonReplacements, info->KitCarbonReplacements};
        for (eReplacementTexture *t : tables)
            for (int i = 0; i < CAR_BODY_REPLACEMENTS; i++) t[i].Texture = EREPLACEMENT_LOOK_UP;
        for (auto &group : info->DecalReplacements)
            for (eReplacementTexture &r : group) r.Texture = EREPLACEMENT_LOOK_UP;
        for (int i = 0; i < 2; i++)
            info->LeftBrakeReplacements[i].Texture = info->RightBrakeReplacements[i].Texture = EREPLACEMENT_LOOK_UP;
    }
}

int CountUsedPurgePalettes()
{
    int n = 0;
    for (uint8_t u : sPurgePaletteUsed) n += u;
    return n;
}

bool IsRoofSpoilerCarType(int t) { return t == 3 || t == 5 || t == 18 || t == 23; }

bool IsCarTypeSet2(int t)
{
    return (t >= 0 && t <= 3) || (t >= 6 && t <= 11) || t == 13 || (t >= 15 && t <= 20) || t == 22 || t == 24 ||
           t == 29;
}

void ClearEmitterPositionList(EmitterPositionList *list)
{
    // The list object itself stands in as the end node: the last entry's Next points back at it,
    // and an empty list points to itself.
    EmitterPosition *head = (EmitterPosition *)list;
    EmitterPosition *n = list->First;
    while (n != head)
    {
        // Next is read before the node is released, because the node may be reused after that.
        EmitterPosition *next = n->Next;
        ReleaseCarEmitterPosition(n);
        n = next;
    }
    list->First = list->Last = head;
}

CarRenderInfo *CreateCarRenderInfo(const RideInfo *ride, Car *car)
{
    if (ride == nullptr) return nullptr;
    // Raw pool memory with placement construction, so the object must be ended with
    // DestroyCarRenderInfo and not with delete.
    void *memory = bMallocTagged(sizeof(CarRenderInfo), "CarRenderInfo", __LINE__, 0);
    if (memory == nullptr) return nullptr;
    return new (memory) CarRenderInfo(ride, car);
}

void DestroyCarRenderInfo(CarRenderInfo *info)
{
    if (info == nullptr) return;
    // The destructor is called by hand, as bFree only returns the memory.
    info->~CarRenderInfo();
    bFree(info);
}

bool CarRenderInfo::IsTraffic() const { return CarType != nullptr && CarType->Kind == 2; }

uint32_t CarRenderInfo::GetCarTypeKey() const { return CarType != nullptr ? CarType->Key : 0; }

int CarRenderInfo::CountEmitterPositions(int list) const
{
    if (list < 0 || list >= CAR_EFFECT_TYPES) return 0;
    int n = 0;
    // The walk ends on the list's own address and not on null.
    const EmitterPosition *head = (const EmitterPosition *)&EmitterPositions[list];
    for (const EmitterPosition *p = EmitterPositions[list].First; p != head; p = p->Next) n++;
    return n;
}

int CarRenderInfo::CountEmitters(int list) const
{
    return list >= 0 && list < CAR_EFFECT_TYPES ? EmitterLists[list].CountElements() : 0;
}

// Appends at the tail, so positions keep the order in which they were added. The list index must
// be valid; it is not checked here.
void CarRenderInfo::AddEmitterPosition(int list, float x, float y, float z, const ePositionMarker *marker)
{
    EmitterPosition *p = (EmitterPosition *)TakeCarEmitterPosition();
    // When no node can be had, the position is left out and the rest of the setup goes on.
    if (p == nullptr) return;
    EmitterPositionList &l = EmitterPositions[list];
    p->Next = (EmitterPosition *)&l;
    // The lowest bits are cleared so that ordinary positions do not look flagged. SetupPurgeJets
    // sets its flag after this call for that reason.
    p->X = ClearLowBit(x);
    p->Y = ClearLowBit(y);
    p->Z = ClearLowBit(z);
    p->Marker = marker;
    if (l.IsEmpty())
        l.First = p;
    else
        l.Last->Next = p;
    l.Last = p;
}

// The ride must not be null, and it must outlive this object because its pointer is kept. The car
// may be null; the steps that need it test for it.
CarRenderInfo::CarRenderInfo(const RideInfo *ride, Car *car)
{
    // 1. Empty lists and tables.
    for (EmitterPositionList &l : EmitterPositions) l.First = l.Last = (EmitterPosition *)&l;
    for (bPList &l : EmitterLists) new (&l) bPList();
    memset(BodyReplacements, 0, sizeof(BodyReplacements));
    memset(CarbonReplacements, 0, sizeof(CarbonReplacements));
    memset(KitCarbonReplacements, 0, sizeof(KitCarbonReplacements));
    memset(DecalReplacements, 0, sizeof(DecalReplacements));
    memset(LeftBrakeReplacements, 0, sizeof(LeftBrakeReplacements));
    memset(RightBrakeReplacements, 0, sizeof(RightBrakeReplacements));
    memset(PartModels, 0, sizeof(PartModels));
    memset(TrunkAudioModels, 0, sizeof(TrunkAudioModels));
    memset(AudioCompModels, 0, sizeof(AudioCompModels));
    memset(EmptyCompModels, 0, sizeof(EmptyCompModels));
    memset(EffectPoints, 0, sizeof(EffectPoints));
    memset(Flares, 0, sizeof(Flares));
    memset(AudioMarkers, 0, sizeof(AudioMarkers));
    memset(MountMarkers, 0, sizeof(MountMarkers));
    memset(LightColour, 0, sizeof(LightColour));
    memset(WheelHubOffsets, 0, sizeof(WheelHubOffsets));
    memset(WheelRadius, 0, sizeof(WheelRadius));
    memset(BrakeOffsets, 0, sizeof(BrakeOffsets));
    memset(SpinnerOffsets, 0, sizeof(SpinnerOffsets));
    memset(TrailMatrices, 0, sizeof(TrailMatrices));
    memset(TrailPositions, 0, sizeof(TrailPositions));
    // The light nodes are constructed in place, as their storage does not construct them itself.
    // The group starts disabled and unregistered, and the destructor removes it only when it was
    // registered.
    new (&Lights.Group) eDynamicLightNode();
    for (eDynamicLight &l : Lights.Lights) new (&l) eDynamicLight();
    Lights.Group.Enabled = 0;
    Lights.Registered = false;
    NumFlares = 0;
    // The mark for an empty history. Recording starts the ring from it, and the glow pass draws no
    // trail while it stands.
    TrailNewest = -1;
    ForceTrails = 0;
    TheCar = car;
    Ride = ride;
    Self = this;
    // Drawn from the drawing's own random sequence, so creating render data does not advance the
    // world's sequence.
    FlarePhase = CarRenderPresentationRandom(8);
    ShadowTexture = OutlineShadowTexture = NeonTexture = NeonBlurTexture = nullptr;
    PaintMaterial = CarbonMaterial = WindowMaterial = RimMaterial = ExhaustMaterial = BrakeMaterial = nullptr;
    AudioMaterial = SpoilerMaterial = RoofMaterial = MirrorMaterial = nullptr;
    ReferencePoint = bVector3(0, 0, 0);
    for (CarRenderInfo *&live : sLiveInfos)
        if (live == nullptr)
        {
            live = this;
            break;
        }

    // 2, 3.
    CarType = ride->GetCarTypeInfo();
    for (uint32_t &f : CarbonFlags) f = 0;
    // This mark means no palette is owned. It must be set before LoadPartModels, because
    // SetupPurgeJets claims a palette only when it finds the mark.
    HoodPurgePalette = WheelPurgePalette = CAR_NO_PURGE_PALETTE;
    VertSplitHood = 0;

    // 4. The solid-side names of the body table.
    char name[32] = "";
    if (CarType != nullptr) CarType->GetName(name, sizeof(name));
    BuildTextureNameSet(&TextureHashes, ride, InFrontEnd(), 0);
    const uint32_t *T = TextureHashes.Words;
    // The order is a contract with code that uses the indices directly: 0 is the body skin, 5 the
    // badging, 6 the wheel, 7 the spinner and 11 the driver.
    const uint32_t solidHashes[13] = {T[CAR_TEXTURE_SET_SKIN1],
                                      T[CAR_TEXTURE_SET_SKIN1B],
                                      T[CAR_TEXTURE_SET_GLOBAL_SKIN1],
                                      H("CARSKIN_CARBONFIBRE"),
                                      kBodySkinAlias,
                                      T[CAR_TEXTURE_SET_BADGING],
                                      T[CAR_TEXTURE_SET_WHEEL],
                                      T[CAR_TEXTURE_SET_SPINNER],
                                      T[CAR_TEXTURE_SET_SPOILER_SKIN],
                                      T[CAR_TEXTURE_SET_ROOF_SKIN],
                                      T[148],
                                      H("DRIVER"),
                                      T[CAR_TEXTURE_SET_TIRE]};
    for (int i = 0; i < 13; i++) BodyReplacements[i].Hash = solidHashes[i];
    // Window i takes entries 13 + i and 20 + i: the rear window has 14 and 21. Entry 19 lies
    // between the two runs and holds the rear window's alias.
    for (int i = 0; i < 6; i++)
    {
        char n[40];
        snprintf(n, sizeof(n), "WINDOW_%s", kWindowNames[i]);
        BodyReplacements[13 + i].Hash = H(n);
        snprintf(n, sizeof(n), "WINDOW2_%s", kWindowNames[i]);
        BodyReplacements[20 + i].Hash = H(n);
    }
    BodyReplacements[19].Hash = kRearWindowAlias;
    static const char *const lightNames[10] = {"HEADLIGHT_LEFT",         "HEADLIGHT_RIGHT",         "BRAKELIGHT_LEFT",
                                               "BRAKELIGHT_RIGHT",       "BRAKELIGHT_CENTRE",       "HEADLIGHT_GLASS_LEFT",
                                               "HEADLIGHT_GLASS_RIGHT",  "BRAKELIGHT_GLASS_LEFT",   "BRAKELIGHT_GLASS_RIGHT",
                                               "BRAKELIGHT_GLASS_CENTRE"};
    // Entries 26 to 35 carry the fixed lamp names, and 36 to 45 the names from this car's texture
    // set in the same lamp order.
    for (int i = 0; i < 10; i++)
    {
        BodyReplacements[26 + i].Hash = H(lightNames[i]);
        BodyReplacements[36 + i].Hash = T[CAR_TEXTURE_SET_LIGHTS + i];
    }
    // SetReplacement asks for a lookup only when the replacement changes. Entries whose
    // replacement remains 0 would otherwise keep the null texture from the clearing above.
    for (eReplacementTexture &r : BodyReplacements) r.Texture = EREPLACEMENT_LOOK_UP;
    // The left brake is given a texture of its own, while the right one maps to the name it
    // already has.
    SetReplacement(&LeftBrakeReplacements[0], H("BRAKE_GLOBAL"), H("BRAKE_GLOBAL_LEFT"));
    SetReplacement(&RightBrakeReplacements[0], H("BRAKE_GLOBAL"), H("BRAKE_GLOBAL"));
    LeftBrakeReplacements[1].Hash = RightBrakeReplacements[1].Hash = H("GLOBAL_SKIN1");

    // 5-9.
    SetRideInfo(ride);
    // SetRideInfo leaves the badging entry alone, so it is mapped to its own name here.
    SetReplacementTo(&BodyReplacements[5], BodyReplacements[5].Hash);
    UpdateDamageReplacements();
    SetupDecals(ride);
    SetReplacementTo(&BodyReplacements[11], InFrontEnd() ? DEFAULTALPHA_TEXTURE_HASH : kDriverHash);
    // Run again because the carbon tables are copies of the body table. Without this second pass
    // they would miss the decal and driver entries just written.
    UpdateDamageReplacements();

    // 10-21.
    memset(NeonTubes, 0, sizeof(NeonTubes));
    memset(Neon, 0, sizeof(Neon));
    NeonGroundGlow = 0;
    // Relies on two things done above: filled replacement tables to attach to the models, and
    // zeroed tube counts, since FindNeonTubes appends to them.
    LoadPartModels();

    // 22, 23.
    VertSplitHood = Attribute(ride->GetPart(CARSLOT_HOOD), "VERTSPLIT") != 0 ? 1 : 0;
    // A showcase uses the front end shadow too, although the texture names and the driver entry
    // depend on the front end alone.
    const bool frontEndShadow = InFrontEnd() || GetShowcaseKind() != 0;
    ShadowTexture = eFindTextureInfo(FormatHash(frontEndShadow ? "%s_SHADOWFE" : "%s_SHADOWIG", name));
    NeonTexture = eFindTextureInfo(FormatHash("%s_NEON", name));
    NeonBlurTexture = eFindTextureInfo(H("NEONBLUR"), 1);
    OutlineShadowTexture = eFindTextureInfo(kOutlineShadowHash);

    // 24. The part damage learns the render box.
    if (car != nullptr && car->Damage != nullptr)
    {
        // Comes after LoadPartModels, which computes the box. The record therefore receives the
        // box with its 0.1 margin.
        CarDamageRegionRecord &region = car->Damage->GetRegionRecord();
        region.BoxMin = BoxMin;
        region.BoxMax = BoxMax;
    }

    // 25. The flares are kept about the body's pivot: the origin of the model's space, the point
    // the car's matrix places it at (the body and every part are drawn in that frame, so a flare
    // taken about any other point, such as the centre of the solid's bounding sphere, would glow
    // away from its lamp).
    ReferencePoint = bVector3(0, 0, 0);
    BuildLightFlares();

    // 26, 27: the effect points and computed emitter positions from the wheels.
    const TuningRecord *tuning = GetTuning(ride);
    bVector3 wheel[4];
    for (int w = 0; w < 4; w++)
        wheel[w] = bVector3(tuning->Wheels[w].Position[0], tuning->Wheels[w].Position[1], tuning->Wheels[w].Position[2]);
    auto mid = [](const bVector3 &a, const bVector3 &b) { return bVector3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f); };
    // Points 0 to 3 and 4 to 7 are both the four wheels, 8 and 9 are wheels 0 and 2, and 10 is the
    // average of all four.
    const bVector3 points[CAR_EFFECT_POINTS] = {wheel[0], wheel[1], wheel[2], wheel[3], wheel[0], wheel[1],
                                                wheel[2], wheel[3], wheel[0], wheel[2],
                                                mid(mid(wheel[0], wheel[1]), mid(wheel[2], wheel[3]))};
    for (int i = 0; i < CAR_EFFECT_POINTS; i++)
    {
        CarEffectPoints::SetPoint(EffectPoints, i, points[i]);
        EffectPoints[i].Visible = 1; // until the first draw looks
    }
    AddEmitterPosition(0, 0, 0, 0, nullptr);
    // These fill lists 1 to 8: the midpoints of wheels 0 and 1, 2 and 3, 0 and 3, and 2 and 1,
    // then the single wheels. Wheels at y 0.8 and -0.8 with equal x and z give a midpoint at y 0.
    const bVector3 computed[8] = {mid(wheel[0], wheel[1]), mid(wheel[2], wheel[3]), mid(wheel[0], wheel[3]),
                                  mid(wheel[2], wheel[1]), wheel[0], wheel[1], wheel[2], wheel[3]};
    for (int i = 0; i < 8; i++) AddEmitterPosition(1 + i, computed[i].x, computed[i].y, computed[i].z, nullptr);

    // 28-31.
    SetupMaterials();
    SetupWheels();
    for (int a = 0; a < 2; a++)
    {
        eModel *m = PartModels[a == 0 ? CARSLOT_FRONT_WHEEL : CARSLOT_REAR_WHEEL][0][0];
        const ePositionMarker *brake = m != nullptr ? m->FindPositionMarker(H("MARKER_BRAKE")) : nullptr;
        // Only the marker's y is kept, from the finest model of the first set. A wheel without the
        // marker gets 0.
        BrakeOffsets[a] = brake != nullptr ? GetMarkerPosition(brake).y : 0.0f;
    }
    SetupMarkerLists();

    // 32. Effect emitters, none for traffic.
    if (!IsTraffic())
    {
        bMatrix4 identity;
        bIdentity(&identity);
        // List 13 is left out because SetupPurgeJets fills it from the purge part's own hood
        // emitter.
        for (int e = 0; e < CAR_EFFECT_TYPES; e++)
            if (e != 13) AcidCloneEmitters(GetCarEffectNameHash(e), identity, &EmitterLists[e]);
    }
}

// Gives back shared resources: the live entry, models, purge palettes and dynamic lights. The
// range tests on the palettes skip the mark for none, which lies outside the table.
CarRenderInfo::~CarRenderInfo()
{
    for (CarRenderInfo *&live : sLiveInfos)
        if (live == this) live = nullptr;
    ReleaseModels();
    if (HoodPurgePalette < CAR_PURGE_PALETTE_ENTRIES) sPurgePaletteUsed[HoodPurgePalette] = 0;
    if (WheelPurgePalette < CAR_PURGE_PALETTE_ENTRIES) sPurgePaletteUsed[WheelPurgePalette] = 0;
    // The group is part of this object, so it must leave the light list before the memory goes.
    if (Lights.Registered) eRemoveDynamicLight(&Lights.Group);
    for (EmitterPositionList &l : EmitterPositions) ClearEmitterPositionList(&l);
    for (bPList &l : EmitterLists) AcidDeleteEmitterList(&l);
    NumFlares = 0;
}

void CarRenderInfo::ReleaseModels()
{
    // A model shared by several levels is released once: its name hash goes with the first release.
    for (auto &slot : PartModels)
        for (auto &set : slot)
        {
            for (int k = 0; k < CAR_MODEL_LEVELS; k++)
            {
                eModel *m = set[k];
                // For the levels A, A, B the second A is recognised and released only once. The
                // set is cleared after the loop, because the test needs the earlier pointers
                // intact.
                bool seen = false;
                for (int j = 0; j < k; j++) seen = seen || set[j] == m;
                if (m != nullptr && !seen) ReleaseModel(m);
            }
            for (eModel *&m : set) m = nullptr;
        }
    // No search for shared levels is needed here: LoadPartModels keeps a shared trunk audio model
    // in one level and leaves the others null.
    for (auto &set : TrunkAudioModels)
        for (eModel *&m : set) ReleaseModel(m), m = nullptr;
    for (auto &comp : AudioCompModels)
        for (auto &set : comp)
            for (eModel *&m : set) ReleaseModel(m), m = nullptr;
    for (auto &size : EmptyCompModels)
        for (eModel *&m : size) ReleaseModel(m), m = nullptr;
}

void CarRenderInfo::SetRideInfo(const RideInfo *ride)
{
    Ride = ride;
    BuildTextureNameSet(&TextureHashes, ride, InFrontEnd(), 0);
    const uint32_t *T = TextureHashes.Words;
    // Without a dummy skin the entry maps to its own hash, so the solid's normal skin name is
    // used.
    const uint32_t skin = ride->GetDummySkinHash() != 0 ? ride->GetDummySkinHash() : BodyReplacements[0].Hash;
    SetReplacementTo(&BodyReplacements[0], skin);
    // Entry 1 has no replacement in the body table. The carbon tables still give it the skin, as
    // UpdateDamageReplacements treats entries 0 to 2 alike.
    SetReplacementTo(&BodyReplacements[1], 0);
    for (int i : {2, 3, 4, 8, 9}) SetReplacementTo(&BodyReplacements[i], skin);
    SetReplacementTo(&BodyReplacements[6], ride->GetDummyWheelHash());
    SetReplacementTo(&BodyReplacements[7], ride->GetDummySpinnerHash());
    (void)T;
    SetReplacementTo(&LeftBrakeReplacements[1], skin);
    SetReplacementTo(&RightBrakeReplacements[1], skin);
    // The carbon tables are derived from the body table, so they have to be rebuilt once its
    // entries have changed.
    UpdateDamageReplacements();
}

void CarRenderInfo::UpdateDamageReplacements()
{
    static const char *const a[4] = {"WINDOW", "WINDOW_DAMAGE0", "WINDOW_DAMAGE1", "WINDOW_DAMAGE2"};
    static const char *const b[4] = {"WINDOW2", "WINDOW2_DAMAGE0", "WINDOW2_DAMAGE1", "WINDOW2_DAMAGE2"};
    // The window states are two bits each from bit 16 of the part damage's zone word; the
    // damage record keeps no window states yet, so every window reads as whole.
    const uint32_t word = 0;
    for (int i = 0; i < 6; i++)
    {
        const int l = (int)(word >> (16 + 2 * i)) & 3;
        SetReplacementTo(&BodyReplacements[13 + i], H(a[l]));
        SetReplacementTo(&BodyReplacements[20 + i], H(b[l]));
        if (i == 1) SetReplacementTo(&BodyReplacements[19], l == 0 ? kRearWindowAlias : H(a[l]));
    }
    // The two carbon tables differ only at entry 4: the full table makes it carbon, the kit table
    // keeps the skin. Entry 3 is carbon in both, and entries from 5 up are plain copies.
    const uint32_t skin = BodyReplacements[0].Replacement, carbon = H("CARBONFIBRE");
    for (int i = 0; i < CAR_BODY_REPLACEMENTS; i++)
    {
        const eReplacementTexture &src = BodyReplacements[i];
        uint32_t c = src.Replacement, k = src.Replacement;
        if (i <= 2) c = k = skin;
        if (i == 3) c = k = carbon;
        if (i == 4) c = carbon, k = skin;
        // Going through SetReplacement keeps textures already found for entries that did not
        // change.
        SetReplacement(&CarbonReplacements[i], src.Hash, c);
        SetReplacement(&KitCarbonReplacements[i], src.Hash, k);
    }
}

void CarRenderInfo::SetupDecals(const RideInfo *ride)
{
    // Everything is set to the default alpha texture first, so a decal place without a part does
    // not show an old or missing texture.
    for (int i = 0; i < 27; i++) SetReplacement(&BodyReplacements[46 + i], H(kDecalPlaceholders[i]), DEFAULTALPHA_TEXTURE_HASH);
    for (int g = 0; g < CAR_DECAL_GROUPS; g++)
        for (int k = 0; k < CAR_DECALS_PER_GROUP; k++)
            SetReplacement(&DecalReplacements[g][k], FormatHashInt("DUMMY_DECAL%d", k + 1), DEFAULTALPHA_TEXTURE_HASH);
    for (int z = CARSLOT_DECAL_HOOD; z <= CARSLOT_DECAL_RIGHT_QUARTER; z++)
    {
        const CarPart *zone = ride->GetPart(z);
        // Hood decals also need a hood part, and without one their entries stay at the default.
        if (zone == nullptr || (z == CARSLOT_DECAL_HOOD && ride->GetPart(CARSLOT_HOOD) == nullptr)) continue;
        const char *suffix = "";
        // The shape suffix is used only for a zone that has a SIZE attribute. An unlisted shape
        // leaves the name without a suffix.
        if (zone->HasAttribute(H("SIZE")))
        {
            const uint32_t shape = Attribute(zone, "SHAPE");
            if (shape == H("SQUARE")) suffix = "_SQUARE";
            if (shape == H("RECT")) suffix = "_RECT";
            if (shape == H("WIDE")) suffix = "_WIDE";
        }
        for (int k = 0; k < CAR_DECALS_PER_GROUP; k++)
        {
            // Each zone has a run of eight part slots: zone 2 with k = 3 reads the first texture
            // slot plus 19.
            const CarPart *decal = ride->GetPart(CARSLOT_DECAL_HOOD_TEX0 + 8 * (z - CARSLOT_DECAL_HOOD) + k);
            // NAME already holds a hash, and the suffix is appended to that hash without needing
            // the original text.
            if (decal != nullptr)
                SetReplacementTo(&DecalReplacements[z - CARSLOT_DECAL_HOOD][k], bStringHashAppend(suffix, Attribute(decal, "NAME")));
        }
    }
}

void CarRenderInfo::LoadSlotModels(int slot, const CarPart *part)
{
    const CarPartModelNames *names = part->GetModelNames();
    if (names == nullptr) return;
    for (int s = 0; s < CAR_MODEL_SETS; s++)
        for (int k = 0; k < CAR_MODEL_LEVELS; k++)
        {
            // Names depend on the part's seed as well as the set and level, so parts can share one
            // name table.
            const uint32_t hash = names->GetModelNameHash(part->GetModelNameSeed(), s, k);
            // A level without a model of its own (no name, or no solid) draws the finer level's.
            if (hash == 0)
            {
                // If level 0 is model A and level 1 has no name, level 1 holds A too.
                // ReleaseModels knows about this sharing. Level 0 has nothing finer and stays
                // null.
                PartModels[slot][s][k] = k > 0 ? PartModels[slot][s][k - 1] : nullptr;
                continue;
            }
            eModel *m = TakeModel(hash);
            if (m != nullptr && m->Solid == nullptr)
            {
                // A model without a solid goes back to the pool before the finer one is reused,
                // otherwise its slot would be lost.
                ReleaseModel(m);
                m = k > 0 ? PartModels[slot][s][k - 1] : nullptr;
            }
            PartModels[slot][s][k] = m;
        }
}

// Has to follow LoadSlotModels, since it only reaches models already in the slot. The choice of
// table decides which textures the part is drawn with.
void CarRenderInfo::AttachSlotReplacements(int slot)
{
    const RideInfo &r = *Ride;
    const int kitCarbon = Level(r.GetPart(CARSLOT_KIT_CARBON));
    const int wideBody = Level(r.GetPart(CARSLOT_WIDE_BODY));
    eReplacementTexture *table = BodyReplacements;
    uint32_t count = CAR_BODY_REPLACEMENTS;
    if (slot >= CARSLOT_DECAL_HOOD && slot <= CARSLOT_WIDEBODY_DECAL_RIGHT_QUARTER)
    {
        // Eleven decal slots share seven groups. The last four reuse groups 3 to 6, so the eighth
        // slot reads the same decals as the fourth.
        static const int groups[11] = {0, 1, 2, 3, 4, 5, 6, 3, 4, 5, 6};
        table = DecalReplacements[groups[slot - CARSLOT_DECAL_HOOD]];
        count = CAR_DECALS_PER_GROUP;
    }
    else if (slot == 1 || slot == 2)
    {
        CarbonFlags[slot - 1] = kitCarbon >= 1 ? 1 : 0;
        table = kitCarbon >= 1 ? CarbonReplacements : BodyReplacements;
    }
    else if ((slot == 17 || slot == 18) && wideBody >= 1)
    {
        // This branch must stand before the next one, which also accepts slots 17 and 18. With a
        // wide body they take the full carbon table, without one the kit table.
        CarbonFlags[5] = kitCarbon >= 1 ? 1 : 0;
        table = kitCarbon >= 1 ? CarbonReplacements : BodyReplacements;
    }
    else if (slot == 5 || slot == 11 || slot == 17 || slot == 18)
    {
        CarbonFlags[2] = kitCarbon >= 1 ? 1 : 0;
        table = kitCarbon >= 1 ? KitCarbonReplacements : BodyReplacements;
    }
    else if (slot == 6)
    {
        // Gives flag 5 the same value as the wide body branch above, so the order in which the
        // slots load does not matter.
        CarbonFlags[5] = wideBody >= 1 && kitCarbon >= 1 ? 1 : 0;
        table = CarbonFlags[5] ? CarbonReplacements : BodyReplacements;
    }
    else if (slot == 9)
    {
        CarbonFlags[3] = Attribute(r.GetPart(9), "CARBONFIBRE") != 0 ? 1 : 0;
        table = CarbonFlags[3] ? CarbonReplacements : BodyReplacements;
    }
    else if (slot == 10)
    {
        CarbonFlags[4] = Level(r.GetPart(96)) >= 1 ? 1 : 0;
        // The part's own carbon level comes first. Failing that, a carbon kit still gives the kit
        // table.
        table = CarbonFlags[4] ? CarbonReplacements : (kitCarbon >= 1 ? KitCarbonReplacements : BodyReplacements);
    }
    for (auto &set : PartModels[slot])
        for (eModel *m : set)
            if (m != nullptr) m->AttachReplacementTextureTable(table, count);
}

void CarRenderInfo::LoadPartModels()
{
    // 12, 13, 14.
    ReleaseModels();
    // The box starts inside out, so the first real bounds replace both corners.
    BoxMin = bVector3(1e30f, 1e30f, 1e30f);
    BoxMax = bVector3(-1e30f, -1e30f, -1e30f);
    const RideInfo &r = *Ride;
    for (int n = 0; n < CAR_RENDER_SLOTS; n++)
    {
        // The trunk audio box and its components have models of their own (below).
        if (n >= CARSLOT_TRUNK_AUDIO && n <= CARSLOT_TRUNK_AUDIO_COMP_11) continue;
        const CarPart *part = r.GetPart(n);
        if (part == nullptr) continue;
        LoadSlotModels(n, part);
        AttachSlotReplacements(n);
    }

    // 15. The render box.
    bool any = false;
    // Only these slots shape the box, each through its finest level. Other parts can reach outside
    // it.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 47, 48, 49, 50, 51})
        for (int s = 0; s < CAR_MODEL_SETS; s++)
        {
            const eModel *m = PartModels[n][s][0];
            if (m == nullptr || m->Solid == nullptr) continue;
            bVector3 lo, hi;
            m->GetBoundingBox(&lo, &hi);
            BoxMin = bVector3(std::fmin(BoxMin.x, lo.x), std::fmin(BoxMin.y, lo.y), std::fmin(BoxMin.z, lo.z));
            BoxMax = bVector3(std::fmax(BoxMax.x, hi.x), std::fmax(BoxMax.y, hi.y), std::fmax(BoxMax.z, hi.z));
            any = true;
        }
    // Without any geometry the box would stay inside out. It collapses to the origin instead and
    // ends as 0.1 on each side after the margin.
    if (!any) BoxMin = BoxMax = bVector3(0, 0, 0);
    BoxMin = bVector3(BoxMin.x - 0.1f, BoxMin.y - 0.1f, BoxMin.z - 0.1f);
    BoxMax = bVector3(BoxMax.x + 0.1f, BoxMax.y + 0.1f, BoxMax.z + 0.1f);

    // 16. Mount markers of the BASE model's solid.
    const CarPart *base = r.GetPart(CARSLOT_BASE);
    const eModel *baseModel = PartModels[CARSLOT_BASE][0][0];
    // The pointers lead into the base model's data, so they are looked up again whenever the
    // models are reloaded.
    for (int i = 0; i < 4; i++)
        MountMarkers[i] = base != nullptr && baseModel != nullptr ? baseModel->FindPositionMarker(kMountMarkers[i]) : nullptr;

    // 17, 18. The trunk audio box and its components.
    const CarPart *audio = r.GetPart(CARSLOT_TRUNK_AUDIO);
    if (audio != nullptr)
    {
        // Loads through the ordinary slot to reuse its fallback rules, then moves the result into
        // the trunk audio table.
        LoadSlotModels(CARSLOT_TRUNK_AUDIO, audio);
        for (int s = 0; s < CAR_MODEL_SETS; s++)
        {
            // A level that fell back to the finer one's model holds it once (each is released once).
            const eModel *previous = nullptr;
            for (int k = 0; k < CAR_MODEL_LEVELS; k++)
            {
                eModel *shared = PartModels[CARSLOT_TRUNK_AUDIO][s][k];
                // The levels A, A, B are stored as A, null, B. Comparing with the previous level
                // is enough, because a fallback copies only its direct neighbour.
                const bool first = shared != nullptr && shared != previous;
                previous = shared;
                TrunkAudioModels[s][k] = first ? shared : nullptr;
                // Ownership moves to the other table, and a pointer left behind would be released
                // twice.
                PartModels[CARSLOT_TRUNK_AUDIO][s][k] = nullptr;
                if (TrunkAudioModels[s][k] != nullptr)
                    TrunkAudioModels[s][k]->AttachReplacementTextureTable(BodyReplacements, CAR_BODY_REPLACEMENTS);
            }
        }
        const eModel *box = TrunkAudioModels[0][0];
        for (int j = 0; j < CAR_AUDIO_COMPONENTS; j++)
            AudioMarkers[j] = box != nullptr ? box->FindPositionMarker(FormatHashInt("MARKER_AUDIO_COMP_%d", j)) : nullptr;
    }
    for (int j = 0; j < CAR_AUDIO_COMPONENTS; j++)
    {
        const CarPart *comp = r.GetPart(CARSLOT_TRUNK_AUDIO_COMP_0 + j);
        const CarPartModelNames *names = comp != nullptr ? comp->GetModelNames() : nullptr;
        // The entries of a missing component stay null, as ReleaseModels left them.
        if (names == nullptr) continue;
        for (int s = 0; s < CAR_MODEL_SETS; s++)
            for (int k = 0; k < CAR_MODEL_LEVELS; k++)
            {
                uint32_t hash = names->GetModelNameHash(comp->GetModelNameSeed(), s, k);
                if (hash == 0) continue;
                eModel *m = TakeModel(hash);
                if (m != nullptr && m->Solid == nullptr)
                {
                    // Components do not share models between levels. When a solid is missing, the
                    // same object is started again with the name of level 1, so each entry is
                    // still released on its own.
                    m->UnInit();
                    m->Init(names->GetModelNameHash(comp->GetModelNameSeed(), s, 1));
                }
                if (m != nullptr) m->AttachReplacementTextureTable(BodyReplacements, CAR_BODY_REPLACEMENTS);
                AudioCompModels[j][s][k] = m;
            }
    }

    // 19. Empty component models.
    static const char *const empty[3][2] = {{"AUDIO_COMP_EMPTY_SMALL_A", "AUDIO_COMP_EMPTY_SMALL_PAINT_A"},
                                            {"AUDIO_COMP_EMPTY_MEDIUM_A", "AUDIO_COMP_EMPTY_MEDIUM_PAINT_A"},
                                            {"AUDIO_COMP_EMPTY_LARGE_A", "AUDIO_COMP_EMPTY_LARGE_PAINT_A"}};
    for (int size = 0; size < 3; size++)
        for (int p = 0; p < 2; p++)
        {
            EmptyCompModels[size][p] = TakeModel(H(empty[size][p]));
            if (EmptyCompModels[size][p] != nullptr)
                EmptyCompModels[size][p]->AttachReplacementTextureTable(BodyReplacements, CAR_BODY_REPLACEMENTS);
        }

    // 20, 21.
    FindNeonTubes();
    // The neon and purge steps come last, because they search the base, engine and trunk audio
    // models loaded above for markers.
    SetupPurgeJets();
}

void CarRenderInfo::FindNeonTubes()
{
    const RideInfo &r = *Ride;
    auto addTubes = [](CarNeonTubes *set, const eModel *m, uint32_t start, uint32_t end) {
        // Markers are kept in pairs, start at an even index and end after it, so 18 entries hold
        // nine tubes. The three body places with three tubes each fill a set exactly.
        if (m == nullptr || set->Count + 2 > 18) return;
        const ePositionMarker *a = m->FindPositionMarker(start), *b = m->FindPositionMarker(end);
        // Both ends must exist before anything is stored, which keeps the pairs aligned.
        if (a == nullptr || b == nullptr) return;
        set->Markers[set->Count++] = a;
        set->Markers[set->Count++] = b;
    };
    // Body: front, side and rear tubes in the bumpers and skirt, or all in the wide body.
    const bool wide = Level(r.GetPart(CARSLOT_WIDE_BODY)) >= 1;
    static const char *const bodyFormats[3] = {"FRONT_NEON_%d_", "SIDE_NEON_%d_", "REAR_NEON_%d_"};
    static const int bodySlots[3] = {1, 11, 2};
    for (int f = 0; f < 3; f++)
    {
        // With a wide body all three places are searched in its single model, since the separate
        // bumpers and skirt no longer carry the tubes.
        const eModel *m = PartModels[wide ? CARSLOT_WIDE_BODY : bodySlots[f]][0][0];
        for (int i = 0; i < 3; i++)
        {
            char prefix[32], start[48], end[48];
            // For f = 1 and i = 2 the names become SIDE_NEON_2_START and SIDE_NEON_2_END.
            snprintf(prefix, sizeof(prefix), bodyFormats[f], i);
            snprintf(start, sizeof(start), "%sSTART", prefix);
            snprintf(end, sizeof(end), "%sEND", prefix);
            addTubes(&NeonTubes[CAR_NEON_BODY], m, H(start), H(end));
        }
    }
    for (int i = 0; i < 4; i++)
        addTubes(&NeonTubes[CAR_NEON_TRUNK], TrunkAudioModels[0][0], FormatHashInt("MARKER_TRUNK_NEON_START_%d", i),
                 FormatHashInt("MARKER_TRUNK_NEON_END_%d", i));
    // The cabin frame's level picks 0, 1, 3 or 6 tubes; a level above the table reads as its top.
    static const int cabinTubes[4] = {0, 1, 3, 6};
    int frame = Level(r.GetPart(CarRenderCabinNeonFrameSlot()));
    // Level 2 gives three tubes. A level of 5 is lowered to 3 and gives six, so the table is not
    // read past its end.
    frame = frame > 3 ? 3 : frame;
    for (int i = 0; i < cabinTubes[frame]; i++)
        addTubes(&NeonTubes[CAR_NEON_CABIN], PartModels[CARSLOT_BASE][0][0], FormatHashInt("CABIN_NEON_START_%d", i),
                 FormatHashInt("CABIN_NEON_END_%d", i));
    for (int i = 0; i < 5; i++)
        addTubes(&NeonTubes[CAR_NEON_ENGINE], PartModels[CARSLOT_ENGINE][0][0], FormatHashInt("ENGINE_NEON_START_%d", i),
                 FormatHashInt("ENGINE_NEON_END_%d", i));
    for (int n = 0; n < CAR_NEON_SETS; n++) ReadNeonColours(r.GetPart(CARSLOT_NEON + n), &Neon[n].Base, &Neon[n].Delta);
    const CarPart *bulb = r.GetPart(CARSLOT_HEADLIGHT_BULB);
    // Packed with red in the lowest byte: RED 255, GREEN 200 and BLUE 100 give 0x64C8FF. The fixed
    // colour is used only when no bulb part is fitted.
    HeadlightColour = bulb == nullptr ? 0x0090AA90u
                                      : ((Attribute(bulb, "RED") & 0xFF) | (Attribute(bulb, "GREEN") & 0xFF) << 8 |
                                         (Attribute(bulb, "BLUE") & 0xFF) << 16);
}

void CarRenderInfo::SetupPurgeJets()
{
    const bool ownCar = TheCar != nullptr && TheCar->GetDriverKind() != 3;
    // In the front end a car object is not needed. Elsewhere there must be one, and its driver
    // kind must not be 3.
    if (!InFrontEnd() && !ownCar) return;
    // Cleared before the purge part is looked up, so a car that has lost the part does not keep
    // old jet positions.
    ClearEmitterPositionList(&EmitterPositions[28]);
    ClearEmitterPositionList(&EmitterPositions[29]);
    const CarPart *purge = Ride->GetPart(CARSLOT_NOS_PURGE);
    if (purge == nullptr) return;
    // Old emitters are deleted before new ones are cloned, otherwise repeated setup would add them
    // up.
    AcidDeleteEmitterList(&EmitterLists[13]);
    AcidDeleteEmitterList(&EmitterLists[14]);
    bMatrix4 identity;
    bIdentity(&identity);
    const uint32_t keys[2] = {Attribute(purge, "HOODEMITTER"), Attribute(purge, "WHEELEMITTER")};
    uint8_t *palettes[2] = {&HoodPurgePalette, &WheelPurgePalette};
    for (int j = 0; j < 2; j++)
    {
        if (keys[j] == 0) continue;
        AcidCloneEmitters(keys[j], identity, &EmitterLists[13 + j]);
        // A palette already owned is kept when the setup runs again. Otherwise the first free
        // entry is claimed, and if none is free the jet keeps the mark for no palette.
        if (*palettes[j] == CAR_NO_PURGE_PALETTE)
            for (int e = 0; e < CAR_PURGE_PALETTE_ENTRIES; e++)
                if (!sPurgePaletteUsed[e])
                {
                    sPurgePaletteUsed[e] = 1;
                    *palettes[j] = (uint8_t)e;
                    break;
                }
    }
    const eModel *base = PartModels[CARSLOT_BASE][0][0];
    if (base != nullptr)
    {
        static const char *const sides[2] = {"HOODLEFT", "HOODRIGHT"};
        for (int j = 0; j < 2; j++)
        {
            // A side counts only when the part asks for it and the base model has its marker.
            const ePositionMarker *m = Attribute(purge, sides[j]) != 0 ? base->FindPositionMarker(kHoodPurgeMarkers[j]) : nullptr;
            if (m == nullptr) continue;
            const bVector3 p = GetMarkerPosition(m);
            AddEmitterPosition(28, p.x, p.y, p.z, m);
            // The flag in the lowest bit of y tells the second hood jet from the first. It must be
            // set after adding, because AddEmitterPosition clears that bit.
            if (j == 1) EmitterPositions[28].Last->Y = SetLowBit(EmitterPositions[28].Last->Y);
        }
    }
    const TuningRecord *tuning = GetTuning(Ride);
    static const char *const wheels[2] = {"WHEELLEFT", "WHEELRIGHT"};
    for (int w = 0; w < 2; w++)
    {
        if (Attribute(purge, wheels[w]) == 0) continue;
        const WheelTuning &t = tuning->Wheels[w];
        AddEmitterPosition(29, t.Position[0] + (&t.Position[0])[3], t.Position[1], t.Position[2], nullptr);
        // Here the first wheel carries the flag, the reverse of the hood jets, where the second
        // one does.
        if (w == 0) EmitterPositions[29].Last->Y = SetLowBit(EmitterPositions[29].Last->Y);
    }
}

void CarRenderInfo::SetupMaterials()
{
    const RideInfo &r = *Ride;
    PaintMaterial = eFindLightMaterial(GetPartMaterialKey(r.GetPart(CARSLOT_BASE_PAINT)));
    CarbonMaterial = eFindLightMaterial(H("CARBONFIBER"));
    const CarPart *tint = r.GetPart(CARSLOT_WINDOW_TINT);
    // A car without a tint part uses the windshield material, while a fitted tint supplies its own
    // key.
    WindowMaterial = eFindLightMaterial(tint != nullptr ? GetPartMaterialKey(tint) : H("WINDSHIELD"));
    // A painted material needs both a high enough level on the part it covers and a key on the
    // paint. Otherwise the result is null, meaning no material of its own.
    auto gated = [&r](int paintSlot, int gateSlot, int level) -> const eLightMaterial * {
        const uint32_t key = GetPartMaterialKey(r.GetPart(paintSlot));
        return Level(r.GetPart(gateSlot)) >= level && key != 0 ? eFindLightMaterial(key) : nullptr;
    };
    RimMaterial = gated(CARSLOT_PAINT_RIM, CARSLOT_FRONT_WHEEL, 1);
    ExhaustMaterial = gated(CARSLOT_PAINT_EXHAUST, CARSLOT_EXHAUST, 1);
    BrakeMaterial = gated(CARSLOT_PAINT_BRAKE, CARSLOT_FRONT_BRAKE, 1);
    SpoilerMaterial = gated(CARSLOT_PAINT_SPOILER, CARSLOT_SPOILER, 1);
    RoofMaterial = gated(CARSLOT_PAINT_ROOF, CARSLOT_ROOF, 1);
    MirrorMaterial = gated(CARSLOT_PAINT_MIRROR, CARSLOT_WING_MIRROR, 1);
    // Audio paint needs level 3, not 1. If it is missing the body paint is used, so this material
    // falls back where the others stay null.
    AudioMaterial = gated(CARSLOT_PAINT_AUDIO, CARSLOT_TRUNK_AUDIO, 3);
    if (AudioMaterial == nullptr) AudioMaterial = PaintMaterial;
}

void CarRenderInfo::SetupWheels()
{
    if (CarType == nullptr)
    {
        memset(WheelHubOffsets, 0, sizeof(WheelHubOffsets));
        return;
    }
    const CarPart *front = Ride->GetPart(CARSLOT_FRONT_WHEEL);
    for (int w = 0; w < 4; w++)
    {
        // The wheel record's hub offsets are its two floats after the wheel number (the number
        // itself is an integer, not an offset).
        const WheelTuning &record = CarType->PhysicsData.Base.Wheels[w];
        // The stored offsets are negated for drawing: a hub offset of 0.02 becomes -0.02.
        WheelHubOffsets[w][0] = -record.HubOffset;
        WheelHubOffsets[w][1] = -record.WideHubOffset;
        // All four wheels take the spinner offset of the front wheel part, including the rear
        // ones.
        if (front != nullptr) SpinnerOffsets[w][0] = SpinnerOffsets[w][1] = AttributeFloat(front, "SPINNEROFFSET");
        const CarPart *rim = Ride->GetPart(w < 2 ? CARSLOT_FRONT_WHEEL : CARSLOT_REAR_WHEEL);
        // The tuned radius applies only to a wheel part of level 1 or more. Stock wheels and
        // missing parts use the fixed stock radius.
        WheelRadius[w] = Level(rim) >= 1 ? record.Radius : kStockWheelRadius;
    }
}

// Gives 1 for a brake light, 0 for a headlight and -1 for any other marker. As 0 is a real answer,
// callers must test for below zero.
int GetLampMarkerKind(uint32_t nameHash)
{
    // LEFT_, CENTRE_ and RIGHT_BRAKELIGHT; CENTRE_, RIGHT_ and LEFT_HEADLIGHT.
    static const uint32_t brakeHashes[3] = {0x31A66786u, 0xA2A2FC7Cu, 0xBF700A79u};
    static const uint32_t headHashes[3] = {0x7A5BCF69u, 0xD09091C6u, 0x9DB90133u};
    for (int i = 0; i < 3; i++)
    {
        if (nameHash == brakeHashes[i]) return 1;
        if (nameHash == headHashes[i]) return 0;
    }
    return -1;
}

void CarRenderInfo::BuildLightFlares()
{
    // Starting from zero lets the list be rebuilt without doubling the flares.
    NumFlares = 0;
    for (int n = 0; n < CAR_RENDER_SLOTS; n++)
    {
        // Only the finest model of the first set is searched, so lamps repeated in coarser levels
        // do not add second flares.
        const eModel *m = PartModels[n][0][0];
        if (m == nullptr) continue;
        for (ePositionMarker *k = m->GetNextPositionMarker(nullptr); k != nullptr; k = m->GetNextPositionMarker(k))
        {
            const int brake = GetLampMarkerKind(k->NameHash);
            // Once the array is full, further lamps are passed over, so with too many markers the
            // lower part slots win.
            if (brake < 0 || NumFlares >= CAR_MAX_FLARES) continue;
            bMatrix4 mm;
            GetMarkerMatrix(k, &mm);
            CarLightFlare &f = Flares[NumFlares++];
            f.NameHash = k->NameHash;
            // Positions are stored relative to ReferencePoint, which therefore has to be set
            // before this function runs.
            f.Position[0] = mm.v3.x - ReferencePoint.x;
            f.Position[1] = mm.v3.y - ReferencePoint.y;
            f.Position[2] = mm.v3.z - ReferencePoint.z;
            f.Position[3] = 0.0f;
            f.Direction[0] = mm.v1.x;
            f.Direction[1] = mm.v1.y;
            f.Direction[2] = mm.v1.z;
            f.Brake = (uint8_t)brake;
            f.Kind = 4;
        }
    }
}

void CarRenderInfo::SetupMarkerLists()
{
    for (int n = 0; n < CAR_RENDER_SLOTS; n++)
    {
        const eModel *m = PartModels[n][0][0];
        // Hidden parts give no emitter positions. BuildLightFlares makes no such test, so a hidden
        // part can still contribute a flare.
        if (m == nullptr || !Ride->IsVisible(n)) continue;
        for (ePositionMarker *k = m->GetNextPositionMarker(nullptr); k != nullptr; k = m->GetNextPositionMarker(k))
        {
            const int list = MarkerList(k->NameHash);
            if (list < 0) continue;
            const bVector3 p = GetMarkerPosition(k);
            AddEmitterPosition(list, p.x, p.y, p.z, k);
            // A headlight marker goes into two lists, its own side's and the combined one:
            // LEFT_HEADLIGHT feeds 20 and 18. Brake lights do the same with 22 or 23 and 19.
            if (list == 20 || list == 21) AddEmitterPosition(18, p.x, p.y, p.z, k);
            if (list == 22 || list == 23) AddEmitterPosition(19, p.x, p.y, p.z, k);
        }
    }
}
