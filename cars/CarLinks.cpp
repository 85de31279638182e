/*
 * Supplies the answers the car code gets through gCarLinks before any owner has installed its own.
 * Most of the default functions ignore their arguments and return a constant or do nothing, while
 * the damage sector is really computed from the geometry. Callers go through the pointers in
 * gCarLinks, which starts as a copy of the neutral table and can be put back to it at any time.
 */
#include "cars/CarLinks.h"

#include <cmath>

static int DefaultGameFlowState() { return CAR_GAMEFLOW_NONE; }
static bool DefaultPaintScreenFlag() { return false; }
static bool DefaultIsAdvertiserVinyl(const CarPart *) { return false; }
static void DefaultRebuildRenderInfo(int) {}
static bool DefaultDamageOption() { return true; }
static void DefaultEmitCarEffect(void *, int, float) {}
static void DefaultUpdateCarRenderDamage(void *) {}
static bool DefaultIsCarTypeUsedByPlayer(int, bool) { return false; }
static int DefaultFirstWorldCarType() { return -1; }
static void DefaultDropCarRenderCache() {}
static int DefaultCurrentLanguage() { return 0; }

// Sectors run anticlockwise from straight ahead (+x) around the box centre in the ground plane.
static int DefaultDamageSector(const bVector3 &position, const bVector3 &boxMin, const bVector3 &boxMax)
{
    float dx = position.x - (boxMin.x + boxMax.x) * 0.5f;
    float dy = position.y - (boxMin.y + boxMax.y) * 0.5f;
    if (dx == 0.0f && dy == 0.0f)
        return -1;
    // atan2 gives -pi..pi, so dividing by two pi yields -0.5..0.5 of a turn; negative turns are
    // moved up by one below.
    float turn = std::atan2(dy, dx) / 6.2831853f;
    if (turn < 0.0f)
        turn += 1.0f;
    // Adding 0.5 rounds to the nearest sector, so sector 0 is centred on +x: a point straight
    // along +y has turn 0.25 and gets 8. A turn of 0.99 gives 32, which the mask wraps back to 0.
    int sector = (int)(turn * 32.0f + 0.5f);
    return sector & 31;
}

// The entries are matched by position, so their order must follow the fields of CarLinks.
static const CarLinks sNeutralCarLinks = {
    DefaultGameFlowState,      DefaultPaintScreenFlag,        DefaultIsAdvertiserVinyl,
    DefaultRebuildRenderInfo,  DefaultDamageOption,           DefaultEmitCarEffect,
    DefaultUpdateCarRenderDamage, DefaultIsCarTypeUsedByPlayer, DefaultFirstWorldCarType,
    DefaultDamageSector,       DefaultDropCarRenderCache, DefaultCurrentLanguage,
};

CarLinks gCarLinks = sNeutralCarLinks;

void ResetCarLinks()
{
    gCarLinks = sNeutralCarLinks;
}
