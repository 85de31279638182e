#pragma once
// The two effects scene characters carry: the flag girl's hand flares (one global effect: the
// particles of the world emitter group "XECH_FLAG_GIRL_FLARE", a light flare and a dynamic light
// per hand) and the blob shadow texture "CHARACTERSHADOW" drawn under a character's feet. Both
// live from a scene's initialisation to its destruction.
#include "base/bList.h"
#include "base/bVector.h"
#include "render/lighting/Lighting.h"

#include <cstdint>

struct TextureInfo;

class FlagGirlFlareEffect
{
  public:
    // Clones the emitters, sets up the two light records and registers the light group.
    FlagGirlFlareEffect();
    // Deletes the emitters and removes the light group.
    ~FlagGirlFlareEffect();
    FlagGirlFlareEffect(const FlagGirlFlareEffect &) = delete;
    FlagGirlFlareEffect &operator=(const FlagGirlFlareEffect &) = delete;

    // One hand's flare for this frame: a light flare ahead of the hand, the particles started at the
    // hand and the hand's light placed there.
    void Emit(int hand, const bVector3 &position, const bVector3 &direction, float dt);

    char Name[32];             // "Flag Girl Flare Lights"
    bPList Emitters;
    eDynamicLightNode LightGroup;
    eDynamicLight Lights[2];
    uint8_t LightsOn;
    float Angles[2];
    int32_t FlaresRefused;     // light flares the per-frame limit refused
};

// The flare emitters' group key: bStringHash("XECH_FLAG_GIRL_FLARE").
uint32_t FlagGirlFlareGroupKey();
// The light of a hand's flare: its colour word.
const uint32_t FLAG_GIRL_LIGHT_COLOUR = 0x80A991DF;

// Looks the shadow texture up and makes the flare effect unless it exists.
void CreateSceneEffects();
// Clears the texture and deletes the effect.
void DestroySceneEffects();
FlagGirlFlareEffect *GetFlagGirlFlareEffect();
TextureInfo *GetCharacterShadowTexture();
