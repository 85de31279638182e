#include "tools/DemoOnlineCarLotPackages.h"

#include "base/StringHash.h"
#include "tools/DemoPackageParts.h"
#include "tools/DemoQRTrackPackage.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using namespace DemoPackageParts;

const char kCarLot[] = "UI_OLCarLot.fng";
const char kViewCar[] = "UI_OL_ViewCar.fng";
const char kViewTrack[] = "UI_OL_ViewTrack.fng";
const uint32_t kHeader = 0x42ADB44Cu, kCustomiseHint = 0xA936C3A2u, kVeil = 0x47FF4E7Cu, kExitComplete = 0xE1FDE1D1u;
const uint32_t kExitLength = 360; // 0.3 s in front-end time units
const uint32_t kHintColour = 0xFFE0E0E0u;

void RemoveObjects(FEngPackageDesc &p, bool (*gone)(const FEngObjectDesc &))
{
    p.Objects.erase(std::remove_if(p.Objects.begin(), p.Objects.end(), gone), p.Objects.end());
}

// The car lot: its own header in the place of the car select's, the bottom group with the select
// hint, the stick and statistics hints the screen empties, and the filter and trigger objects it
// hides.
void CarLotObjects(FEngPackageDesc &p)
{
    // The lot's own header and select hint stand where the car select's header and customise
    // hint stood (the hint's icon stays, beside the select hint: it is the lot's
    // "JOY_EVENT_CUSTOMIZE"). The car select's shown group is the lot's "BOTTOM_GROUP" under its
    // hash; the lot's own takes its place, with the select hint in it.
    RemoveObjects(p, [](const FEngObjectDesc &o) {
        return o.NameHash == kHeader || o.NameHash == kCustomiseHint || o.NameHash == FEHashUpper("BOTTOM_GROUP");
    });
    p.Objects.push_back(Label(200, "Header_text", 0, 0, -200, 0, "", kTitleFont, kCentreAcross));
    p.Objects.push_back(Placed(5, 201, "BOTTOM_GROUP", 0, 0, 0, 1, 1, 0xFFFFFFFF, 0));
    p.Objects.back().Flags |= 0x1; // shown by the screen
    FEngObjectDesc select = Label(202, "CUSTOMIZE", 0, -205, 196, 0, "", kSmallFont, kLeftCentredDown);
    select.Parent = 201;
    p.Objects.push_back(select);
    const char *const hints[4] = {"JOY_EVENT(141)", "JOY_EVENT(142)", "JOY_EVENT_STATS", "CAR_STATS"};
    for (uint32_t i = 0; i < 4; i++)
        p.Objects.push_back(Label(204 + i, hints[i], 0, -240.0f + 160.0f * (float)i, 212, 0, "STATS", kSmallFont,
                                  kCentreAcross));
    // The car select's list mode text and trigger icons are the lot's "PC_FilterType",
    // "PC_LTrigger_Icon" and "PC_RTrigger_Icon" under their hashes; "FilterType" is the lot's own.
    p.Objects.push_back(Placed(1, 211, "FilterType", 0, 270.0f, -170, 24, 14, kHintColour, 0));
    p.Objects.back().Flags |= 0x1; // the lot never shows it
}

// The car viewer shows one car: no list, no arrows, no hints; the veil closes it.
void ViewCarObjects(FEngPackageDesc &p)
{
    RemoveObjects(p, [](const FEngObjectDesc &o) {
        const std::string &n = o.Name;
        return n.compare(0, 9, "ScrollBar") == 0 || n.compare(0, 5, "Arrow") == 0 ||
               n.compare(0, 9, "Customise") == 0 || n.compare(0, 8, "CarClass") == 0 ||
               n.compare(0, 7, "Trigger") == 0 || n == "ListMode" || n == "Shown" || n == "OL_CarMode_Group" ||
               n == "RaceMode_data" || n == "Player_Name";
    });
    p.Objects.push_back(Placed(5, 201, "BOTTOM_GROUP", 0, 0, 0, 1, 1, 0xFFFFFFFF, 0));
    p.Objects.back().Flags |= 0x1;
    for (FEngObjectDesc &o : p.Objects)
    {
        if (o.NameHash != kVeil)
            continue;
        FEngScriptDesc forward = Script("FORWARD", kExitLength);
        forward.Tracks.push_back(
            FEngColourTrack((int32_t)kExitLength, {{0, {0, 0, 0, 0}}, {(int32_t)kExitLength, {0, 0, 0, 255}}}));
        forward.Events.push_back({kExitComplete, -1, kExitLength});
        o.Scripts.push_back(forward);
    }
}

struct CarLotText
{
    uint32_t Label;
    const char *English;
    const char *German;
};
const CarLotText kTexts[] = {
    {0x087FEA07u, "ONLINE CAR", "ONLINE-WAGEN"},
    {0xE0F68E78u, "CHOOSE THIS CAR", "DIESEN WAGEN W\xc4HLEN"},
    {0x85215BC6u, "Trade your %s for the %s?", "Deinen %s gegen den %s tauschen?"},
    // The online car select's question on accept (online and lobby modes).
    {0xC4F4678Eu, "Race online with this car?", "Mit diesem Wagen online fahren?"},
};
} // namespace

bool IsDemoOnlineCarLotPackage(const char *name)
{
    return name != nullptr && (std::strcmp(name, kCarLot) == 0 || std::strcmp(name, kViewCar) == 0);
}

void AddDemoOnlineCarLotObjects(FEngPackageDesc &p)
{
    if (p.Name == kCarLot)
        CarLotObjects(p);
    else if (p.Name == kViewCar)
        ViewCarObjects(p);
}

FEngPackageDesc DemoOnlineViewTrackPackage()
{
    FEngPackageDesc p = DemoQRTrackSelectPackage();
    p.Name = kViewTrack;
    p.Source.clear();
    return p;
}

void AddDemoOnlineCarLotStrings(LanguageDesc &language, bool german)
{
    for (const CarLotText &t : kTexts)
        language.Strings.push_back({t.Label, german ? t.German : t.English});
    language.Strings.push_back({FEHashUpper("Opponent Ride"), german ? "WAGEN DES GEGNERS" : "OPPONENT'S RIDE"});
}
