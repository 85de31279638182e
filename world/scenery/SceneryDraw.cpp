/*
 * Collects the visible scenery of a view into a fixed list and then draws it. BeginSceneryView
 * empties the view's list and fetches its camera; CollectSectionScenery then walks a section's box
 * tree and appends the instances that pass the visibility and size tests; DrawCollectedScenery or
 * ForEachCollectedScenery goes through the result. Each view has its own static context, so the
 * three steps must use the same view number and run in that order.
 */
#include "world/scenery/SceneryDraw.h"

#include "base/FrameMalloc.h"
#include "base/bMatrix.h"
#include "base/bVector.h"
#include "world/scenery/SceneryInstance.h"
#include "world/scenery/SectionScenery.h"

#include <cmath>
#include <cstring>

static SceneryDrawContext sContexts[SCENERY_VIEW_COUNT];

SceneryDrawContext *GetSceneryDrawContext(int view)
{
    if (view < 0 || view >= SCENERY_VIEW_COUNT)
        return nullptr;
    return &sContexts[view];
}

bool BeginSceneryView(int view)
{
    SceneryDrawContext *c = GetSceneryDrawContext(view);
    if (c == nullptr)
        return false;
    c->View = view;
    c->Count = 0;
    std::memset(&c->Info, 0, sizeof(c->Info));
    // Set before the hook runs, so -1 remains if the hook does not fill it in. On failure the list
    // is already empty, and drawing the view does nothing.
    c->Info.VisibilityBit = -1;
    return gWorldRenderLinks.GetViewInfo != nullptr && gWorldRenderLinks.GetViewInfo(view, &c->Info);
}

float ProjectedSize(const SceneryDrawContext &context, const bVector3 &position, float radius)
{
    return ProjectedSizeInView(context.Info, position, radius);
}

float ProjectedSizeInView(const WorldViewInfo &v, const bVector3 &position, float radius)
{
    const bVector3 camera(v.CameraX, v.CameraY, v.CameraZ);
    const bVector3 direction(v.DirectionX, v.DirectionY, v.DirectionZ);
    const bVector3 toPoint = position - camera;
    // A sphere lying wholly behind the camera plane has size 0.
    if (bDot(toPoint, direction) < -radius)
        return 0.0f;
    const float d = bLength(toPoint) - radius;
    // Caps the size at the projection scale and keeps the division below away from zero and
    // negative distances. With radius 10 and scale 500, a distance of 110 gives 50, and 20 or less
    // gives 500.
    if (radius >= d)
        return v.ProjectionScale;
    return radius * v.ProjectionScale / d;
}

static int GetVisibleState(int view, const float *min, const float *max)
{
    if (gWorldRenderLinks.GetVisibleState == nullptr)
        return SCENERY_INSIDE;
    const bVector3 a(min[0], min[1], min[2]), b(max[0], max[1], max[2]);
    return gWorldRenderLinks.GetVisibleState(view, &a, &b);
}

static void Append(SceneryDrawContext *c, uint32_t model, int state, bMatrix4 *matrix, SceneryInstance *instance)
{
    // A full list drops further instances without a message.
    if (c->Count >= SCENERY_DRAW_CAPACITY)
        return;
    SceneryDrawEntry &e = c->Entries[c->Count++];
    e.Model = model;
    e.State = (uint32_t)state;
    e.Matrix = matrix;
    e.Instance = instance;
}

// The model an instance is drawn with at projected size b, or 0 when it is too
// small for the view or has no model there.
static uint32_t ChooseModel(const SceneryDrawContext *c, const SceneryInstance *instance, const SceneryModel *set,
                            float b)
{
    const uint32_t flags = c->Info.Flags;
    if (flags & 0x1800)
    {
        if (b < 32.0f)
            return 0;
        // These views normally take the second model; the instance flag swaps the choice. Either
        // may be 0, which the caller treats as nothing to draw.
        return (instance->Flags & SCENERY_FLAG_SECOND_MODEL) ? set->GetModel() : set->GetSecondModel();
    }
    if (flags & 0x20)
        return b >= 16.0f ? set->GetModel() : 0;
    const int level = gWorldRenderLinks.GetRendererLevel != nullptr ? gWorldRenderLinks.GetRendererLevel() : 0;
    if (level >= 3)
        return b >= 23.0f ? set->GetModel() : 0;
    if (b < 17.0f)
        return 0;
    float g = 0.0f;
    float size = 0.0f, lodCount = 0.0f, lodScale = 0.0f;
    if (set->GetLowDetailModel() != 0 && gWorldRenderLinks.GetModelDetail != nullptr &&
        gWorldRenderLinks.GetModelDetail(set->GetLowDetailModel(), &size, &lodCount, &lodScale))
    {
        // A size up to 39 reaches the limit of 4 at once. Otherwise the projected size decides: b
        // = 30 with lodScale 5 gives 30 / 6 = 5, enough for the low detail model in mode 2, while
        // b = 20 gives 3.3 and keeps the normal one.
        if (size <= 39.0f)
            g = 4.0f;
        else if (lodCount > 0.0f)
            g = b / bMax(lodScale, 6.0f);
    }
    const int mode = gWorldRenderLinks.GetRendererMode != nullptr ? gWorldRenderLinks.GetRendererMode() : 0;
    return (g >= 4.0f && mode == 2) ? set->GetLowDetailModel() : set->GetModel();
}

static void AddLightFlares(const SceneryDrawContext *c, uint32_t model, const bMatrix4 &matrix)
{
    if ((c->View != 1 && c->View != 2) || gWorldRenderLinks.GetModelLightPoint == nullptr ||
        gWorldRenderLinks.AddLightFlare == nullptr)
        return;
    bVector3 local;
    int kind = 0;
    for (int i = 0; gWorldRenderLinks.GetModelLightPoint(model, i, &local, &kind); i++)
    {
        bVector3 position, direction;
        bMulMatrixVector3(&position, matrix, local);
        // The point's own position, turned by the matrix, serves as its direction, so a flare
        // faces away from the model's origin.
        bMulMatrixDirection(&direction, matrix, local);
        bNormalize(&direction, direction);
        gWorldRenderLinks.AddLightFlare(c->View, &position, &direction, kind == 3);
    }
}

static void CollectInstance(const SectionScenery *section, SceneryInstance *instance, SceneryDrawContext *c,
                            int state)
{
    if (section->IsHiddenInView(instance, c->Info.VisibilityBit))
        return;
    // The XOR inverts the view-kind bits. For those, an instance lacking a bit the view has is
    // skipped; for other bits, an instance having one the view also has is skipped.
    if ((instance->Flags ^ SCENERY_FLAG_VIEW_KINDS) & c->Info.Flags)
        return;
    // Instances of a node wholly inside need no box test of their own. Those of a partly visible
    // node keep that state even if their own box is inside.
    if (state == SCENERY_PARTLY && GetVisibleState(c->View, instance->BBoxMin, instance->BBoxMax) == SCENERY_OUTSIDE)
        return;
    const SceneryModel *set = section->GetModelOf(instance);
    if (set == nullptr)
        return;
    const bVector3 position(instance->Position[0], instance->Position[1], instance->Position[2]);
    const float b = ProjectedSize(*c, position, set->Radius + 6.0f);
    // ChooseModel asks for at least 16 in every branch, so this only ends hopeless cases early.
    if (b < 2.0f)
        return;
    const uint32_t model = ChooseModel(c, instance, set, b);
    if (model == 0)
        return;
    if (instance->Flags & SCENERY_FLAG_NO_MATRIX)
    {
        // With a null matrix the instance also skips the flip, the spin and the flares below.
        Append(c, model, state, nullptr, instance);
        return;
    }
    // The entry stores only this pointer, so the matrix must last until the view has been drawn.
    // If the allocation fails, the instance is left out.
    bMatrix4 *matrix = (bMatrix4 *)FrameMallocMatrices(1);
    if (matrix == nullptr)
        return;
    instance->GetMatrix(matrix);
    if (c->Info.Flags & 0x800)
        matrix->v2.z = -matrix->v2.z;
    if ((c->Info.Flags & 0x4000) && gWorldRenderLinks.IsModelSpinning != nullptr &&
        gWorldRenderLinks.IsModelSpinning(model) && gWorldCarRenderLinks.GetSpinRotation != nullptr)
    {
        // The angle depends only on the X position, so it is the same in each frame: 12.34 gives
        // 740, then 20. The hook gets a separate copy as its source because it writes into the
        // matrix.
        const float angle = std::fmod(std::trunc(instance->Position[0] * 60.0f), 360.0f);
        const bMatrix4 source = *matrix;
        gWorldCarRenderLinks.GetSpinRotation(c->View, matrix, angle, &source);
    }
    Append(c, model, state, matrix, instance);
    AddLightFlares(c, model, *matrix);
}

void CollectSectionScenery(SectionScenery *section, SceneryDrawContext *c)
{
    if (section->TreeNodeCount <= 0)
        return;
    // The tree was proved at load to name each node at most once.
    static int16_t sNodes[SCENERY_TREE_NODE_LIMIT];
    // The stacks are static and shared by all calls, so two walks must not run at the same time.
    static uint8_t sStates[SCENERY_TREE_NODE_LIMIT];
    const SceneryTreeNode *nodes = section->TreeNodes.Get();
    int top = 0;
    sNodes[top] = 0;
    sStates[top++] = SCENERY_PARTLY;
    while (top > 0)
    {
        top--;
        const SceneryTreeNode &node = nodes[sNodes[top]];
        int state = sStates[top];
        // A node wholly inside hands its state down, and its children skip the box test.
        if (state == SCENERY_PARTLY)
            state = GetVisibleState(c->View, node.BBoxMin, node.BBoxMax);
        if (state == SCENERY_OUTSIDE)
            continue;
        for (int i = 0; i < node.EntryCount; i++)
        {
            const int entry = node.Entries[i];
            // A negative entry is a child node, so -3 means node 3; zero and above are instances.
            // Node 0 is the root and cannot be named as a child.
            if (entry < 0)
            {
                sNodes[top] = (int16_t)-entry;
                sStates[top++] = (uint8_t)state;
            }
            else
            {
                CollectInstance(section, section->GetInstance(entry), c, state);
            }
        }
    }
}

// The section is ignored: the whole list of the view is drawn, so one call after collecting all
// sections is enough. The list is not emptied here.
void DrawCollectedScenery(SectionScenery *, int view, uint32_t flags)
{
    SceneryDrawContext *c = GetSceneryDrawContext(view);
    if (c == nullptr)
        return;
    const bVector3 camera(c->Info.CameraX, c->Info.CameraY, c->Info.CameraZ);
    for (int i = 0; i < c->Count; i++)
    {
        SceneryDrawEntry &e = c->Entries[i];
        uint32_t renderFlags = flags;
        if (e.State == SCENERY_INSIDE)
            renderFlags |= 4;
        bool localLight = false;
        if ((view < 16 || view > 21) && gWorldRenderLinks.IsModelLit != nullptr && gWorldRenderLinks.IsModelLit(e.Model))
        {
            const bVector3 p(e.Instance->Position[0], e.Instance->Position[1], e.Instance->Position[2]);
            const bVector3 d = p - camera;
            // Compares squared lengths, so the limit is 100 units from the camera.
            localLight = bDot(d, d) < 10000.0f;
        }
        if (gWorldRenderLinks.RenderModel != nullptr)
            gWorldRenderLinks.RenderModel(view, e.Model, e.Matrix, renderFlags, localLight);
        // Cleared on the instance itself, and also when there is no render hook.
        e.Instance->Flags &= (uint16_t)~SCENERY_FLAG_DRAWN;
    }
}

void ForEachCollectedScenery(SectionScenery *, int view, void (*function)(const SceneryDrawEntry &entry))
{
    const SceneryDrawContext *c = GetSceneryDrawContext(view);
    if (c == nullptr)
        return;
    for (int i = 0; i < c->Count; i++)
        function(c->Entries[i]);
}
