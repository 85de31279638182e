/*
 * Builds the lighting record for a model or a whole view. Init collects the rig's key lights and
 * the lights gathered at the model's position, turns them into the model's frame and sums them
 * into the harmonic groups. InitFromTemplate gathers nothing and only rotates a finished record
 * into another frame. Both write the eye part through FillEyePart, and the two eBuild functions
 * run Init on a record from frame memory.
 */
#include "render/lighting/eLightContext.h"

#include "base/FrameMalloc.h"
#include "base/bAngle.h"
#include "render/engine/eMatrices.h"
#include "render/lighting/Lighting.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/ePlatformView.h"
#include "render/views/eView.h"

#include <cstring>

// Factors of the second-order spherical harmonic irradiance formula; AddIrradiance multiplies them
// by basis constants such as 0.282095.
static const float kC1 = 0.429043f, kC2 = 0.511664f, kC3 = 0.743125f, kC4 = 0.886227f, kC5 = 0.247708f;

// d(h, p) = (sin p cos h, sin p sin h, cos p) with the angles taken to 16-bit
// turns; a light at heading H and pitch P points along d(H + 180, 90 - P).
bVector3 eKeyLightDirection(float heading, float pitch)
{
    // Heading 0, pitch 0 gives h = 180 and p = 90 degrees, so (-1, 0, 0); pitch 90 gives (0, 0, 1)
    // at any heading.
    const int h = bDegToAng(heading + 180.0f), p = bDegToAng(90.0f - pitch);
    return bVector3(bSin(p) * bCos(h), bSin(p) * bSin(h), bCos(p));
}

// v R^T: a world direction taken into the frame whose rows are R's.
static bVector3 IntoFrame(const bMatrix4 &r, const bVector3 &v)
{
    // The translation row is not applied, so a point must have it subtracted first, as FillEyePart
    // does.
    return bVector3(bDot(v, r.v0.Vec3()), bDot(v, r.v1.Vec3()), bDot(v, r.v2.Vec3()));
}

static void FillEyePart(eLightContext *c, const bMatrix4 &model, const bMatrix4 *view, const bVector3 &eye)
{
    // Outside the front end both clamp limits are 2.78, so only the eye's direction survives; in
    // the front end an eye 20 units away is pulled in to 8.
    const float upper = eIsInFrontEnd() ? 8.0f : 2.78f;
    bVector3 e = IntoFrame(model, eye - model.v3.Vec3());
    const float length = bClamp(bLength(e), 2.78f, upper);
    bNormalize(&e, e);
    e *= length;
    c->EyePosition = bVector4(e.x, e.y, e.z, 1.0f);
    c->EyeVector = bVector4(e.x, e.y, e.z, 0.0f);
    bMatrix4 modelView;
    if (view != nullptr)
        bMatrix4Multiply(&modelView, model, *view);
    else
        modelView = model;
    for (int r = 0; r < 3; r++)
    {
        c->ModelView[r] = modelView.Row(r);
        c->ModelView[r].w = 0.0f;
    }
}

// Adds C times the irradiance terms of direction (x, y, z) to the ten groups.
static void AddIrradiance(bVector4 *g, const bVector3 &d, const bVector4 &c)
{
    const float x = d.x, y = d.y, z = d.z;
    // Slots run constant, x^2, y^2, z^2, xy, xz, yz, x, y, z. A light along +z fills only slots 0,
    // 3 and 9, with about 0.094, 0.469 and 0.5.
    const float terms[HARMONIC_GROUPS] = {
        0.282095f * kC4 - kC5 * 0.315392f * (3.0f * z * z - 1.0f),
        kC1 * 0.546274f * (x * x - y * y),
        -(kC1 * 0.546274f * (x * x - y * y)),
        kC3 * 0.315392f * (3.0f * z * z - 1.0f),
        2.0f * kC1 * 1.092548f * x * y,
        2.0f * kC1 * 1.092548f * x * z,
        kC1 * 1.092548f * y * z,
        2.0f * kC2 * 0.488603f * x,
        2.0f * kC2 * 0.488603f * y,
        2.0f * kC2 * 0.488603f * z,
    };
    for (int i = 0; i < HARMONIC_GROUPS; i++) g[i] = g[i] + c * terms[i];
}

int eLightContext::Init(eLightContext *context, const eLightRig *rig, const bMatrix4 *model, const bMatrix4 *view,
                        const bVector3 &eye, const eView *cameraView)
{
    if (context == nullptr || model == nullptr || rig == nullptr) return 0;
    // The harmonic groups are accumulated below and SunMatrix is not written here, so both rely on
    // starting from zero.
    std::memset(context, 0, sizeof(*context));
    FillEyePart(context, *model, view, eye);

    enum
    {
        MAX_LIGHTS = 3 + 16,
    };
    bVector3 directions[MAX_LIGHTS];
    bVector3 colours[MAX_LIGHTS];
    int n = 0;
    const bMatrix4 *cameraMatrix = view;
    // The view's own camera wins over the view matrix; with neither, a camera-relative light keeps
    // its world direction.
    if (cameraView != nullptr && cameraView->GetCamera() != nullptr) cameraMatrix = &cameraView->GetCamera()->matrix;
    for (const eLightRigLight &k : rig->Lights)
    {
        bVector3 d = eKeyLightDirection(k.Heading, k.Pitch);
        if (k.CameraRelative != 0 && cameraMatrix != nullptr)
        {
            // v = (-y, -z, x) times the transposed rotation of the camera matrix.
            const bVector3 v(-d.y, -d.z, d.x);
            d = IntoFrame(*cameraMatrix, v);
        }
        directions[n] = d;
        // Scaled to 0..255 to match the byte colours of the gathered lights; the shared loop below
        // divides both by 255.
        colours[n] = bVector3(k.Red, k.Green, k.Blue) * (k.Intensity * 255.0f);
        n++;
    }

    const bVector3 position = model->v3.Vec3();
    eLightList list;
    int count = eGatherLights(&list, position);
    // The gatherer can list up to 24 lights, but the arrays have 16 places after the three key
    // lights, so the count is cut before they are filled.
    if (count > 16) count = 15;
    for (int i = 0; i < count; i++)
    {
        const eLight *l = list.Lights[i];
        const bVector3 lightPosition(l->Position[0], l->Position[1], l->Position[2]);
        const bVector3 rgb((float)(l->Colour & 0xFF), (float)((l->Colour >> 8) & 0xFF),
                           (float)((l->Colour >> 16) & 0xFF));
        float scale = 0.75f * list.Weights[i];
        if (l->Type == LIGHT_TYPE_SPOT)
        {
            // The sine shifted by a quarter turn is the cosine of half the cone angle. A 120
            // degree cone gives c = 0.5, so the light is full on the axis (t = 1), half at t =
            // 0.75 and zero from t = 0.5 outward.
            const float c = bSinRadians(l->ConeAngle * 0.5f + bHALF_PI);
            bVector3 toModel;
            bNormalize(&toModel, position - lightPosition);
            const float t = bDot(toModel, bVector3(l->Direction[0], l->Direction[1], l->Direction[2]));
            scale *= t > c ? (t - c) / (1.0f - c) : 0.0f;
        }
        directions[n] = lightPosition - position;
        colours[n] = rgb * scale;
        n++;
    }

    bVector4 lights[MAX_LIGHTS];
    for (int i = 0; i < n; i++)
    {
        // Normalizing after the turn removes both the distance to a gathered light and any scale
        // in the model matrix.
        bNormalize(&directions[i], IntoFrame(*model, directions[i]));
        const bVector3 c = colours[i] * (1.0f / 255.0f);
        lights[i] = bVector4(c.x, c.y, c.z, 0.29f * c.x + 0.54f * c.y + 0.17f * c.z);
    }
    // The rig loop ran first, so entries 0 to 2 are the key lights; gathered lights reach the
    // record only through the harmonic groups.
    for (int i = 0; i < 3; i++)
    {
        context->KeyColours[i] = bVector4(lights[i].x, lights[i].y, lights[i].z, 0.0f);
        for (int r = 0; r < 3; r++) context->KeyDirections[r][i] = directions[i][r];
    }
    bVector4 *g = context->Harmonic;
    for (int i = 0; i < n; i++)
    {
        AddIrradiance(g, directions[i], lights[i]);
        // A negative light of 5% from the opposite side leaves the constant and quadratic terms at
        // 0.95 and raises the linear ones to 1.05.
        AddIrradiance(g, -directions[i], lights[i] * -0.05f);
    }
    // Rescales the luminance channel alone so that its ten values form a vector of length 0.8; an
    // unlit record stays zero instead of dividing by zero.
    float length2 = 0.0f;
    for (int i = 0; i < HARMONIC_GROUPS; i++) length2 += g[i].w * g[i].w;
    if (length2 > 0.0f)
    {
        const float s = 0.8f / bSqrt(length2);
        for (int i = 0; i < HARMONIC_GROUPS; i++) g[i].w *= s;
    }
    return 1;
}

// The groups hold E(n) = g1 x^2 + g2 y^2 + g3 z^2 + g4 xy + g5 xz + g6 yz +
// g7 x + g8 y + g9 z + g0 per channel; a frame turn R takes the quadratic part
// M to R M R^T and the linear part L to R L.
void eLightContext::InitFromTemplate(eLightContext *context, const bMatrix4 *model, const bMatrix4 *view,
                                     const bVector3 &eye, const eLightContext *source)
{
    // The source must be a different record whose directions are in world space, such as one built
    // with an identity model. Colours, SunMatrix and group 0 carry over, as rotation does not
    // change them.
    std::memcpy(context, source, sizeof(*context));
    const bMatrix4 &r = *model;
    for (int i = 0; i < 3; i++)
    {
        const bVector3 d(source->KeyDirections[0][i], source->KeyDirections[1][i], source->KeyDirections[2][i]);
        const bVector3 t = IntoFrame(r, d);
        for (int row = 0; row < 3; row++) context->KeyDirections[row][i] = t[row];
    }
    const bVector4 *g = source->Harmonic;
    bVector4 *out = context->Harmonic;
    for (int channel = 0; channel < 4; channel++)
    {
        // Each cross term is split over two mirrored entries to make M symmetric: g4 = 0.6 becomes
        // 0.3 twice, and the doubling below restores it.
        float m[3][3] = {{g[1][channel], g[4][channel] * 0.5f, g[5][channel] * 0.5f},
                         {g[4][channel] * 0.5f, g[2][channel], g[6][channel] * 0.5f},
                         {g[5][channel] * 0.5f, g[6][channel] * 0.5f, g[3][channel]}};
        const float l[3] = {g[7][channel], g[8][channel], g[9][channel]};
        float rm[3][3], rmr[3][3], rl[3];
        for (int a = 0; a < 3; a++)
        {
            rl[a] = 0.0f;
            for (int b = 0; b < 3; b++)
            {
                rm[a][b] = 0.0f;
                for (int k = 0; k < 3; k++) rm[a][b] += r(a, k) * m[k][b];
                rl[a] += r(a, b) * l[b];
            }
        }
        for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++)
            {
                rmr[a][b] = 0.0f;
                for (int k = 0; k < 3; k++) rmr[a][b] += rm[a][k] * r(b, k);
            }
        out[1][channel] = rmr[0][0];
        out[2][channel] = rmr[1][1];
        out[3][channel] = rmr[2][2];
        out[4][channel] = rmr[0][1] * 2.0f;
        out[5][channel] = rmr[0][2] * 2.0f;
        out[6][channel] = rmr[1][2] * 2.0f;
        out[7][channel] = rl[0];
        out[8][channel] = rl[1];
        out[9][channel] = rl[2];
    }
    // Must follow the copy, which brought in the source's eye and model-view rows.
    FillEyePart(context, *model, view, eye);
}

void eBuildViewLightContext(eView *view)
{
    view->LightContext = nullptr;
    const Camera *camera = view->GetCamera();
    if (camera == nullptr) return;
    eLightContext *context = (eLightContext *)FrameMalloc((int)sizeof(eLightContext));
    if (context == nullptr) return;
    bMatrix4 identity;
    bIdentity(&identity);
    // Ten units behind the camera and four up: a camera at the origin looking along +x gives (-10,
    // 0, 4).
    const bVector3 eye = camera->position.Vec3() - camera->direction.Vec3() * 10.0f + bVector3(0.0f, 0.0f, 4.0f);
    eLightContext::Init(context, eGetDefaultLightRig(), &identity, &view->PlatformView->ViewMatrix, eye, view);
    // Set after Init, which clears the whole record.
    eCreateLookAtMatrix(&context->SunMatrix, eGetSunDirection(), bVector3(0, 0, 0), bVector3(0, 0, 1));
    view->LightContext = context;
}

eLightContext *eBuildModelLightContext(eView *view, const bMatrix4 *matrix)
{
    if (view == nullptr) return nullptr;
    eLightContext *context = (eLightContext *)FrameMalloc((int)sizeof(eLightContext));
    if (context == nullptr) return nullptr;
    bMatrix4 identity, viewMatrix;
    bIdentity(&identity);
    eCopyViewMatrix(&viewMatrix, view);
    const Camera *camera = view->GetCamera();
    const bVector3 eye = camera != nullptr ? camera->position.Vec3() : bVector3(0, 0, 0);
    // The matrix also decides where lights are gathered: at its translation, or at the world
    // origin for the identity.
    eLightContext::Init(context, eGetDefaultLightRig(), matrix != nullptr ? matrix : &identity, &viewMatrix, eye, view);
    return context;
}
