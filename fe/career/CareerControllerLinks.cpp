/*
 * Fills other modules' global link tables with small functions that look at the career's global
 * state when called, so they follow its changes without being installed again. InCareer is the
 * common gate: where it fails, an entry does nothing or gives a neutral value such as 0, false or
 * -1. Zone entries, getaway results and cash flow in and change TheCareerSaveData; the HUD entries
 * read it and TheNavigationTarget back out. The front end's per-frame hook drives the career's
 * Update.
 */
#include "fe/career/CareerControllerLinks.h"

#include "base/WorldTime.h"
#include "customization/CustomizationLinks.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerEventNotices.h"
#include "fe/career/CareerMapLinks.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/NavigationPlanner.h"
#include "fe/career/NavigationTarget.h"
#include "fe/career/SMSSenderIcons.h"
#include "fe/hud/minimap/Minimap.h"
#include "fe/hud/owner/HudServices.h"
#include "feng/FEDatabase.h"
#include "feng/FrontEndServiceLinks.h"
#include "race/coordinator/Player.h"
#include "race/coordinator/PlayerZoneLinks.h"
#include "race/rules/RaceParameters.h"
#include "race/rules/RaceRuleLinks.h"
#include "runstate/FrameClock.h"

static bool InCareer() { return TheFEDatabase.IsCareerMode(); }

static bool KnowsEventZone(const TrackPathZone *zone)
{
    if (!InCareer() || zone == nullptr)
        return false;
    // Zones are compared by address, so the answer is as current as the last rebuild of the marker
    // list.
    for (const WorldMapMarker &m : TheCareerSaveData.Markers)
        if (m.Zone == zone)
            return true;
    return false;
}

// The first player's car stands in a zone-message zone and a bank zone (null: none): a message of
// the zone arrives (once; its cash with it) and the bank's pickup is collected.
static void SetPlaceZones(int playerIndex, const TrackPathZone *message, const TrackPathZone *bank)
{
    if (!InCareer() || playerIndex != 0)
        return;
    if (message != nullptr)
        TheCareerSaveData.OnZoneEntered(message);
    if (bank != nullptr)
        TheCareerSaveData.CollectPickup(bank);
}

static void EnterZone(Player *, const TrackPathZone *zone)
{
    if (!InCareer())
        return;
    // The marker decides what is discovered: an event goes before a shop, and a zone with neither
    // does nothing.
    const WorldMapMarker at = GetMarkerAtZone(zone);
    if (at.Event != nullptr)
        DiscoverEvent(zone, at.Event);
    else if (at.Shop != nullptr)
        DiscoverShop(zone, at.Shop);
}

static bool GetCurrentCareerEvent(CareerEventFacts *out)
{
    const CareerSaveData &s = TheCareerSaveData;
    // An engaged event hides the story event, which is the fallback. When neither is set, or
    // outside career mode, the result is false and *out is left as it was.
    const CareerEventRecord *event = s.EngagedEvent != nullptr ? s.EngagedEvent : s.StoryEvent;
    if (!InCareer() || event == nullptr)
        return false;
    *out = GetCareerEventFacts(*event);
    return true;
}

void InstallCareerControllerLinks()
{
    InstallNavigationPlannerLinks();
    PlayerZoneLinks &zones = gPlayerZoneLinks;
    zones.IsCareerActive = [] { return InCareer() && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM; };
    zones.IsCareerBusy = [] { return TheCareerSaveData.IsResultPending(); };
    zones.SetPlaceZones = SetPlaceZones;
    zones.KnowsEventZone = KnowsEventZone;
    zones.EnterZone = EnterZone;

    RaceRuleLinks &rules = gRaceRuleLinks;
    rules.IsCareerFreeRoam = [] { return InCareer() && TheRaceParameters.GameMode == RACE_MODE_FREE_ROAM; };
    // The start of a getaway is ignored; its end settles the engaged event directly through
    // EventWon or EventLost. That bypasses FinishEngagedRace, so no race slots are read and
    // RaceFinished is not set.
    rules.TellCareerGetAway = [](bool started, bool won) {
        if (!InCareer() || started)
            return;
        const CareerEventRecord *event = TheCareerSaveData.EngagedEvent;
        if (event == nullptr)
            return;
        if (won)
            TheCareerSaveData.EventWon(event->Key);
        else
            TheCareerSaveData.EventLost(event->Key);
    };

    CustomizationLinks &custom = gCustomizationLinks;
    custom.GetCash = [] { return InCareer() ? TheCareerSaveData.Cash : 0; };
    custom.SetCash = [](int cash) {
        // Cash is held at zero or above: a value of -50 is stored as 0.
        if (InCareer())
            TheCareerSaveData.Cash = cash < 0 ? 0 : cash;
    };
    custom.GetCurrentCareerEvent = GetCurrentCareerEvent;

    // The intro and the notifier's scheduled events reach the markers, the minimap and the
    // navigation target through the map's links.
    gCareerMapLinks.RebuildMarkers = [] { TheCareerSaveData.RebuildMarkers(); };
    gCareerMapLinks.DestroyMinimap = [] { DestroyMinimap(); };
    gCareerMapLinks.SetNavigationTarget = [](uint32_t key) { TheCareerSaveData.TargetStoryEvent(key); };
    gCareerMapLinks.SetControlMode = [](int mode) {
        // The first player may not exist when the mode is asked for; the request is then dropped.
        if (gPlayersByIndex[0] != nullptr)
            gPlayersByIndex[0]->SetMode(mode);
    };

    // The career's clocks run once a frame from the front end's service step, in career mode only.
    gFrontEndServiceLinks.AfterEngineUpdate = [] {
        // Two clocks are passed: the world step feeds PlayTime, the front end's frame step feeds
        // showcases and the engaged task.
        if (InCareer())
            TheCareerSaveData.Update(gWorldTime.TimeStep, TheFrameClock.TimeStep);
    };

    HudServiceLinks &hud = gHudServiceLinks;
    hud.ShowcaseSecondsLeft = [] {
        const ShowcaseContext &c = TheCareerSaveData.Showcase;
        // Without a timed showcase, or with its flag 2 clear, the HUD gets 0 whatever TimeLeft
        // still holds.
        return InCareer() && c.Timed != 0 && c.Flags[2] != 0 ? c.TimeLeft : 0.0f;
    };
    hud.EngageEventActive = [] { return InCareer() && TheCareerSaveData.Engage.Task != nullptr; };
    hud.EngageModeOne = [] { return InCareer() && TheCareerSaveData.Engage.IsModeOne(); };
    hud.CareerCash = [] { return InCareer() ? TheCareerSaveData.Cash : 0; };
    hud.GpsAvailability = [] {
        // Being outside career mode is mapped to the inactive status first, so both cases give the
        // HUD -1; other statuses pass through as their own number.
        const int status = InCareer() ? TheNavigationTarget.GetStatus() : NAV_STATUS_INACTIVE;
        return status == NAV_STATUS_INACTIVE ? -1 : status;
    };
    hud.GpsTarget = [](float *x, float *y) {
        // A cleared target can still hold an old position, so Active decides; on false, *x and *y
        // are not written.
        if (!InCareer() || TheNavigationTarget.Active == 0)
            return false;
        *x = TheNavigationTarget.Position[0];
        *y = TheNavigationTarget.Position[1];
        return true;
    };
    // Passing null starts the search at the first marker, which makes this a test for at least one
    // active marker.
    hud.MarkerActive = [] { return InCareer() && TheCareerSaveData.NextActiveMarker(nullptr) != nullptr; };
    hud.ShopSelected = [] { return InCareer() && TheCareerSaveData.SelectedShop != nullptr; };
    hud.UnreadMessages = [] { return InCareer() ? TheCareerSaveData.Mailbox.CountUnread(true) : 0; };
    hud.NewestSenderIcon = [](uint32_t *texture, uint32_t *tint) {
        if (!InCareer())
            return false;
        const SMSColourKind icon = GetNewestSenderIcon(TheCareerSaveData.Mailbox);
        *texture = icon.Icon;
        *tint = icon.Colour;
        return true;
    };
    // A marker is pending ahead while the navigation target leads to one not yet reached.
    hud.MarkerPending = [] {
        return InCareer() && TheNavigationTarget.Active != 0 && TheNavigationTarget.Reached == 0;
    };
}
