/*
 * Drives one row of the map legend: it finds the row's objects by name and number, copies the
 * category icon's look onto them and redraws them as the category is hidden or shown. The
 * constructor leaves Hidden at 0, so a row matches the career's filter only once ShowForMarker has
 * run. SetHidden records the state that Unhighlight later reads to pick the text's look. The
 * filter is only read here; changing it is left to the caller.
 */
#include "fe/race/worldmap/FilterToggler.h"

#include "base/StringHash.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/race/worldmap/WorldMap.h"
#include "feng/FEObject.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEngFunctions.h"

namespace
{

const uint32_t kTicked = 0x62BC0DFC;

// Falls back to opaque white when the package has no such object, so the row's two colours always
// hold a usable value.
uint32_t ObjectColour(const char *package, uint32_t hash)
{
    const FEObject *o = FEngFindObject(package, hash);
    return o != nullptr ? FEngGetObjectARGB(o) : 0xFFFFFFFFu;
}

// Replaces only the top byte: 0xFF336699 with alpha 0x3C becomes 0x3C336699.
void SetAlpha(FEObject *object, uint32_t alpha)
{
    if (object == nullptr) return;
    FEngSetObjectColor(object, (FEngGetObjectARGB(object) & 0x00FFFFFFu) | (alpha << 24));
}

// The reverse of SetAlpha: the top byte of argb is dropped, so recolouring the check does not undo
// its current transparency.
void SetColourKeepAlpha(FEObject *object, uint32_t argb)
{
    if (object == nullptr) return;
    FEngSetObjectColor(object, (argb & 0x00FFFFFFu) | (FEngGetObjectARGB(object) & 0xFF000000u));
}

void QueueToText(FEObject *text, const char *message)
{
    if (text == nullptr || gFEngine == nullptr) return;
    gFEngine->QueueMessage(FEHashUpper(message), text, nullptr, text, 0, 0);
}

// The category's legend icon, whose texture and colour the row's icon takes.
FEObject *GroupIcon(const char *package, int category) { return FindWorldMapGroupIcon(package, category); }

} // namespace

FEObject *FindLegendRowObject(const char *package, const char *format, int row)
{
    return FEngFindObject(package, FEHashUpperFormat(format, row));
}

// The package pointer is stored, not copied, so the string must outlive the row. Objects that are
// not found stay null.
FilterToggler::FilterToggler(const char *package, int row, int category)
    : Check(FindLegendRowObject(package, "DATA_A_%d", row)), Icon(FindLegendRowObject(package, "DATA_B_%d", row)),
      Sponsor(FindLegendRowObject(package, "DATA_D_%d", row)), Text(FindLegendRowObject(package, "DATA_C_%d", row)),
      TickedColour(ObjectColour(package, WORLD_MAP_PLAYER)), UntickedColour(ObjectColour(package, WORLD_MAP_UNTICKED)),
      Category(category), Row(row), Hidden(0), Package(package)
{
    if (const FEObject *first = GroupIcon(package, category))
    {
        if (Icon != nullptr)
        {
            FEngSetTextureHash(Icon, FEngGetTextureHash(first));
            FEngSetObjectColor(Icon, FEngGetObjectARGB(first));
        }
    }
}

void FilterToggler::ShowForMarker(const WorldMapMarker &marker)
{
    FEngShowObject(Check);
    FEngShowObject(Icon);
    FEngShowObject(Text);
    // The sponsor mark starts hidden and comes back only for a marker with both a zone and a
    // sponsor event.
    FEngHideObject(Sponsor);
    if (marker.Zone != nullptr && marker.Event != nullptr && marker.Event->EventClass == CAREER_EVENT_SPONSOR &&
        Sponsor != nullptr)
    {
        FEngShowObject(Sponsor);
        FEngSetTextureHash(Sponsor, WORLD_MAP_SPONSOR_TEXTURE);
        if (const FEObject *first = GroupIcon(Package, Category)) FEngSetObjectColor(Sponsor, FEngGetObjectARGB(first));
    }
    FEngSetLanguageHash(Text, WorldMapLegendLabel(marker.GetIconType()));
    // This comes last because the colour copied to the sponsor mark brings its own alpha, which
    // SetHidden then replaces.
    SetHidden(!WorldMapCategoryShown(Category));
}

void FilterToggler::SetHidden(bool hidden)
{
    Hidden = hidden ? 1 : 0;
    if (Check != nullptr)
    {
        FEngSetTextureHash(Check, hidden ? WORLD_MAP_SPONSOR_TEXTURE : kTicked);
        SetColourKeepAlpha(Check, hidden ? UntickedColour : TickedColour);
    }
    // A hidden row is dimmed to 60 of 255 but stays visible. The text is left to Highlight and
    // Unhighlight.
    SetAlpha(Icon, hidden ? 0x3C : 0xFF);
    SetAlpha(Sponsor, hidden ? 0x3C : 0xFF);
}

void FilterToggler::Highlight()
{
    QueueToText(Text, "Button_Highlight");
    SetAlpha(Text, 0xFF);
}

void FilterToggler::Unhighlight()
{
    // A hidden category's text goes back to the disabled look, so Hidden must be up to date before
    // the highlight leaves the row.
    QueueToText(Text, Hidden ? "Button_Disable" : "Button_UnHighlight");
    SetAlpha(Text, Hidden ? 0x3C : 0xFF);
}
