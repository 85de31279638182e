/*
 * Turns a camera position into a list of track section numbers and draws their scenery for a view.
 * DrawTrackSections runs DrawViewSections for each view; that begins the view, stores the precull
 * cell in the view's draw context, asks GetSectionsSeenFrom for the numbers, then collects and
 * draws one section at a time. A view must begin successfully before its context is read.
 */
#include "world/sections/ViewSections.h"

#include "base/bVector.h"
#include "world/sections/PrecullScript.h"
#include "world/scenery/SceneryDraw.h"
#include "world/scenery/SectionScenery.h"
#include "world/sections/SectionSlotTable.h"
#include "world/sections/VisibleSectionManager.h"

static bool HasScenery(int number)
{
    const SectionSlot *slot = SectionSlotTable::Get(number);
    return slot != nullptr && slot->Scenery != nullptr;
}

int GetSectionsSeenFrom(const bVector2 &camera, int16_t *output, int capacity)
{
    int count = 0;
    const SectionNeighbours *r = TheVisibleSectionManager.FindNeighbours(camera);
    if (r != nullptr)
    {
        // This fixed range goes in first, so when capacity runs short it is the neighbours that
        // are dropped.
        for (int number = 2600; number <= 2699 && count < capacity; number++)
            if (HasScenery(number))
                output[count++] = (int16_t)number;
        for (int i = 0; i < r->GetCount() && count < capacity; i++)
            if (HasScenery(r->Numbers[i]))
                output[count++] = r->Numbers[i];
        return count;
    }
    // With no neighbour list the loaded scenery decides: 1405 % 100 is 5, so it is taken, while
    // 1423 gives 23 and is passed over.
    for (const SectionScenery *s = SectionSceneryList.Head; s != nullptr && count < capacity; s = s->Next.Get())
        if (s->SectionNumber % 100 < 10)
            output[count++] = (int16_t)s->SectionNumber;
    return count;
}

int GetViewSections(int view, int16_t *output, int capacity)
{
    if (!BeginSceneryView(view))
        return 0;
    const SceneryDrawContext *c = GetSceneryDrawContext(view);
    return GetSectionsSeenFrom(bVector2(c->Info.CameraX, c->Info.CameraY), output, capacity);
}

int ChoosePrecullCell(const bVector2 &camera, const PrecullState &state)
{
    bool chosen;
    switch (state.Mode)
    {
    case 0:
        chosen = false;
        break;
    case 2:
        // Frame 70 leaves 9 and chooses no cell; frame 76 leaves 15 and does.
        chosen = state.FrameCounter % 61 >= 15;
        break;
    case 3:
        chosen = state.CameraSpeed >= 17.88109f && state.PrecullOffCount == 0;
        break;
    default:
        chosen = true;
        break;
    }
    if (!chosen || IsPrecullCellSet(camera.x, camera.y))
        return -1;
    int column, row;
    GetPrecullCell(camera.x, camera.y, &column, &row);
    // Cells 32 apart share a bit: row 33, column 5 gives 1 x 32 + 5 = 37.
    return (row % 32) * 32 + column % 32;
}

void DrawViewSections(int view, const PrecullState &state)
{
    if (!BeginSceneryView(view))
        return;
    SceneryDrawContext *c = GetSceneryDrawContext(view);
    const bVector2 camera(c->Info.CameraX, c->Info.CameraY);
    c->Info.VisibilityBit = ChoosePrecullCell(camera, state);
    int16_t sections[VIEW_SECTION_CAPACITY];
    const int count = GetSectionsSeenFrom(camera, sections, VIEW_SECTION_CAPACITY);
    for (int i = 0; i < count; i++)
    {
        const SectionSlot *slot = SectionSlotTable::Get(sections[i]);
        SectionScenery *s = slot != nullptr ? slot->Scenery : nullptr;
        if (s == nullptr || s->TreeNodeCount <= 0)
            continue;
        // Each section is collected and drawn as a batch of its own, so the count starts again
        // from zero.
        c->Count = 0;
        CollectSectionScenery(s, c);
        DrawCollectedScenery(s, view, 0);
    }
}

void DrawTrackSections(const PrecullState &state)
{
    for (int view = 0; view < SCENERY_VIEW_COUNT; view++)
        DrawViewSections(view, state);
}
