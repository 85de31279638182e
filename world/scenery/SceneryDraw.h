#pragma once
// The per-view scenery pass of a section: its instance tree is walked, each
// instance is culled by the view, by the view's visibility bit and by its
// projected size with level-of-detail thresholds, and the survivors are queued
// with an unpacked matrix; the queue is then drawn through the renderer.

#include "world/WorldLinks.h"

#include <cstdint>

struct bMatrix4;
struct bVector3;
struct SceneryInstance;
struct SectionScenery;

const int SCENERY_VIEW_COUNT = 22;
const int SCENERY_DRAW_CAPACITY = 512;

// Visibility states of a tree node or instance against the view.
enum
{
    SCENERY_OUTSIDE = 0,
    SCENERY_PARTLY = 1,
    SCENERY_INSIDE = 2,
};

struct SceneryDrawEntry
{
    uint32_t Model;          // render handle
    uint32_t State;          // SCENERY_PARTLY or SCENERY_INSIDE
    bMatrix4 *Matrix;        // null: drawn with the identity
    SceneryInstance *Instance;
};

struct SceneryDrawContext
{
    int32_t View;
    WorldViewInfo Info;
    SceneryDrawEntry Entries[SCENERY_DRAW_CAPACITY];
    int32_t Count;
};

// The context of a view 0..21 (null outside); BeginSceneryView fills its camera
// from the renderer and empties its list (false when the view is not drawn).
SceneryDrawContext *GetSceneryDrawContext(int view);
bool BeginSceneryView(int view);

// 0 when the sphere lies behind the camera; the full projection scale when the
// camera is within the radius; else radius x scale / (distance - radius).
float ProjectedSize(const SceneryDrawContext &context, const bVector3 &position, float radius);
float ProjectedSizeInView(const WorldViewInfo &view, const bVector3 &position, float radius);

// Walks the section's tree and fills the context's list.
void CollectSectionScenery(SectionScenery *section, SceneryDrawContext *context);
// Draws a view's list and clears the drawn mark of each instance.
void DrawCollectedScenery(SectionScenery *section, int view, uint32_t flags);
// Calls a function on every entry of a view's list.
void ForEachCollectedScenery(SectionScenery *section, int view, void (*function)(const SceneryDrawEntry &entry));
