#pragma once
// The post-processing passes: after the player view a chain of full-screen
// passes reworks the back buffer (motion blur, light streaks with decaying
// trails, horizon fog, rain drops, tint, depth of field, a bleach-bypass
// colour grade, over-bright glow). Each reads a screen copy or a half-size
// target and writes another; the last active pass writes the back buffer.
// The road-reflection blur and the exposure follower live here too.
#include <cstdint>

class RenderSurface;
class RenderBaseTexture;

// One filter tap: its weight and its offset in source texels.
struct eFilterTap
{
    float Weight;
    float X, Y;
};

extern const eFilterTap kCopyTaps[1];
extern const eFilterTap kHorizontalBlurTaps[4];
extern const eFilterTap kVerticalBlurTaps[4];
extern const eFilterTap kBoxDownSampleTaps[4];
extern const eFilterTap kOverBrightInputTaps[1];

// Per frame: which passes run.
struct ePostPassFlags
{
    bool LightStreaks;
    bool HorizonFog;
    bool Tint;
    bool Rain;
    bool DepthOfField;
    bool BleachBypass;
};
ePostPassFlags eGetPostPassFlags();

// The screen passes' tools.
void eFilterPass(RenderSurface *dest, RenderBaseTexture *source, int taps, const eFilterTap *table, bool overBright);
// Mode 5: depth of field from two sources; 1..4: the filter with that many
// sources weighted by the colours' bytes / 255.
void eComposePass(RenderSurface *dest, int mode, RenderBaseTexture *const *sources, const uint32_t *colours,
                  bool blend, int sourceBlend, int destBlend, uint32_t vertexColour);
void eScreenFilterPass(RenderSurface *dest, RenderBaseTexture *source, int effect, float blend, int pass);
void eFullScreenColourQuad(RenderSurface *dest, RenderBaseTexture *texture, uint32_t colour, bool blend,
                           int sourceBlend, int destBlend, bool minimal);
// Taps k = 0..count - 1 of the source, each tap's quad edges (left, top, right,
// bottom) moved by -k times the four edge offsets.
void eDirectionalBlur(RenderSurface *dest, RenderBaseTexture *source, int count, const float *weights,
                      const float *edgeOffsets);

void eBlurRoadReflection();
void eMotionBlurPass();
void eLightStreakPass();
// The chain after the player view.
void ePostProcessPasses();
void eUpdateExposure();
void eFillGradeTextures();

// The exposure follower and its two derived integers.
float eGetExposure();
int eGetStreakStrength();
int eGetOverBrightOffset();
void eResetPostProcessState();

// The motion-blur amount of a speed and speed factor (0.65 at most), and the factor's step toward its target.
float eMotionBlurAmount(float speed, float factor);
float eStepMotionBlurFactor(float factor, bool target);
float eGetMotionBlurFactor();
// The edge offsets (left, top, right, bottom) of a camera velocity seen through a view matrix.
struct bMatrix4;
struct bVector3;
void eMotionBlurEdges(const bVector3 &velocity, const bMatrix4 &view, float *edges);
// A tint channel: ((c / 128 - 1) x strength + 1) x 127.5.
float eTintChannel(int colour, float strength);
// The grade curves: the gain g(c, p) about the pivot and the ramp's blue b(c).
float eGradeGain(float c, float p, float pivot);
float eGradeRamp(float c);
// Passes drawn by the last post-processing chain (for tests).
int eGetPostPassesDrawn();
