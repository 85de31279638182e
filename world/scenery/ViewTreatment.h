#pragma once
// STAND-IN: the track's visual treatment of each player view and its horizon fog sampling replace
// these records; until then every player view has a treatment with nothing set, and the horizon
// fog is one colour over the whole screen.
#include <cstdint>

// What a player view's visual treatment asks of the screen passes.
struct ViewTreatment
{
    bool MotionBlur;
    struct
    {
        bool Active;
        uint8_t Colour[3];    // red, green, blue
        float Strength;
    } Tints[2];
    bool HasGrade;
    float GradeBlend;
    float GradeTintAlpha;
    float GradeTintColour[3]; // 0..255
    bool HasExposure;
    float Exposure;
};

// The treatment of a view; null for a view that is no player view.
ViewTreatment *GetViewTreatment(int view);

// Prepares the horizon fog sampling of a view's frame.
void PrepareHorizonFog(int view);
// The horizon fog colour (0xRRGGBB) at a screen pixel of the prepared view.
uint32_t GetHorizonFogColour(int x, int y);
