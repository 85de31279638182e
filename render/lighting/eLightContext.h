#pragma once
// The per-model lighting record the model shaders read (448 bytes): three key
// lights from a light rig in model space, the eye in model space, the
// model-view rows, and an irradiance quadratic form that folds the key lights
// and the gathered point and spot lights into ten groups of {red, green, blue,
// luminance}.
#include "base/bMatrix.h"
#include "base/bVector.h"

#include <cstddef>
#include <cstdint>

struct eLightRig;
struct eView;

enum
{
    HARMONIC_GROUPS = 10,
};

struct eLightContext
{
    bVector4 KeyColours[3];      // {red, green, blue, 0}, 0..1
    bVector4 Zero48;
    float KeyDirections[3][4];   // column i: key light i's unit direction in model space
    bVector4 Zero112;
    bMatrix4 SunMatrix;          // view contexts only
    bVector4 EyePosition;        // model space, w 1
    bVector4 Zero208;
    bVector4 ModelView[3];       // rows 0..2 of model x view, fourth elements 0
    bVector4 EyeVector;          // model space, w 0
    bVector4 Harmonic[HARMONIC_GROUPS];

    // 0 without a context, model matrix or rig; else fills the context and returns 1.
    static int Init(eLightContext *context, const eLightRig *rig, const bMatrix4 *model, const bMatrix4 *view,
                    const bVector3 &eye, const eView *cameraView);
    // Copies a stored context and turns it into the model's frame, then fills the eye part.
    static void InitFromTemplate(eLightContext *context, const bMatrix4 *model, const bMatrix4 *view,
                                 const bVector3 &eye, const eLightContext *source);
};
static_assert(sizeof(eLightContext) == 448, "light context layout");
static_assert(offsetof(eLightContext, SunMatrix) == 128, "light context layout");
static_assert(offsetof(eLightContext, Harmonic) == 288, "light context layout");

// The direction a key light points along (heading and pitch in degrees).
bVector3 eKeyLightDirection(float heading, float pitch);

// A view's context of this frame, in frame memory (the view's pointer is
// cleared first, and stays null without a camera or memory).
void eBuildViewLightContext(eView *view);
// A model's context of this frame: the default rig's lights and those gathered at the model, for
// its matrix (null: identity) seen from the view's camera, in frame memory; null without a view or
// when the frame memory has run out (the arena records the shortfall).
eLightContext *eBuildModelLightContext(eView *view, const bMatrix4 *matrix);
