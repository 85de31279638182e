#pragma once
// The per-view pass that picks the track sections to draw: the sections listed
// around the camera's section (and the everywhere-drawn Z sections), or, with no
// section under the camera, the loaded sections numbered below 10 in each hundred.

#include <cstdint>

struct bVector2;

const int VIEW_SECTION_CAPACITY = 128;

// Precull modes: 0 never precull, 2 only outside 15 of every 61 frames, 3 only
// while the camera moves fast and no camera has switched precull off; others always.
struct PrecullState
{
    int32_t Mode;
    int32_t FrameCounter;
    float CameraSpeed;
    int32_t PrecullOffCount;
};

// The sections with scenery to draw from a camera position, at most capacity.
int GetSectionsSeenFrom(const bVector2 &camera, int16_t *output, int capacity);
// The same for a view's camera.
int GetViewSections(int view, int16_t *output, int capacity);

// The visibility bit of the camera's precull cell: (row mod 32) x 32 + (column
// mod 32) when a cell is chosen and the precull grid does not mark it; else -1.
int ChoosePrecullCell(const bVector2 &camera, const PrecullState &state);

// Collects and draws the scenery of a view's sections; DrawTrackSections does
// every view once a frame.
void DrawViewSections(int view, const PrecullState &state);
void DrawTrackSections(const PrecullState &state);
