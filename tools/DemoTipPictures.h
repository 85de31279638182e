// The loading tips' pictures of the demo data set, drawn here: a garage with a car on its lift, the
// city at night seen from the road, and a start line at dusk. They travel in the dynamic texture
// pack ("GLOBAL\DYNTEX.BIN"), from which the loading tips stream them.
#pragma once

#include <cstdint>
#include <vector>

enum
{
    DEMO_TIP_PICTURES = 3,
    DEMO_TIP_PICTURE_WIDTH = 256,
    DEMO_TIP_PICTURE_HEIGHT = 128,
};

// The pictures' texture names ("LOADING_TIP_GARAGE", "LOADING_TIP_CITY", "LOADING_TIP_RACE").
extern const char *const kDemoTipPictureNames[DEMO_TIP_PICTURES];

// Picture `which` as DEMO_TIP_PICTURE_WIDTH x DEMO_TIP_PICTURE_HEIGHT texels (0xAARRGGBB, rows top
// down, opaque).
std::vector<uint32_t> DrawDemoTipPicture(int which);
