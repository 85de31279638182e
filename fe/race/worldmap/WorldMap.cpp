/*
 * Draws the career's markers, the racing opponents and the player's car over a zoomable image of
 * the city, and keeps one marker selected under a pulsing highlight. Building the map turns career
 * records and car positions into elements with world coordinates; Update() then turns those into
 * screen positions through the window of the current view. The selection's pulse reads the screen
 * positions, so it has to be set after Update(). Which indicators show depends on filter flags in
 * TheCareerSaveData, reached through a chain from icon type to category to flag.
 */
#include "fe/race/worldmap/WorldMap.h"

#include <cmath>

#include "base/StringHash.h"
#include "base/bAngle.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/NavigationTarget.h"
#include "feng/FEObject.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "race/coordinator/Player.h"
#include "race/world/Car.h"
#include "race/world/World.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathRecords.h"

namespace
{

// The map's indicators of each category, numbered from 1.
const char *const kIndicatorPrefixes[WORLD_MAP_CATEGORIES] = {
    "CIRCUITEVENTINDICATOR_", "DRAGEVENTINDICATOR_", "STREETEVENTINDICATOR_", "DRIFTEVENTINDICATOR_",
    "SPRINTEVENTINDICATOR_",  "URLEVENTINDICATOR_",  "SUVEVENTINDICATOR_",    "PAINTSHOPINDICATOR_",
    "PARTSSHOPINDICATOR_",    "PERFORMANCESHOPINDICATOR_", "CARLOTINDICATOR_", "ICESHOPINDICATOR_",
    "CRIBINDICATOR_",         "SHOWCASEINDICATOR_",  "AIRACERINDICATOR_"};

// The legend's group icons: the object of a group is its prefix and 1. The league races' icon
// has a name of its own; the other groups show their first indicator.
const char *const kGroupPrefixes[WORLD_MAP_CATEGORIES] = {
    "CIRCUITEVENTINDICATOR_", "DRAGEVENTINDICATOR_", "STREETEVENTINDICATOR_", "DRIFTEVENTINDICATOR_",
    "SPRINTEVENTINDICATOR_",  "HRLEVENTINDICATOR_",  "SUVEVENTINDICATOR_",    "PAINTSHOPINDICATOR_",
    "PARTSSHOPINDICATOR_",    "PERFORMANCESHOPINDICATOR_", "CARLOTINDICATOR_", "ICESHOPINDICATOR_",
    "CRIBINDICATOR_",         "SHOWCASEINDICATOR_",  "AIRACERINDICATOR_"};

// The filter flag of each category; the opponents' has none.
const int kFilterFlags[WORLD_MAP_CATEGORIES] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 12, 13, 11, 14, 15, -1};

struct ZoomView
{
    // A square window on the map texture, in units of which 512 span the full side. Update()
    // divides by 512 for texture coordinates: Left 147 and Size 223 show the strip from 147/512
    // (about 0.29) to 370/512 (about 0.72).
    float Left, Top, Size;
    uint32_t Label;
};
// Indexed by WorldMap::View, so Zoom() has to keep View within 0..5.
const ZoomView kViews[WORLD_MAP_VIEWS] = {{0.0f, 0.0f, 512.0f, 0xD00905F2}, {147.0f, 114.0f, 223.0f, 0xC08AF0B4},
                                          {147.0f, 114.0f, 223.0f, 0xC08AF0B4}, {147.0f, 114.0f, 223.0f, 0xC08AF0B4},
                                          {147.0f, 114.0f, 223.0f, 0xC08AF0B4}, {147.0f, 114.0f, 223.0f, 0xC08AF0B4}};

// Null while the first player slot is empty; AddCars() then adds no cars at all.
const Car *PlayerCar()
{
    return gPlayersByIndex[0] != nullptr ? gPlayersByIndex[0]->car : nullptr;
}

// A car's heading in radians from its forward direction.
float CarHeadingRadians(const Car *car)
{
    const bVector3 f = car->GetForwardVector();
    // Forward (1, 0) gives 0 and forward (0, 1) gives pi/2.
    return std::atan2(f.y, f.x);
}

} // namespace

// Icon types 6, 8 and 15 all land in category 13, the showcase one; the other types have a
// category to themselves. A result of -1 makes AddMarker() leave the marker off the map.
int WorldMapLegendGroup(int iconType)
{
    static const int kGroups[16] = {0, 1, 2, 3, 4, 5, 13, 6, 13, 7, 8, 11, 9, 10, 12, 13};
    return iconType >= 0 && iconType < 16 ? kGroups[iconType] : -1;
}

FEObject *FindWorldMapIndicator(const char *package, int category, int number)
{
    const char *prefix = WorldMapIndicatorPrefix(category);
    // Category 1 and number 3 look up the hash of "DRAGEVENTINDICATOR_3".
    return prefix != nullptr ? FEngFindObject(package, FEHashUpperFormat("%s%d", prefix, number)) : nullptr;
}

FEObject *FindWorldMapGroupIcon(const char *package, int category)
{
    const char *prefix = WorldMapGroupPrefix(category);
    return prefix != nullptr ? FEngFindObject(package, FEHashUpperFormat("%s%d", prefix, 1)) : nullptr;
}

const char *WorldMapIndicatorPrefix(int category)
{
    // The range test also turns away the player's category 16, whose indicator is found by a fixed
    // hash instead.
    return category >= 0 && category < WORLD_MAP_CATEGORIES ? kIndicatorPrefixes[category] : nullptr;
}

const char *WorldMapGroupPrefix(int category)
{
    return category >= 0 && category < WORLD_MAP_CATEGORIES ? kGroupPrefixes[category] : nullptr;
}

uint32_t WorldMapLegendLabel(int iconType)
{
    static const uint32_t kLabels[17] = {0x268D063C, 0x40C91BA7, 0x0FDA6758, 0x59ECB2C2, 0xBA613729, 0xB46377BC,
                                         0x2E37E28B, 0xB4636FA7, 0x2E37E28B, 0x373DAD1A, 0x40C7F697, 0xB46342BA,
                                         0xD6F5819B, 0x93FF4A6E, 0x9D53BD10, 0x2E37E28B, 0};
    // Type 16 gets a label here although WorldMapLegendGroup() gives it no category.
    if (iconType == 16) return FEHashUpper("ERROR");
    return iconType >= 0 && iconType < 16 ? kLabels[iconType] : 0;
}

bool WorldMapCategoryShown(int category)
{
    // Has to come before the table is read: the opponents' entry in kFilterFlags is -1, which is
    // no valid index, and the player's category 16 lies past the table's end.
    if (category == WORLD_MAP_CATEGORY_OPPONENT || category == WORLD_MAP_CATEGORY_PLAYER) return true;
    if (category < 0 || category >= WORLD_MAP_CATEGORIES) return false;
    return TheCareerSaveData.StageFlags[kFilterFlags[category]] != 0;
}

void WorldMapSetCategoryShown(int category, bool shown)
{
    if (category < 0 || category >= WORLD_MAP_CATEGORY_OPPONENT) return;
    const uint8_t flag = shown ? 1 : 0;
    TheCareerSaveData.StageFlags[kFilterFlags[category]] = flag;
    // The flag numbers match the icon types: type 9, for one, is category 7, whose flag is 9.
    // Types 6 and 8 belong to the showcase category as well, so their flags follow flag 15, the
    // one WorldMapCategoryShown() reads.
    if (category == WORLD_MAP_CATEGORY_SHOWCASE)
    {
        TheCareerSaveData.StageFlags[6] = flag;
        TheCareerSaveData.StageFlags[8] = flag;
    }
}

int WorldMapDeepestView(int stage)
{
    // Views count from 0, so stage 2 with its deepest view 2 has three to step through. A stage
    // outside 0..7 gets the two views of stage 0.
    static const int kDeepest[8] = {1, 1, 2, 3, 4, 5, 5, 5};
    return stage >= 0 && stage < 8 ? kDeepest[stage] : 1;
}

void WorldMapAddHotSpot(bList *list, int kind, FEObject *object, int value, void *target)
{
    // The list holds the new node from here on. Object and target are borrowed pointers, so a
    // marker's hot spot is good only as long as the map that owns the marker node.
    WorldMapHotSpot *h = new WorldMapHotSpot;
    h->Kind = kind;
    h->Object = object;
    h->Value = value;
    h->Target = target;
    list->AddTail(h);
}

WorldMap::WorldMap(const char *package, bList *hotSpots) : Package(package)
{
    int counters[WORLD_MAP_CATEGORIES];
    // Each category counts for itself: the first drag marker is number 1 however many circuits
    // came before it.
    for (int &c : counters) c = 1;
    Track = CurrentTrackInfo;
    Image = FEngFindObject(package, WORLD_MAP_IMAGE);
    // The texture is chosen by track number; 2000 would give "TRACKMAP2000".
    if (Image != nullptr && Track != nullptr) FEngSetTextureHash(Image, FEHashUpperFormat("TRACKMAP%d", (int)Track->TrackNumber));
    Pulse = FEngFindObject(package, WORLD_MAP_PULSE);
    const CareerSaveData &career = TheCareerSaveData;
    // While the career has an engaged task, markers that can't be selected are mapped too;
    // otherwise IsSelectable() decides.
    const bool engaged = career.Engage.Task != nullptr;
    for (const WorldMapMarker *m = career.NextActiveMarker(nullptr); m != nullptr; m = career.NextActiveMarker(m))
        if (engaged || m->IsSelectable()) AddMarker(*m, hotSpots, counters);
    // Markers and cars must be in Elements before Update() places them, and the placing must be
    // done before SelectNode() reads a screen position for the pulse.
    AddCars();
    Update();
    // With no navigation target the first marker is selected, else the target's when it shows.
    WorldMapMarkerNode *selected = nullptr;
    if (!Markers.IsEmpty())
    {
        if (TheNavigationTarget.GetStatus() == NAV_STATUS_INACTIVE)
            selected = static_cast<WorldMapMarkerNode *>(Markers.GetHead());
        else if (WorldMapMarkerNode *n = FindNode(TheNavigationTarget.Key))
            selected = WorldMapCategoryShown(n->Element->Category) ? n : nullptr;
    }
    SelectNode(selected);
    ShowViewLabel();
}

// A marker node only points at its element, which the Elements list owns. Emptying the two lists
// separately deletes each object once.
WorldMap::~WorldMap()
{
    while (!Markers.IsEmpty()) delete static_cast<WorldMapMarkerNode *>(Markers.RemoveHead());
    while (!Elements.IsEmpty()) delete static_cast<WorldMapElement *>(Elements.RemoveHead());
}

WorldMapElement *WorldMap::AddElement(int category, FEObject *object, float x, float y, float heading)
{
    WorldMapElement *e = new WorldMapElement;
    e->Category = category;
    e->Object = object;
    e->X = x;
    e->Y = y;
    e->Heading = heading;
    e->ScreenX = e->ScreenY = 0;
    e->Rotation = 0;
    Elements.AddTail(e);
    // Makes the next Update() run in full; with an unchanged view it would otherwise return early
    // and leave the new element at screen position 0, 0.
    HasPlaced = 0;
    return e;
}

void WorldMap::AddMarker(const WorldMapMarker &marker, bList *hotSpots, int counters[WORLD_MAP_CATEGORIES])
{
    const int category = WorldMapLegendGroup(marker.GetIconType());
    // Leaving before the counter is touched keeps the indicator numbers free of gaps.
    if (category < 0 || marker.Zone == nullptr) return;
    // The number is used up even when the package has no such object. The element is then added
    // without one: it has a position but draws nothing.
    FEObject *object = FindWorldMapIndicator(Package, category, counters[category]++);
    if (object != nullptr && marker.Event != nullptr && marker.Event->EventClass == CAREER_EVENT_SPONSOR)
        FEngSetTextureHash(object, WORLD_MAP_SPONSOR_TEXTURE);
    // A marker stands in the middle of its zone's box: bounds of 100 and 300 put it at 200.
    const float x = (marker.Zone->BoxMin[0] + marker.Zone->BoxMax[0]) * 0.5f;
    const float y = (marker.Zone->BoxMin[1] + marker.Zone->BoxMax[1]) * 0.5f;
    WorldMapMarkerNode *node = new WorldMapMarkerNode;
    node->Element = AddElement(category, object, x, y, 0.0f);
    node->Marker = marker;
    Markers.AddTail(node);
    if (hotSpots != nullptr) WorldMapAddHotSpot(hotSpots, WORLD_MAP_HOT_SPOT_MARKER, object, 0, node);
}

// The race's other racing cars (numbered from 1) and the player's car.
void WorldMap::AddCars()
{
    const Car *player = PlayerCar();
    if (TheWorld == nullptr || player == nullptr) return;
    int number = 0;
    for (int i = 0; i < TheWorld->CarCount; i++)
    {
        const Car *car = TheWorld->GetCar(i);
        // Cars skipped here take no number, so the opponents' indicators stay consecutive.
        if (car == nullptr || car == player || car->Racing == nullptr || car->VisibleViewMask == 0) continue;
        FEObject *object = FindWorldMapIndicator(Package, WORLD_MAP_CATEGORY_OPPONENT, ++number);
        // Position and heading are copied once, at this point; Update() works from the copies and
        // does not follow the car.
        AddElement(WORLD_MAP_CATEGORY_OPPONENT, object, car->GetPosition()->x, car->GetPosition()->y,
                   CarHeadingRadians(car));
    }
    AddElement(WORLD_MAP_CATEGORY_PLAYER, FEngFindObject(Package, WORLD_MAP_PLAYER), player->GetPosition()->x,
               player->GetPosition()->y, CarHeadingRadians(player));
}

bool WorldMap::IsInsideImage(const WorldMapElement *element) const
{
    if (Image == nullptr || element == nullptr) return false;
    float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
    FEngGetObjectCenter(Image, &cx, &cy);
    FEngGetObjectSize(Image, &w, &h);
    const float x = (float)element->ScreenX, y = (float)element->ScreenY;
    // The edges themselves count as outside: with a centre of 320 and a width of 400, x = 120 is
    // out and 121 is in.
    return x > cx - w * 0.5f && x < cx + w * 0.5f && y > cy - h * 0.5f && y < cy + h * 0.5f;
}

void WorldMap::Update()
{
    if (Image == nullptr) return;
    const ZoomView &view = kViews[View];
    float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
    FEngGetObjectCenter(Image, &cx, &cy);
    FEngGetObjectSize(Image, &w, &h);
    Placement now = {View, cx, cy, w, h, 0};
    // One bit per category. With only circuits and drags switched on the mask is 0x4003, because
    // the opponents' bit 14 is set in any case.
    for (int c = 0; c < WORLD_MAP_CATEGORIES; c++)
        if (WorldMapCategoryShown(c)) now.ShownCategories |= 1u << c;
    if (HasPlaced && now == Placed) return;
    Placed = now;
    HasPlaced = 1;
    if (float *ul = Image->PropFloats(FE_PROP_UPPER_LEFT, 2))
    {
        ul[0] = view.Left / 512.0f;
        ul[1] = view.Top / 512.0f;
    }
    if (float *lr = Image->PropFloats(FE_PROP_LOWER_RIGHT, 2))
    {
        lr[0] = (view.Left + view.Size) / 512.0f;
        lr[1] = (view.Top + view.Size) / 512.0f;
    }
    Image->Flags |= FE_OBJ_DIRTY;
    // The share of the map that the window covers: 1 for the full view, 223/512 or about 0.44
    // zoomed in. Dividing by it spreads the window over the whole image.
    const float f = view.Size / 512.0f;
    const float ox = Track != nullptr ? Track->MapX : 0.0f, oy = Track != nullptr ? Track->MapY : 0.0f;
    // A missing or non-positive scale becomes 1, which keeps the divisions below defined.
    const float scale = Track != nullptr && Track->MapScale > 0.0f ? Track->MapScale : 1.0f;
    const float size = f < 1.0f ? 15.0f : 11.0f;
    for (bNode *n = Elements.GetHead(); n != Elements.EndOfList(); n = n->GetNext())
    {
        WorldMapElement *e = static_cast<WorldMapElement *>(n);
        // u and v are offsets from the window's centre in fractions of the image, -0.5 to 0.5
        // inside it. Zoomed in, the centre is 258.5/512, so a marker at map fraction 147/512 gets
        // u = -111.5/223 = -0.5, the image's left edge.
        const float u = ((e->X - ox) / scale - (view.Left + view.Size * 0.5f) / 512.0f) / f;
        // World y grows upwards and screen y downwards, hence the swapped subtraction.
        const float v = ((oy - e->Y) / scale - (view.Top + view.Size * 0.5f) / 512.0f) / f;
        const float x = cx + u * w, y = cy + v * h;
        e->ScreenX = (int32_t)x;
        e->ScreenY = (int32_t)y;
        // The heading as a 16-bit angle: heading 0 (every marker) stands upright.
        const int angle = bATan(std::cos(e->Heading), std::sin(e->Heading)) & 0xFFFF;
        // 65536 steps make a full turn, so 16384 becomes 90 degrees.
        e->Rotation = (int32_t)((float)angle * 360.0f / 65536.0f);
        // The screen position is stored before this test, so the pulse can still mark an element
        // that has no object.
        if (e->Object == nullptr) continue;
        FEngSetObjectCenter(e->Object, x, y);
        FEngSetObjectRotation(e->Object, (float)e->Rotation);
        FEngSetObjectSize(e->Object, size, size);
        if (IsInsideImage(e) && WorldMapCategoryShown(e->Category))
            FEngShowObject(e->Object);
        else
            FEngHideObject(e->Object);
    }
}

void WorldMap::ShowViewLabel()
{
    // Update() leaves the label alone, so a change of View needs this call as well.
    FEngSetLanguageHash(FEngFindObject(Package, WORLD_MAP_VIEW_LABEL), kViews[View].Label);
}

void WorldMap::Zoom(int direction)
{
    const int deepest = WorldMapDeepestView(TheCareerSaveData.CurrentStage);
    if (direction == WORLD_MAP_ZOOM_OUT)
    {
        // Both directions wrap. With a deepest view of 2, stepping out from 0 gives 2, and
        // stepping in from 2 gives 3, which the modulo below turns into 0.
        View = View - 1 < 0 ? deepest : View - 1;
        FEPlaySoundId(2);
    }
    else if (direction == WORLD_MAP_ZOOM_IN)
    {
        View++;
        FEPlaySoundId(3);
    }
    View %= deepest + 1;
    Update();
    ShowViewLabel();
    // Selecting the same node again moves the pulse to the marker's new place, or hides it when
    // the marker has left the window.
    SelectNode(Selected);
}

bool WorldMap::SelectFirstOfCategory(int category)
{
    // List order is the order in which the constructor met the markers.
    for (bNode *n = Markers.GetHead(); n != Markers.EndOfList(); n = n->GetNext())
    {
        WorldMapMarkerNode *node = static_cast<WorldMapMarkerNode *>(n);
        if (node->Element->Category != category) continue;
        SelectNode(node);
        return true;
    }
    return false;
}

WorldMapMarkerNode *WorldMap::FindNode(uint32_t key) const
{
    for (const bNode *n = Markers.GetHead(); n != Markers.EndOfList(); n = n->GetNext())
    {
        const WorldMapMarkerNode *node = static_cast<const WorldMapMarkerNode *>(n);
        // The first match wins. Null is the result for a target whose marker was not mapped, and
        // the constructor then selects nothing.
        if (node->Marker.GetKey() == key) return const_cast<WorldMapMarkerNode *>(node);
    }
    return nullptr;
}

void WorldMap::SelectNode(WorldMapMarkerNode *node)
{
    // The selection is stored even when the pulse object is missing or the marker is off the
    // image; only the highlight depends on those.
    Selected = node;
    if (Pulse == nullptr) return;
    if (node == nullptr || !IsInsideImage(node->Element))
    {
        FEngHideObject(Pulse);
        return;
    }
    FEngSetObjectCenter(Pulse, (float)node->Element->ScreenX, (float)node->Element->ScreenY);
    FEngShowObject(Pulse);
    FEngSetObjectScript(Pulse, "Pulse", false);
}
