#include "carrender/WorldModelRender.h"

#include "anim/scenes/AnimSceneManager.h"
#include "race/coordinator/Player.h"
#include "race/world/SpaceNode.h"
#include "race/world/WorldModel.h"
#include "render/engine/RenderOptions.h"
#include "render/lighting/eLightContext.h"
#include "render/packs/ModelPool.h"
#include "render/passes/RenderFrame.h"
#include "render/passes/RenderPassLinks.h"
#include "render/views/Camera.h"
#include "render/views/eView.h"


static const int kSplitScreenViewMode = 3;
static const float kPixelSizeRadius = 35.0f;

// The model's transform: the node's world matrix (times the attached actor transform) or its own.
// False when the model is not drawn (an attached model without the crowd option).
static bool ModelTransform(WorldModel *w, bMatrix4 *out)
{
    if (w->Node == nullptr)
    {
        *out = w->Matrix;
        return true;
    }
    if (w->Node->Dirty) w->Node->UpdateWorldTransform();
    if (w->Attached != nullptr)
    {
        if (TheRenderOptions.CrowdEnable == 0) return false;
        bMatrix4Multiply(out, w->Node->World, *w->Attached);
        return true;
    }
    *out = w->Node->World;
    return true;
}

bool RenderWorldModel(WorldModel *w, eView *view, int flags)
{
    const bool reflection = (flags & WORLD_MODEL_REFLECTION_PASS) != 0;
    ModelInstance *model = reflection ? w->SecondModel : w->Model;
    if (model == nullptr || !model->HasGeometry()) return false;
    bMatrix4 m;
    if (!ModelTransform(w, &m)) return false;
    const bVector3 at(m.v3.x, m.v3.y, m.v3.z);
    if (view->GetProjectedSizeAt(at, kPixelSizeRadius) <= 1.0f) return false;
    bVector3 lo, hi;
    model->GetBoundingBox(&lo, &hi);
    if (w->Attached != nullptr)
    {
        // The box moves with the actor's translation for the test.
        const bVector3 t(w->Attached->v3.x, w->Attached->v3.y, w->Attached->v3.z);
        lo = lo + t;
        hi = hi + t;
    }
    if (view->BoxVisibility(lo, hi, &m) == 0) return false;
    if (reflection) m.v2.z = -m.v2.z;
    // A lit model is lit by its own surroundings: a light context filled for its matrix (with the
    // actor's place for a model on an actor) from the frame memory; without that memory it is not
    // drawn. Any other model is lit by the view's own lights.
    eLightContext *light = nullptr;
    if (w->Lit != 0)
    {
        light = eBuildModelLightContext(view, &m);
        if (light == nullptr) return false;
    }
    // Queued as the car renderer queues its models (the view keeps a frame copy of the matrix).
    view->RenderModel(static_cast<const eModel *>(model), &m, light, 0);
    return true;
}

// Whether the view's camera stands inside the model's box (in model space).
static bool CameraInside(WorldModel *w, eView *view)
{
    if (w->Model == nullptr || view->GetCamera() == nullptr) return false;
    bMatrix4 m, inverse;
    if (w->Node != nullptr)
    {
        if (w->Node->Dirty) w->Node->UpdateWorldTransform();
        m = w->Node->World;
    }
    else
        m = w->Matrix;
    bInvertMatrix(&inverse, m);
    const bVector4 &eye = view->GetCamera()->position;
    bVector3 p;
    bMulMatrixVector3(&p, inverse, bVector3(eye.x, eye.y, eye.z));
    bVector3 lo, hi;
    w->Model->GetBoundingBox(&lo, &hi);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void RenderWorldModels(eView *view, int flags)
{
    const bool split = eGetViewMode() == kSplitScreenViewMode;
    bTList<WorldModel> *list = GetWorldModelList();
    for (WorldModel *w = list->GetHead(); w != list->EndOfList(); w = w->GetNext())
    {
        if (w->Enabled == 0 || (split && w->SplitVisible == 0)) continue;
        if (w->HideInside != 0 && CameraInside(w, view)) continue;
        RenderWorldModel(w, view, flags);
    }
}

void RenderPlayerScene(eView *view, int flags)
{
    if (view == nullptr || !view->IsPlayerView()) return;
    const int index = view->GetPlayer();
    const Player *player = index < gPlayerCount ? gPlayers[index] : nullptr;
    if (player == nullptr || player->sceneCamera == 0) return;
    if (CAnimScene *scene = FindScene(player->sceneCamera))
        scene->RenderActors(view, (flags & WORLD_MODEL_REFLECTION_PASS) != 0);
}

void InstallWorldModelRenderLinks()
{
    gRenderPassLinks.RenderWorldModels = RenderWorldModels;
    gRenderPassLinks.RenderPlayerScene = RenderPlayerScene;
}
