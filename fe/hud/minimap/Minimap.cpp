/*
 * Centres a map window on player one's car and puts icons for cars and markers on it.
 * MinimapWrapper registers the HUD package's icon images in a free list, then makes the single
 * gMinimap, whose elements take icons of their type from that list and give them back when they
 * go. Draw sets the map's texture window and Angle, then places the elements through Project,
 * which MinimapWorldToScreen shares for single points such as the GPS target. The pools, the free
 * list and gMinimap are global, so teardown must destroy the map before emptying the icons.
 */
#include "fe/hud/minimap/Minimap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/SlotPool.h"
#include "fe/hud/owner/HudServices.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "base/StringHash.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceSession.h"
#include "race/rules/RacingCar.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/TrackInfo.h"

Minimap *gMinimap;
float gMinimapIconZoom = 5.0f;
float gMinimapWindowZoom = 5.0f;

namespace
{

SlotPool *sEntityPool, *sElementPool;
// The free icons, head first, and the count of icons in use.
MinimapEntity *sFreeIcons[MINIMAP_POOL_SLOTS];
// A registered icon is either in the free list or counted in sInUse. Their sum stays within
// MINIMAP_POOL_SLOTS, so the array has room for every icon that comes back.
int sFreeCount, sInUse;

// The icons' name formats and their element types.
const struct
{
    const char *Format;
    int Type;
} kIconFormats[MINIMAP_ICON_FORMATS] = {
    {"AIRACERINDICATOR_%d", 3},          {"STARTLINEINDICATOR_%d", 1},      {"CRIBINDICATOR_%d", 6},
    {"PLAYERCARINDICATOR_%d", 4},        {"PAINTSHOPINDICATOR_%d", 7},      {"PARTSSHOPINDICATOR_%d", 8},
    {"ICESHOPINDICATOR_%d", 9},          {"PERFORMANCESHOPINDICATOR_%d", 10}, {"CARLOTINDICATOR_%d", 11},
    {"SHOWCASEINDICATOR_%d", 5},         {"CIRCUITEVENTINDICATOR_%d", 12},  {"DRAGEVENTINDICATOR_%d", 13},
    {"STREETEVENTINDICATOR_%d", 14},     {"DRIFTEVENTINDICATOR_%d", 15},    {"SPRINTEVENTINDICATOR_%d", 16},
    {"HRLEVENTINDICATOR_%d", 17},        {"SUVEVENTINDICATOR_%d", 18},
};

// The distance, in fractions of the window, at which icons further out are held: a little past the
// half width of 0.5.
const float kRim = 0.55f;
const float kDegrees = 57.29578f;

// Takes the first free icon of the type and closes the gap, keeping the order of the rest. Null
// means the icons of that type are all in use or were not registered; the element then exists but
// is not drawn.
MinimapEntity *TakeIcon(int type)
{
    for (int i = 0; i < sFreeCount; i++)
        if (sFreeIcons[i]->Type == type)
        {
            MinimapEntity *icon = sFreeIcons[i];
            std::memmove(&sFreeIcons[i], &sFreeIcons[i + 1], sizeof(sFreeIcons[0]) * (size_t)(sFreeCount - i - 1));
            sFreeCount--;
            sInUse++;
            return icon;
        }
    return nullptr;
}

void OffScreen(FEObject *icon) { FEngSetObjectCenter(icon, 0.0f, 512.0f); }

const Car *PlayerCar(int index)
{
    return index >= 0 && index < PLAYER_MAX && gPlayersByIndex[index] != nullptr ? gPlayersByIndex[index]->car : nullptr;
}

// A car's heading in degrees, from its forward direction.
float CarHeading(const Car *car)
{
    // The angle is 0 along +x and 90 along +y, within -180..180.
    const bVector3 f = car->GetForwardVector();
    return std::atan2(f.y, f.x) * kDegrees;
}

bool FreeRoam() { return RaceGameMode() == 0; }

// The drawing radius in window fractions: the icons' is the window itself in races, and in free
// roam (as for a single point asked for, in races too) ten windows while the GPS is not settled or
// no marker is active, the icons' also while a shop is selected.
float DrawRadius(bool icons)
{
    if (icons && !FreeRoam()) return 1.0f;
    const int gps = HudGpsAvailability();
    // A radius of 10 lets distant icons through to be held at the rim, while 1 drops whatever is a
    // full window away or more.
    return (gps >= 0 && gps <= 3) || !HudMarkerActive() || (icons && HudShopSelected()) ? 10.0f : 1.0f;
}

bool Visible(const MinimapElement &e)
{
    if (e.Type <= MINIMAP_FINISH_LINE) return false;
    if (e.Type == MINIMAP_PLAYER) return true;
    if (e.Type == MINIMAP_RACER)
    {
        // The reference is an index into the world's cars and is looked up again on each call, so
        // a car that is gone is simply not shown.
        const Car *car = TheWorld != nullptr ? TheWorld->GetCar((int)e.Reference) : nullptr;
        return car != nullptr && car->Racing != nullptr && !car->IsFadingInView(nullptr) &&
               !(gRaceFrontEndLinks.IsFreeRoamFlow() && HudShopSelected());
    }
    if (e.Type <= MINIMAP_TYPES)
    {
        if (!FreeRoam()) return false;
        if (HudEngageEventActive()) return e.Type == MINIMAP_CAR_LOT;
        return true;
    }
    return true;
}

} // namespace

// Turns a marker's icon type into the type used in kIconFormats: 0 gives 12, the circuit event,
// and 14 gives 6, the crib. An icon type outside 0..15 gives 0, for which no icon is registered,
// so such an element is not drawn.
int MinimapMarkerElementType(int iconType)
{
    static const int kTypes[16] = {12, 13, 14, 15, 16, 17, 5, 18, 5, 7, 8, 9, 10, 11, 6, 5};
    return iconType >= 0 && iconType < 16 ? kTypes[iconType] : 0;
}

void CreateMinimapPools()
{
    if (sEntityPool == nullptr) sEntityPool = bNewSlotPool(sizeof(MinimapEntity), MINIMAP_POOL_SLOTS, "MinimapEntity", 0);
    if (sElementPool == nullptr)
        sElementPool = bNewSlotPool(sizeof(MinimapElement), MINIMAP_POOL_SLOTS, "MinimapElements", 0);
}

int MinimapRegisterIcons(const char *package)
{
    CreateMinimapPools();
    int registered = 0;
    char name[40];
    for (const auto &f : kIconFormats)
        for (int i = 0; i < MINIMAP_ICONS_PER_TYPE; i++)
        {
            std::snprintf(name, sizeof(name), f.Format, i);
            FEObject *image = FEngFindObject(package, FEHashUpper(name));
            // A missing number is skipped and does not end the search, so a package may have gaps
            // in its numbering.
            if (image == nullptr) continue;
            // The pool holds 102 icons: further icons of the package stay unregistered.
            if (sEntityPool->IsFull() || sFreeCount + sInUse >= MINIMAP_POOL_SLOTS) return registered;
            MinimapEntity *icon = (MinimapEntity *)sEntityPool->MallocSlot();
            if (icon == nullptr) return registered;
            *icon = MinimapEntity{image, f.Type};
            sFreeIcons[sFreeCount++] = icon;
            registered++;
        }
    return registered;
}

int MinimapFreeIconCount() { return sFreeCount; }
int MinimapIconsInUse() { return sInUse; }

bool MinimapIconIsFree(const MinimapEntity *icon)
{
    for (int i = 0; i < sFreeCount; i++)
        if (sFreeIcons[i] == icon) return true;
    return false;
}

// The icon goes in at the head, so the one given back last is the first of its type to be taken
// again. The free check makes a second release do nothing; without it sInUse would drop twice and
// the icon would be listed twice.
void MinimapReleaseIcon(MinimapElement *element)
{
    if (element == nullptr || element->Icon == nullptr || MinimapIconIsFree(element->Icon)) return;
    sInUse--;
    std::memmove(&sFreeIcons[1], &sFreeIcons[0], sizeof(sFreeIcons[0]) * (size_t)sFreeCount);
    sFreeIcons[0] = element->Icon;
    sFreeCount++;
}

// Every icon goes back to its pool and the free list empties.
static void EmptyIcons()
{
    // Only listed icons are freed, so the minimap must be destroyed first. An icon still held by
    // an element is not in the list, and its slot would stay taken while sInUse went back to 0.
    for (int i = 0; i < sFreeCount; i++) sEntityPool->FreeSlot(sFreeIcons[i]);
    sFreeCount = 0;
    sInUse = 0;
}

void DeleteMinimapPools()
{
    // The minimap's destructor hands its elements and icons back, so it has to run while both
    // pools still exist.
    DestroyMinimap();
    if (sEntityPool != nullptr) EmptyIcons();
    bDeleteSlotPool(sEntityPool);
    bDeleteSlotPool(sElementPool);
    sEntityPool = nullptr;
    sElementPool = nullptr;
}

Minimap::Minimap(const char *package) : Map(nullptr), Mask(nullptr), North(nullptr), Track(nullptr), EventId(0)
{
    std::snprintf(Package, sizeof(Package), "%s", package);
    EventId = RaceEventId();
    Track = TrackInfo::GetTrackInfo(EventId);
    // Both player elements are made even for one player; Draw moves an icon off screen when its
    // car does not exist.
    for (int player = 0; player < 2; player++) AddElement(MINIMAP_PLAYER, player);
    AddRacers();
    Map = FEngFindImage(Package, FEHashUpper("Track2000_map"));
    Mask = FEngFindImage(Package, FEHashUpper("Minimap_Mask"));
    North = FEngFindImage(Package, FEHashUpper("Minimap_North_indicator"));
}

Minimap::~Minimap()
{
    // The icons' images are objects of the HUD's package: once it has left the stack they are
    // gone with it and are not moved.
    const bool imagesLive = FEngIsPackageActive(Package);
    while (!Elements.IsEmpty())
    {
        MinimapElement *e = Elements.RemoveHead();
        if (e->Icon != nullptr && imagesLive) OffScreen(e->Icon->Image);
        // The release reads the element's icon, so it comes before the element's slot is freed.
        MinimapReleaseIcon(e);
        sElementPool->FreeSlot(e);
    }
}

// The racers' elements, once the race has made its racers: the HUD is made with its player,
// before the cars of the race exist.
void Minimap::AddRacers()
{
    if (RacersAdded || FreeRoam() || TheWorld == nullptr) return;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->GetCar(i);
        bool player = false;
        // A player's car can be racing too, but it already has its MINIMAP_PLAYER element.
        for (int p = 0; p < PLAYER_MAX; p++) player = player || (car != nullptr && PlayerCar(p) == car);
        if (car != nullptr && car->Racing != nullptr && !player)
        {
            AddElement(MINIMAP_RACER, i);
            // Set only once a racer was found, so Draw keeps trying until the cars exist and adds
            // them in a single pass.
            RacersAdded = true;
        }
    }
}

MinimapElement *Minimap::AddElement(int type, intptr_t reference, float x, float y, float heading)
{
    if (sElementPool == nullptr || sElementPool->IsFull()) return nullptr;
    MinimapElement *e = (MinimapElement *)sElementPool->MallocSlot();
    if (e == nullptr) return nullptr;
    // The slot is plain memory, so the element is constructed in place before its fields and list
    // links are used.
    new (e) MinimapElement();
    e->Type = type;
    e->Reference = reference;
    e->X = x;
    e->Y = y;
    e->Heading = heading;
    e->Flags = 0;
    e->Icon = TakeIcon(type);
    if (e->Icon != nullptr) OffScreen(e->Icon->Image);
    // An element that got no icon is listed all the same. Draw passes over it, and it is not given
    // an icon later.
    Elements.AddTail(e);
    return e;
}

float MinimapIconZoomForRace()
{
    if (FreeRoam()) return 5.0f;
    const int event = RaceEventId();
    // Events 4174 to 4179 keep 5.0: a drift race with event 4173 gets 3.3, with 4176 it gets 5.0.
    // This test comes first, so performance tuning does not change the result for these races.
    if (RaceIsDrift() || TheRaceParameters.IsShortTrackRace()) return event < 4174 || event > 4179 ? 3.3f : 5.0f;
    if (TheRaceParameters.IsSpecialRace() || TheRaceParameters.PerformanceTuning != 0) return 6.6f;
    return 5.0f;
}

// Gives the offset from player one's car in fractions of the window, then turns it by Angle as the
// last Draw left it. With a MapScale of 2000 and a MapZoomReference of 1, w is 0.3 and the window
// spans 600 world units, so a point 150 units along +x from the car gets rx = 0.075 / 0.3 = 0.25.
// The y subtraction is reversed because map y falls as world y grows. The outputs are written only
// when it returns true.
bool Minimap::Project(float x, float y, float *ox, float *oy) const
{
    // Without a track record, or with a map of no size or scale, there is no window to draw in.
    if (Track == nullptr || !(Track->MapScale > 0.0f) || !(Track->MapZoomReference > 0.0f)) return false;
    const Car *car = PlayerCar(0);
    if (car == nullptr) return false;
    const float size = Track->MapScale, w = 0.3f / Track->MapZoomReference;
    const float u = (car->GetPosition()->x - Track->MapX) / size, v = (Track->MapY - car->GetPosition()->y) / size;
    const float rx = ((x - Track->MapX) / size - u) / w, ry = ((Track->MapY - y) / size - v) / w;
    const float a = Angle / kDegrees, c = std::cos(a), s = std::sin(a);
    *ox = rx * c - ry * s;
    *oy = rx * s + ry * c;
    return true;
}

void Minimap::Draw()
{
    // A new event can mean another track record; the elements already made are kept.
    if (RaceEventId() != EventId)
    {
        EventId = RaceEventId();
        Track = TrackInfo::GetTrackInfo(EventId);
    }
    gMinimapWindowZoom = 5.0f;
    gMinimapIconZoom = MinimapIconZoomForRace();
    AddRacers();
    const Car *car = PlayerCar(0);
    float cx = 0.0f, cy = 0.0f;
    // These are the conditions Project needs, tested up front, so its result can be ignored in the
    // loop below.
    if (Track == nullptr || !(Track->MapScale > 0.0f) || !(Track->MapZoomReference > 0.0f) || car == nullptr)
    {
        for (MinimapElement *e = Elements.GetHead(); e != Elements.EndOfList(); e = e->GetNext())
            if (e->Icon != nullptr) OffScreen(e->Icon->Image);
        return;
    }
    const float size = Track->MapScale, w = 0.3f / Track->MapZoomReference;
    const float u = (car->GetPosition()->x - Track->MapX) / size, v = (Track->MapY - car->GetPosition()->y) / size;
    if (Map != nullptr)
    {
        if (float *ul = Map->PropFloats(FE_PROP_UPPER_LEFT, 2))
        {
            // The window is centred on the car and not clamped at the map's edge: with u at 0.1
            // and w at 0.3 it runs from -0.05 to 0.25.
            ul[0] = u - w * 0.5f;
            ul[1] = v - w * 0.5f;
        }
        if (float *lr = Map->PropFloats(FE_PROP_LOWER_RIGHT, 2))
        {
            lr[0] = u + w * 0.5f;
            lr[1] = v + w * 0.5f;
        }
        Map->Flags |= FE_OBJ_DIRTY;
        char name[24];
        std::snprintf(name, sizeof(name), "TRACKMAP%d", EventId);
        FEngSetTextureHash(Map, FEHashUpper(name));
    }
    float mapW = 0.0f, mapH = 0.0f;
    FEngGetObjectCenter(Map, &cx, &cy);
    FEngGetObjectSize(Map, &mapW, &mapH);
    // Only rotation setting 2 turns the map, and there a car heading along +y gives 0. Angle has
    // to be set before the loop, because Project reads it.
    Angle = HudMinimapRotation() == 2 ? CarHeading(car) - 90.0f : 0.0f;
    FEngSetObjectRotation(Map, -Angle);
    FEngSetObjectRotation(Mask, -Angle);
    // The sum is 360 - Angle, the same turn as the map and its mask get.
    FEngSetObjectRotation(North, 90.0f - Angle + 270.0f);
    const float r = DrawRadius(true);
    for (MinimapElement *e = Elements.GetHead(); e != Elements.EndOfList(); e = e->GetNext())
    {
        if (e->Icon == nullptr) continue;
        float x = e->X, y = e->Y, heading = e->Heading;
        // Cars move, so their place and heading are read on each draw; other elements keep what
        // AddElement was given.
        if (e->Type == MINIMAP_RACER || e->Type == MINIMAP_PLAYER)
        {
            const Car *c = e->Type == MINIMAP_RACER ? (TheWorld != nullptr ? TheWorld->GetCar((int)e->Reference) : nullptr)
                                                    : PlayerCar((int)e->Reference);
            if (c == nullptr)
            {
                OffScreen(e->Icon->Image);
                continue;
            }
            x = c->GetPosition()->x;
            y = c->GetPosition()->y;
            heading = CarHeading(c);
        }
        float ox = 0.0f, oy = 0.0f;
        Project(x, y, &ox, &oy);
        const float d = std::sqrt(ox * ox + oy * oy);
        // With r at 10 an icon at distance 1.1 passes and is pulled in to the rim, with r at 1 it
        // goes off screen. An element with the rim flag is dropped as soon as it would need
        // holding there.
        if (d >= r || !Visible(*e) || (d > kRim && (e->Flags & MINIMAP_FLAG_RIM) != 0) ||
            (e->Flags & MINIMAP_FLAG_HIDDEN) != 0)
        {
            OffScreen(e->Icon->Image);
            continue;
        }
        if (d > kRim)
        {
            // Scaling both parts alike keeps the direction: 0.66 and 0.88 lie at distance 1.1, so
            // the factor 0.5 gives 0.33 and 0.44, at distance 0.55.
            ox *= kRim / d;
            oy *= kRim / d;
        }
        FEngSetObjectCenter(e->Icon->Image, cx + ox * mapW, cy + oy * mapH);
        // Screen rotation turns clockwise; world headings count anticlockwise from east.
        FEngSetObjectRotation(e->Icon->Image, 90.0f - heading - Angle);
        if (e->Type == MINIMAP_RACER)
        {
            const Car *c = TheWorld->GetCar((int)e->Reference);
            // The icon keeps its own colour and only the alpha is replaced: full for the racer in
            // first place, about half for the others.
            const uint32_t colour = FEngGetObjectARGB(e->Icon->Image) & 0x00FFFFFFu;
            const bool first = c != nullptr && c->Racing != nullptr && c->Racing->Position == 1;
            FEngSetObjectColor(e->Icon->Image, colour | (first ? 0xFF000000u : 0x80000000u));
        }
        else if (e->Type >= MINIMAP_CIRCUIT_EVENT && e->Type <= MINIMAP_SUV_EVENT)
        {
            // Elements of the event types carry their marker's address, so the marker must outlive
            // the element. An event id of 0 does not count as the event in progress.
            const MinimapMarker *m = (const MinimapMarker *)e->Reference;
            const bool current = m != nullptr && m->EventId != 0 && m->EventId == RaceEventId();
            FEngSetTextureHash(e->Icon->Image, current ? MINIMAP_EVENT_IN_PROGRESS_TEXTURE : MINIMAP_EVENT_TEXTURE);
        }
    }
}

void MinimapAddMarker(const MinimapMarker *marker)
{
    if (gMinimap == nullptr || marker == nullptr) return;
    const int type = MinimapMarkerElementType(marker->IconType);
    // The icon goes to the middle of the marker's rectangle: Left 100 and Right 140 give x 120.
    // The address is also the key MinimapSetMarkerStyle searches by, so the element has to be
    // added before the style is set.
    gMinimap->AddElement(type, (intptr_t)marker, (marker->Left + marker->Right) * 0.5f,
                         (marker->Top + marker->Bottom) * 0.5f);
    MinimapSetMarkerStyle(marker);
}

void MinimapSetMarkerStyle(const MinimapMarker *marker)
{
    if (gMinimap == nullptr) return;
    // Reference holds an address for markers but a small index for players and racers, hence the
    // type test beside the comparison. The first match ends the search, and a state outside 0..2
    // leaves its script alone.
    for (MinimapElement *e = gMinimap->Elements.GetHead(); e != gMinimap->Elements.EndOfList(); e = e->GetNext())
        if (e->Reference == (intptr_t)marker && e->Type >= MINIMAP_SHOWCASE && e->Icon != nullptr)
        {
            static const char *const kStyles[3] = {"Static", "Normal", "Dramatic"};
            if (marker->State >= 0 && marker->State < 3) FEngSetObjectScript(e->Icon->Image, kStyles[marker->State], true);
            return;
        }
}

// False means there is no minimap, and the outputs are untouched. A point that cannot be projected
// or lies too far still returns true with 512, 0, so true does not mean the point is in the
// window. A point past the rim is pulled onto it, as in Draw.
bool MinimapWorldToScreen(float x, float y, float *outX, float *outY)
{
    if (gMinimap == nullptr) return false;
    float ox = 0.0f, oy = 0.0f;
    *outX = 512.0f;
    *outY = 0.0f;
    if (!gMinimap->Project(x, y, &ox, &oy)) return true;
    const float d = std::sqrt(ox * ox + oy * oy);
    if (d >= DrawRadius(false)) return true;
    if (d > kRim)
    {
        ox *= kRim / d;
        oy *= kRim / d;
    }
    float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
    FEngGetObjectCenter(gMinimap->Map, &cx, &cy);
    FEngGetObjectSize(gMinimap->Map, &w, &h);
    *outX = cx + ox * w;
    *outY = cy + oy * h;
    return true;
}

void DestroyMinimap()
{
    delete gMinimap;
    gMinimap = nullptr;
}

// ---------------------------------------------------------------------------

MinimapWrapper::MinimapWrapper(const char *package, int playerIndex) : HUDElement(package, playerIndex, HudBitMask(0))
{
    Map = List(FindImage("Track2000_map"));
    Ring = List(FindImage("TrackMapTargetRing"));
    Mask = List(FindImage("Minimap_Mask"));
    StartLine = List(FindImage("StartLineIndicator"));
    List(FindImage("PlayerCarIndicator_1"));
    List(FindImage("PlayerCarIndicator_2"));
    North = List(FindImage("Minimap_North_indicator"));
    char name[40];
    for (const auto &f : kIconFormats)
        for (int i = 0; i < MINIMAP_ICONS_PER_TYPE; i++)
        {
            std::snprintf(name, sizeof(name), f.Format, i);
            List(FindImage(name));
        }
    MarkerAhead = FEngFindObject(package, 0xD80C97E1);
    GpsGroup = Find("GPS_Search_Group");
    GpsText = Find("GPS_SEARCH_Text");
    GpsError = Find("GPS_SEARCH_ERROR");
    GpsArrow = FEngFindObject(package, 0x697D2BCA);
    if (RaceIsDrag()) return;
    // The order matters: the old map gives its icons back, EmptyIcons frees them, the new
    // package's images are registered, and only then can the new map's elements take icons.
    DestroyMinimap();
    EmptyIcons();
    MinimapRegisterIcons(package);
    gMinimap = new Minimap(package);
}

MinimapWrapper::~MinimapWrapper()
{
    DestroyMinimap();
    EmptyIcons();
}

void MinimapWrapper::Update(Player *player)
{
    // Draw comes before the GPS target is projected below, so the arrow uses this update's angle.
    // It runs even while the element is switched off.
    if (gMinimap != nullptr) gMinimap->Draw();
    FEngHideObject(MarkerAhead);
    FEngHideObject(GpsGroup);
    FEngHideObject(GpsArrow);
    // The GPS objects are not listed with the map (they show by the GPS state, not by the
    // element's), so an element switched off (a screen over the race, the pause menu) hides them
    // here, or they would stay over that screen as last shown.
    if (!IsOn())
    {
        FEngHideObject(GpsError);
        return;
    }
    const int gps = HudGpsAvailability();
    if (FreeRoam() && gps >= 0)
    {
        // States 1 and 2 show an error text. States 0 to 2 show the group and the arrow, 3 the
        // arrow alone, and higher ones none of these.
        if (gps == 1 || gps == 2)
        {
            FEngShowObject(GpsError);
            FEngSetLanguageHash(GpsError, gps == 1 ? 0x155409E8u : 0x31139B65u);
        }
        else
            FEngHideObject(GpsError);
        if (gps <= 2)
        {
            FEngShowObject(GpsGroup);
            FEngShowObject(GpsArrow);
        }
        else if (gps == 3)
            FEngShowObject(GpsArrow);
        float tx = 0.0f, ty = 0.0f, sx = 0.0f, sy = 0.0f;
        if (HudGpsTarget(&tx, &ty) && MinimapWorldToScreen(tx, ty, &sx, &sy)) FEngSetObjectCenter(GpsArrow, sx, sy);
        // The first frame of "found" plays the front end's found sound once.
        if (gps == 3 && !GpsFound) FEPlaySoundId(18);
        // The early return above leaves this value as it was, so a target still found when the
        // element comes back on does not play the sound again.
        GpsFound = gps == 3;
    }
    (void)player;
    if (FreeRoam() && HudMarkerPending())
        FEngShowObject(MarkerAhead);
    else
        FEngHideObject(MarkerAhead);
}
