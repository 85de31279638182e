#pragma once
// The sky dome of a race: the track's sky solid centred on the camera, its sky and cap textures
// swapped for those of the time of day. While the animated sky is on, every 300 s of world time
// (at second 60 of the period) the next pair of textures shows and cross-fades from the last
// over 20 s; the fade's blend also weights the fog of the day against the fog of the night.
#include <cstdint>

struct eModel;
struct eReplacementTexture;
struct eView;

enum
{
    SKY_PHASE_IDLE = 0,
    SKY_PHASE_ADVANCE = 2,
    SKY_PHASE_FADE = 4,
};

const uint32_t SKY_DOME_SOLID = 0xBE43EDBBu;
const uint32_t SKY_ENVMAP_DOME_SOLID = 0x72923C81u;
const float SKY_FADE_SECONDS = 20.0f;
const float SKY_SMALL_VIEW_SCALE = 0.004525f;
// A dome is drawn within this share of a player view's far plane.
const float SKY_FAR_PLANE_SHARE = 0.9f;

struct SkyState
{
    int32_t WorldAllows;
    int32_t LoadRequested;
    int32_t Resolved;
    int32_t Active;
    int32_t Phase;
    int32_t PairIndex;
    float FadeTimer;
    float Blend;
    int32_t BlendDirection;
    eModel *Dome;
    eModel *EnvMapDome;
    eReplacementTexture *Replacements; // two entries, on the main dome
};

extern SkyState TheSkyState;
// The eight texture hashes: (sky, cap) for sunrise, night, sunset, night.
extern uint32_t SkyTextureTable[8];
// The animated sky (no stored setting; off until something turns it on). The render option of
// the sky morph can only take it away.
extern int AnimatedSkyOption;
bool IsAnimatedSkyOn();

void SkyInitForWorld();
void SkyRequestLoad();
void SkyLoadTextures();
void SkyUnload();
int SkyLoadModel(eModel *model, uint32_t solidHash);
void SkyLoadModels();
// Once a frame, while racing: the time-of-day cycle (the world clock's seconds, its step).
void SkyUpdate();
// The dome in one view: the main dome in views 1-3, the environment-map dome in 16-21. The
// number of domes drawn (0 or 1).
int SkyRender(eView *view);
float SkyGetBlend();
float SkyGetFadeProgress();
bool SkyIsFading();
int SkyGetTextureIndex();

// The frame render's sky entries (the dome, the per-frame update, the cross-fade's state).
void InstallSkyLinks();
