#include "fe/race/worldmap/InGameWorldMapScreen.h"

#include <initializer_list>

#include "base/StringHash.h"
#include "base/bPrintf.h"
#include "fe/career/CareerWorldMap.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/FrontEndState.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/PCNavigationBar.h"

namespace
{

const char *const kPackage = "UI_InGame_WorldMap.fng";
const uint32_t kHelpButtons = 0x20000000u, kHelpButtonsMapMode = 0x10000000u;

const char *const kPrefixes[WORLD_MAP_LEGEND_GROUPS] = {
    "CIRCUITEVENTINDICATOR_", "DRAGEVENTINDICATOR_", "STREETEVENTINDICATOR_", "DRIFTEVENTINDICATOR_",
    "SPRINTEVENTINDICATOR_",  "HRLEVENTINDICATOR_",  "SUVEVENTINDICATOR_",    "PAINTSHOPINDICATOR_",
    "PARTSSHOPINDICATOR_",    "PERFORMANCESHOPINDICATOR_", "CARLOTINDICATOR_", "ICESHOPINDICATOR_",
    "CRIBINDICATOR_",         "SHOWCASEINDICATOR_",  "AIRACERINDICATOR_"};

FEObject *FindRowObject(const char *package, const char *format, int row)
{
    char name[32];
    bSPrintf(name, format, row);
    return FEngFindObject(package, FEHashUpper(name));
}

} // namespace

int WorldMapLegendGroup(int iconType)
{
    static const int kGroups[16] = {0, 1, 2, 3, 4, 5, 13, 6, 13, 7, 8, 11, 9, 10, 12, 13};
    return iconType >= 0 && iconType < 16 ? kGroups[iconType] : -1;
}

const char *WorldMapGroupPrefix(int group)
{
    return group >= 0 && group < WORLD_MAP_LEGEND_GROUPS ? kPrefixes[group] : nullptr;
}

InGameWorldMapScreen::InGameWorldMapScreen(const FEScreenCreateData *data) : MenuScreen(data)
{
    const char *package = PackageName;
    Map = new WorldMap(package, &Toggles);
    AddToggle(WORLD_MAP_TOGGLE_REGION, FEngFindObject(package, WORLD_MAP_REGION_3_TOGGLE), 3, nullptr);
    AddToggle(WORLD_MAP_TOGGLE_REGION, FEngFindObject(package, WORLD_MAP_REGION_2_TOGGLE), 2, nullptr);
    // Every legend row starts hidden; its button is disabled.
    for (int row = 1; row <= WORLD_MAP_LEGEND_ROWS; row++)
    {
        for (const char *format : {"DATA_A_%d", "DATA_B_%d", "DATA_C_%d", "DATA_D_%d"})
            FEngHideObject(FindRowObject(package, format, row));
        char name[16];
        bSPrintf(name, "DATA_C_%d", row);
        FEngSetButtonEnabled(package, FEHashUpper(name), 0);
    }
    // A row and a filter for each group of the markers the map shows, in the markers' order.
    const CareerWorldMapState &career = TheCareerWorldMap;
    const int count = career.MarkerCount < CAREER_MAP_MARKERS ? career.MarkerCount : CAREER_MAP_MARKERS;
    for (int i = 0; i < count; i++)
    {
        const WorldMapLegendMarker &marker = career.Markers[i];
        if (!WorldMapMarkerIsShown(marker) && !career.EngageActive) continue;
        const int group = WorldMapLegendGroup(marker.IconType);
        if (group < 0) continue;
        FilterToggler *filter = FilterOfGroup(group);
        if (filter == nullptr)
        {
            const int row = FilterCount() + 1;
            if (row > WORLD_MAP_LEGEND_ROWS) continue;
            filter = new FilterToggler(group, row);
            Filters.AddTail(filter);
            AddToggle(WORLD_MAP_TOGGLE_TRIGGER_TYPE, FindRowObject(package, "ICON_BACKING_%d", row), 0, filter);
            char icon[40];
            bSPrintf(icon, "%s%d", kPrefixes[group], 1);
            FEngShowObject(FEngFindObject(package, FEHashUpper(icon)));
        }
        filter->MarkerCount++;
        // The row: the group's marker count and the marker's name; a sponsor race also shows
        // its in-progress text.
        char name[16];
        bSPrintf(name, "DATA_A_%d", filter->Row);
        FEngPrintfByName(package, name, "%d", filter->MarkerCount);
        FEngShowObject(FindRowObject(package, "DATA_A_%d", filter->Row));
        FEObject *b = FindRowObject(package, "DATA_B_%d", filter->Row);
        if (marker.NameLabel != 0) FEngSetLanguageHash(b, marker.NameLabel);
        FEngShowObject(b);
        if (marker.SponsorRace)
        {
            FEObject *d = FindRowObject(package, "DATA_D_%d", filter->Row);
            FEngSetLanguageHash(d, WORLD_MAP_IN_PROGRESS);
            FEngShowObject(d);
        }
    }
    // The first filter's markers show on the map.
    CurrentFilter = Filters.IsEmpty() ? nullptr : static_cast<FilterToggler *>(Filters.GetHead());
    Map->ShowFilter(CurrentFilter);
    // The help bar, with the map's buttons.
    const char *help = GetHelpBarPackageName();
    if (help != nullptr && !FEngIsPackageActive(help)) FEngPushPackage(help, nullptr, 0, nullptr);
    const int mode = career.MapMode;
    const uint32_t buttons = mode != 0 && mode != 1 && mode != 2 && mode != 3 ? kHelpButtonsMapMode : kHelpButtons;
    if (PCNavigationBar *bar = GetNavigationBar()) bar->SetButtonMask(buttons, PackageName);
}

InGameWorldMapScreen::~InGameWorldMapScreen()
{
    delete Map;
    while (!Toggles.IsEmpty()) delete static_cast<WorldMapToggle *>(Toggles.RemoveHead());
    while (!Filters.IsEmpty()) delete static_cast<FilterToggler *>(Filters.RemoveHead());
}

void InGameWorldMapScreen::AddToggle(int kind, FEObject *object, int region, FilterToggler *filter)
{
    WorldMapToggle *t = new WorldMapToggle;
    t->Kind = kind;
    t->Object = object;
    t->Region = region;
    t->Filter = filter;
    Toggles.AddTail(t);
}

FilterToggler *InGameWorldMapScreen::FilterOfGroup(int group) const
{
    for (const bNode *n = Filters.GetHead(); n != Filters.EndOfList(); n = n->GetNext())
        if (static_cast<const FilterToggler *>(n)->Group == group) return (FilterToggler *)n;
    return nullptr;
}

int InGameWorldMapScreen::FilterCount() const
{
    int n = 0;
    for (const bNode *p = Filters.GetHead(); p != Filters.EndOfList(); p = p->GetNext()) n++;
    return n;
}

// STAND-IN: the career world map's message handler (choosing a legend row, a region, leaving)
// takes over once the career hub is built; until then a legend row's backing selects its filter.
void InGameWorldMapScreen::NotificationMessage(uint32_t, FEObject *object, uint32_t, FEPackage *)
{
    if (object == nullptr) return;
    for (bNode *n = Toggles.GetHead(); n != Toggles.EndOfList(); n = n->GetNext())
    {
        WorldMapToggle *t = static_cast<WorldMapToggle *>(n);
        if (t->Object != object || t->Kind != WORLD_MAP_TOGGLE_TRIGGER_TYPE) continue;
        CurrentFilter = t->Filter;
        Map->ShowFilter(CurrentFilter);
        return;
    }
}

MenuScreen *CreateInGameWorldMapScreen(const FEScreenCreateData *data) { return new InGameWorldMapScreen(data); }

void RegisterInGameWorldMapScreen()
{
    static const FEScreenRow kRows[] = {{kPackage, CreateInGameWorldMapScreen}};
    FERegisterScreenRows(kRows, 1);
}
