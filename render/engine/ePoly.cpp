/*
 * Gives a quad its starting state, packs a corner's colour bytes for the device and turns the
 * world-detail option into the track renderer's three levels.
 */
#include "render/engine/ePoly.h"

#include "render/engine/RenderOptions.h"

void ePoly::Init()
{
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {64.0f, 0.0f}, {64.0f, 64.0f}, {0.0f, 64.0f}};
    static const float kUVs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; i++)
    {
        Corners[i][0] = kCorners[i][0];
        Corners[i][1] = kCorners[i][1];
        Corners[i][2] = 0.0f;
        Corners[i][3] = 0.0f;
        UVs[i][0] = kUVs[i][0];
        UVs[i][1] = kUVs[i][1];
        for (int c = 0; c < 4; c++)
            Colours[i][c] = 0x80;
    }
    Flags = 0;
    Kind = 0;
}

uint32_t ePoly::GetDeviceColour(int corner) const
{
    const uint8_t *c = Colours[corner];
    // The bytes are stored red first and reordered here: red 0x10, green 0x20, blue 0x30, alpha
    // 0x80 gives 0x80102030.
    return eColourFromBytes(c[0], c[1], c[2], c[3]);
}

int eGetWorldDetail()
{
    const int level = TheRenderOptions.WorldLodLevel;
    if (level == 2 || level == 3)
        return 2;
    return level == 1 ? 1 : 0;
}
