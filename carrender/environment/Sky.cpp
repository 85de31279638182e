/*
 * Draws a sky dome centred on the camera in player and environment-map views and, while the
 * animated sky is on, steps its textures through a cycle of pairs. TheSkyState and SkyTextureTable
 * carry everything between the calls. SkyUpdate does nothing until SkyInitForWorld has run; its
 * first racing step with a load requested then sets up the models and raises Active, without which
 * SkyRender draws nothing. SkyUnload undoes this, so each new world needs SkyInitForWorld again.
 */
#include "carrender/environment/Sky.h"

#include "base/FrameMalloc.h"
#include "base/StringHash.h"
#include "base/WorldTime.h"
#include "base/bMatrix.h"
#include "render/engine/RenderOptions.h"
#include "render/packs/Solids.h"
#include "render/packs/StreamingPack.h"
#include "render/packs/StreamingPackLoads.h"
#include "render/packs/TextureInfo.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"
#include "world/scenery/SectionScenery.h"

#include <cstring>

SkyState TheSkyState;
uint32_t SkyTextureTable[8];
int AnimatedSkyOption = 0;

// World time in seconds: fades fall due at 60, 360, 660 and so on, so a full tour of the four
// texture pairs takes 1200 seconds.
static const int kCyclePeriod = 300;
static const int kFadeStartSecond = 60;
// Static because TheSkyState.Replacements keeps pointing at this table after SkyRender returns.
static eReplacementTexture sReplacements[2];
static bool sTexturesStreamed;

bool IsAnimatedSkyOn() { return AnimatedSkyOption != 0 && IsSkyMorphEnabled(); }

static void FillTextureTable()
{
    // Even entries are dome textures and the odd entry after each is its cap. The last pair
    // repeats entries 2 and 3, so streaming the first six covers every name.
    static const char *const kNames[8] = {"SKY_SUNRISE_A", "SKY_SUNRISE_A_CAP", "SKY_NIGHT_A", "SKY_NIGHT_A_CAP",
                                          "SKY_SUNSET_A",  "SKY_SUNSET_A_CAP",  "SKY_NIGHT_A", "SKY_NIGHT_A_CAP"};
    for (int i = 0; i < 8; i++) SkyTextureTable[i] = bStringHash(kNames[i]);
}

void SkyInitForWorld() { TheSkyState.WorldAllows = 1; }

// Takes effect only while Resolved is 0, that is, before the first setup or after SkyUnload.
void SkyRequestLoad() { TheSkyState.LoadRequested = 1; }

void SkyLoadTextures()
{
    FillTextureTable();
    sTexturesStreamed = eLoadStreamingTextures(SkyTextureTable, 6, nullptr, nullptr, 0);
    eWaitForStreamingTexturePack(nullptr);
}

void SkyUnload()
{
    SkyState &s = TheSkyState;
    // The flag skips the release when streaming failed or was already undone; the count must match
    // the six requested in SkyLoadTextures.
    for (int i = 0; i < 6 && sTexturesStreamed; i++) eUnloadStreamingTexture(SkyTextureTable[i]);
    sTexturesStreamed = false;
    if (s.Dome != nullptr) s.Dome->UnInit();
    if (s.EnvMapDome != nullptr) s.EnvMapDome->UnInit();
    s.LoadRequested = 1;
    s.Resolved = s.Phase = s.BlendDirection = s.Active = s.PairIndex = 0;
    s.FadeTimer = s.Blend = 0.0f;
    s.WorldAllows = 0;
}

// Returns 1 once the model has a solid, including from an earlier call, and 0 when there is no
// model or the solid can't be found.
int SkyLoadModel(eModel *model, uint32_t solidHash)
{
    if (model == nullptr) return 0;
    if (model->NameHash != 0) return 1;
    if (eFindSolid(solidHash) == nullptr) return 0;
    model->Init(solidHash);
    // The track does not draw its own copy of the dome.
    if (FindSceneryInstanceByModelKey(solidHash) != nullptr) ReleaseSceneryModelSet(FindSceneryModelByKey(solidHash));
    return 1;
}

void SkyLoadModels()
{
    SkyState &s = TheSkyState;
    if (s.Dome == nullptr) s.Dome = eNewModel();
    if (s.EnvMapDome == nullptr) s.EnvMapDome = eNewModel();
    SkyLoadModel(s.Dome, SKY_DOME_SOLID);
    SkyLoadModel(s.EnvMapDome, SKY_ENVMAP_DOME_SOLID);
}

void SkyUpdate()
{
    SkyState &s = TheSkyState;
    if (!eIsRacing() || s.WorldAllows == 0) return;
    const int second = (int)gWorldTime.Seconds % kCyclePeriod;
    // This holds for every frame of that second, so the idle test keeps a running fade from
    // restarting.
    if (second == kFadeStartSecond && s.Phase == SKY_PHASE_IDLE) s.Phase = SKY_PHASE_ADVANCE;
    if (s.Resolved == 0 && s.LoadRequested != 0)
    {
        FillTextureTable();
        SkyLoadModels();
        s.Active = s.Resolved = 1;
    }
    if (!IsAnimatedSkyOn()) return;
    if (s.Phase == SKY_PHASE_ADVANCE)
    {
        // Steps by a whole pair and wraps: 0, 2, 4, 6, then 8 & 7 = 0.
        s.PairIndex = (s.PairIndex + 2) & 7;
        s.Phase = SKY_PHASE_FADE;
    }
    else if (s.Phase == SKY_PHASE_FADE)
    {
        s.FadeTimer += gWorldTime.TimeStep;
        const float progress = s.FadeTimer / SKY_FADE_SECONDS < 1.0f ? s.FadeTimer / SKY_FADE_SECONDS : 1.0f;
        // Runs from 0.5 to 1 over the fade, and SkyGetBlend mirrors it when BlendDirection is 0.
        s.Blend = 0.5f + 0.5f * progress;
        if (s.FadeTimer > SKY_FADE_SECONDS)
        {
            s.Blend = 0.0f;
            s.FadeTimer = 0.0f;
            s.Phase = SKY_PHASE_IDLE;
            // Flipping the direction as Blend drops to 0 keeps SkyGetBlend continuous: with
            // direction 0 it ends at 1 - 1 = 0, then reads Blend = 0 directly.
            s.BlendDirection ^= 1;
        }
    }
}

int SkyRender(eView *view)
{
    SkyState &s = TheSkyState;
    if (s.Active == 0 || view == nullptr) return 0;
    const int index = (int)view->ViewIndex;
    const bool player = index >= 1 && index <= 3, envMap = index >= 16 && index <= 21;
    if (!player && !envMap) return 0;
    const bool animated = IsAnimatedSkyOn();
    sReplacements[0] = {bStringHash("SKY_SUNRISE_A"), animated ? SkyTextureTable[s.PairIndex & 7] : bStringHash("SKY_NIGHT_A"),
                        EREPLACEMENT_LOOK_UP, nullptr};
    sReplacements[1] = {bStringHash("SKY_SUNRISE_A_CAP"),
                        animated ? SkyTextureTable[(s.PairIndex + 1) & 7] : bStringHash("SKY_NIGHT_A_CAP"),
                        EREPLACEMENT_LOOK_UP, nullptr};
    s.Replacements = sReplacements;
    if (s.Dome != nullptr) s.Dome->AttachReplacementTextureTable(sReplacements, 2);
    bMatrix4 *m = (bMatrix4 *)FrameMallocMatrices(1);
    if (m == nullptr) return 0;
    const Camera *camera = view->GetCamera();
    eModel *dome = player ? s.Dome : s.EnvMapDome;
    if (dome == nullptr) return 0;
    float scale = player ? 1.0f : SKY_SMALL_VIEW_SCALE;
    if (envMap) scale *= SKY_SMALL_VIEW_SCALE;
    // A player view that sees less far than the dome reaches (the rear-view mirror's) gets the
    // dome shrunk to lie inside its far plane, else every bit of it would be clipped away.
    const float radius = dome->Solid != nullptr ? dome->Solid->Sphere[3] : 0.0f;
    // Without a solid the radius is 0, which skips the shrink and its division. For radius 1000
    // and far clip 400 the scale becomes 0.4 times the share.
    if (player && camera != nullptr && radius > 0.0f && radius * scale > SKY_FAR_PLANE_SHARE * camera->farClip)
        scale = SKY_FAR_PLANE_SHARE * camera->farClip / radius;
    bIdentity(m);
    m->v0.x = m->v1.y = m->v2.z = scale;
    // Moving the dome with the camera keeps it equally distant wherever the view goes.
    if (camera != nullptr) m->v3 = bVector4(camera->position.x, camera->position.y, camera->position.z, 1.0f);
    view->RenderModel(dome, m, nullptr, 0);
    return 1;
}

float SkyGetBlend() { return TheSkyState.BlendDirection == 1 ? TheSkyState.Blend : 1.0f - TheSkyState.Blend; }

// Needs no clamp, as SkyUpdate zeroes the timer in the same step that passes the limit.
float SkyGetFadeProgress() { return TheSkyState.FadeTimer / SKY_FADE_SECONDS; }

bool SkyIsFading() { return TheSkyState.Phase == SKY_PHASE_FADE; }

int SkyGetTextureIndex() { return TheSkyState.PairIndex; }

static void GetSkyState(eSkyState *out)
{
    // The length comes from the destination, which must not be larger than the eight-entry table.
    memcpy(out->TextureHashes, SkyTextureTable, sizeof(out->TextureHashes));
    out->Index = SkyGetTextureIndex();
    out->Phase = SkyGetFadeProgress();
    // Switching the option off mid-fade leaves Phase at SKY_PHASE_FADE, hence the second test.
    out->Morphing = SkyIsFading() && IsAnimatedSkyOn();
}

void InstallSkyLinks()
{
    gRenderPassLinks.RenderSky = [](eView *view) { SkyRender(view); };
    gRenderPassLinks.UpdateSkyTimeOfDay = SkyUpdate;
    gRenderPassLinks.GetSkyState = GetSkyState;
}
