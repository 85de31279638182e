#pragma once
// What the car renderer reads of the front end's showcase: the shot kind set up for a magazine or
// showcase cover (0 none, 1 or 2), during which the cars stand still (no neon pulse, no spinning
// wheels, front-end shadows), and whether the showcase photo shoot runs (the finest detail). The
// career installs the kind at start-up; without links both read as off.
struct CarRenderShowcaseLinks
{
    int (*GetShowcaseKind)();
    bool (*IsShowcaseActive)();
};
extern CarRenderShowcaseLinks gCarRenderShowcaseLinks;

int GetShowcaseKind();
bool ShowcaseIsActive();
