/*
 * Holds one flare effect and one shadow texture pointer between CreateSceneEffects and
 * DestroySceneEffects; outside that span both getters return null. The effect has a light for each
 * hand but a single emitter list for both, so each Emit call moves all the emitters to its own
 * hand and updates them before it returns.
 */
#include "anim/scenes/SceneEffects.h"

#include "base/StringHash.h"
#include "base/bMatrix.h"
#include "render/packs/TextureInfo.h"
#include "render/particles/LightFlares.h"
#include "render/particles/Particles.h"

#include <cstring>
#include <new>

static FlagGirlFlareEffect *sFlareEffect;
static TextureInfo *sShadowTexture;

static const int FLARE_KIND = 1;
static const int FLARE_VIEW_MASK = 3;
static const uint8_t FLARE_TYPE = 14;
static const uint8_t FLARE_FLAGS = 2;
static const float FLARE_AHEAD = 0.4f;
static const float PARTICLE_SPEED = 2.0f;
static const float PARTICLE_BURST = -1.0f;
static const uint8_t POINT_LIGHT = 2;

uint32_t FlagGirlFlareGroupKey()
{
    return bStringHash("XECH_FLAG_GIRL_FLARE");
}

FlagGirlFlareEffect::FlagGirlFlareEffect() : LightsOn(0), Angles{0.0f, 120.0f}, FlaresRefused(0)
{
    std::strncpy(Name, "Flag Girl Flare Lights", sizeof(Name) - 1);
    Name[sizeof(Name) - 1] = 0;
    bMatrix4 identity;
    bIdentity(&identity);
    AcidCloneEmitters(FlagGirlFlareGroupKey(), identity, &Emitters);
    LightGroup.Enabled = 1;
    // The lights are members linked into the group's list, not heap objects, so the destructor
    // unlinks them and does not delete them.
    for (eDynamicLight &l : Lights)
    {
        std::memset(&l.Light, 0, sizeof(l.Light));
        l.Light.Type = POINT_LIGHT;
        LightGroup.Lights.AddTail(&l);
    }
    eAddDynamicLight(&LightGroup);
}

FlagGirlFlareEffect::~FlagGirlFlareEffect()
{
    AcidDeleteEmitterList(&Emitters);
    eRemoveDynamicLight(&LightGroup);
    for (eDynamicLight &l : Lights)
        l.Remove();
    // Emitters the list still names are detached from whatever holds them before they go.
    for (bPNode *n = Emitters.GetHead(); n != Emitters.EndOfList(); n = Emitters.GetHead())
    {
        if (n->GetObject() != nullptr) AcidDetachEmittersFromObject(n->GetObject());
        Emitters.Remove(n);
    }
}

void FlagGirlFlareEffect::Emit(int hand, const bVector3 &p, const bVector3 &d, float)
{
    if (hand < 0 || hand > 1) return;
    // The direction is not normalized here, so its length scales the offset: length 1 puts the
    // flare 0.4 ahead, length 2 puts it 0.8 ahead. The particles below use the unit vector and
    // keep their speed of 2.
    const bVector3 at = p + d * FLARE_AHEAD;
    if (eLightFlare *flare = eAllocFrameLightFlare(FLARE_KIND, FLARE_VIEW_MASK))
    {
        flare->PositionX = at.x;
        flare->PositionY = at.y;
        flare->PositionZ = at.z;
        flare->Type = FLARE_TYPE;
        flare->Flags = FLARE_FLAGS;
    }
    else
        FlaresRefused++; // the frame's flares are used up: this one is skipped
    bVector3 unit;
    bNormalize(&unit, d);
    for (bPNode *n = Emitters.GetHead(); n != Emitters.EndOfList(); n = n->GetNext())
    {
        AcidEmitter *e = static_cast<AcidEmitter *>(n->GetObject());
        if (e == nullptr || e->Data.Get() == nullptr) continue;
        // The matrix carries only the hand's position; the direction goes into Velocity.
        bIdentity(&e->Matrix);
        e->Matrix.v3 = bVector4(p.x, p.y, p.z, 1.0f);
        e->Velocity[0] = unit.x * PARTICLE_SPEED;
        e->Velocity[1] = unit.y * PARTICLE_SPEED;
        e->Velocity[2] = unit.z * PARTICLE_SPEED;
        // Updated inside the loop, while the emitter still has this hand's place; the other hand's
        // call overwrites both matrix and velocity.
        AcidGetWorldGroup()->UpdateEmitter(e, PARTICLE_BURST, nullptr);
    }
    LightsOn = 1;
    eLight &l = Lights[hand].Light;
    l.Enabled = 1;
    l.Colour = FLAG_GIRL_LIGHT_COLOUR;
    l.Position[0] = p.x;
    l.Position[1] = p.y;
    l.Position[2] = p.z;
    l.OuterRadius = 3.7f;
    l.InnerRadius = 0.0f;
    l.ConeAngle = 14000.0f;
    const float tenth = 10.0f;
    // A byte copy keeps the float's bit pattern, 0x41200000 for 10.0f, whatever type the field
    // has.
    std::memcpy(l.Unused56, &tenth, sizeof(tenth));
}

void CreateSceneEffects()
{
    sShadowTexture = eFindTextureInfo(bStringHash("CHARACTERSHADOW"));
    // A failed allocation leaves the pointer null, and a later call tries again.
    if (sFlareEffect == nullptr) sFlareEffect = new (std::nothrow) FlagGirlFlareEffect();
}

void DestroySceneEffects()
{
    sShadowTexture = nullptr;
    delete sFlareEffect;
    sFlareEffect = nullptr;
}

FlagGirlFlareEffect *GetFlagGirlFlareEffect() { return sFlareEffect; }
TextureInfo *GetCharacterShadowTexture() { return sShadowTexture; }
