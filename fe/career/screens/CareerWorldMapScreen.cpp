/*
 * Runs the career world map: left and right change the region, up and down step through its
 * entries, and accept asks whether to race the one selected. BuildEntries makes the list from the
 * career event records, with the region itself at index 0 and its events after it, and adds an
 * icon for each. ShowCurrent then writes the selected entry's texts and marks its icon. The map
 * follows later: a step stamps SelectionTime, and Tick hands the entry's view to the map display
 * once the selection has rested long enough. Launching and leaving are only flagged by the message
 * handler and carried out by Tick.
 */
#include "fe/career/screens/CareerWorldMapScreen.h"

#include "base/StringHash.h"
#include "base/Timer.h"
#include "base/core/SysTrace.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/career/screens/StartCareerScreen.h"
#include "fe/race/launch/CareerEventLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/RaceRecords.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/IconOption.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"
#include "world/TrackInfo.h"

#include <cstdio>

uint8_t CribWorldMapScreen::LaunchRequested = 0;
uint8_t CribWorldMapScreen::LeaveRequested = 0;

// Hashes of localised texts. The unit labels are looked up through TextOf because they are printed
// inside a formatted line; the others are set directly on text objects.
enum : uint32_t
{
    kLabelDone = 0xED8CA191u,
    kValueDone = 0xB1EE4CA9u,
    kValueNotDone = 0xD11ECD79u,
    kLabelKind = 0x7F904AE8u,
    kLabelLength = 0x7019ADD7u,
    kUnitKilometres = 0xB5D640B1u,
    kUnitMiles = 0xAC3A4F4Cu,
    kLabelBestScore = 0x4E0A36A0u,
    kLabelBestTimeSprint = 0xDB0C5EFDu,
    kLabelBestLap = 0x3B4A1ECBu,
};

enum
{
    // Decides which record an entry carries: this kind fills BestScore, the others BestTime.
    // MakePlayableEvent and ShowDetails must test it the same way, or the details show the field
    // that was not filled.
    kRaceKindScore = 5,
};

// The region table: window left, top and size, map number and zoom-in flag.
struct RegionMapRow
{
    float X, Y, Size;
    int32_t Map;
    uint8_t ZoomIn;
};
// Indexed by region number, so the order of the rows matters. A map number of 0 means the region
// has no map, and Tick then hides the image.
static const RegionMapRow kRegionMaps[WORLD_MAP_REGIONS] = {
    {0.0f, 0.0f, 512.0f, 4000, 0},   {163.0f, 154.0f, 350.0f, 4500, 0}, {126.0f, 93.0f, 387.0f, 4501, 0},
    {17.0f, 5.0f, 480.0f, 4502, 0},  {0.0f, 0.0f, 512.0f, 4503, 0},     {0.0f, 0.0f, 512.0f, 4504, 0},
    {0.0f, 0.0f, 0.0f, 0, 0},        {0.0f, 0.0f, 0.0f, 0, 0},
};

// Region 2, for example, gives a window at 126, 93 of size 387 on map 4501. A region outside the
// table gets a default-constructed view.
TrackMapView GetRegionMapView(int region)
{
    TrackMapView view;
    if (region < 0 || region >= WORLD_MAP_REGIONS)
        return view;
    const RegionMapRow &row = kRegionMaps[region];
    view.WindowLeft = row.X;
    view.WindowTop = row.Y;
    view.WindowSize = row.Size;
    view.MapNumber = row.Map;
    view.ZoomIn = row.ZoomIn;
    return view;
}

// An event is represented by its first race alone: this track gives the length, the records and
// the map shown for it.
static int EventTrack(const CareerEventRecord *event)
{
    return event->Races[0].TrackNumber;
}

// Bit 0 of the first race's flags, so the result is 0 or 1; the records are looked up by track and
// direction together.
static int EventDirection(const CareerEventRecord *event)
{
    return event->Races[0].Flags & 1;
}

// Decides whether an event gets an entry under a region. The region's stage flag must be set and
// the event's track must be known.
bool IsListedInRegion(const CareerEventRecord *event, int region)
{
    if (event == nullptr)
        return false;
    // Events of stage 0 have no region row of their own, as the rows start at 1, so they are
    // listed under region 1 beside the events of stage 1.
    if (event->Stage != region && !(region == 1 && event->Stage == 0))
        return false;
    if (!TheCareerSaveData.GetStageCompleteFlag(region))
        return false;
    if (TrackInfo::GetTrackInfo(EventTrack(event)) == nullptr)
        return false;
    // These two events are kept off the map even when their stage and track would qualify.
    return event->Key != DDAY_EVENT_A_KEY && event->Key != DDAY_EVENT_B_KEY;
}

// Returns a new entry that the caller owns, or null when there is no event or its track is
// unknown. BuildEntries stores it and DestroyEntries deletes it. The entry keeps a pointer to the
// event record, which Tick later uses to launch the race.
PlayableEvent *MakePlayableEvent(const CareerEventRecord *event)
{
    const TrackInfo *track = event != nullptr ? TrackInfo::GetTrackInfo(EventTrack(event)) : nullptr;
    if (track == nullptr)
        return nullptr;
    PlayableEvent *entry = new PlayableEvent();
    const int number = EventTrack(event), direction = EventDirection(event);
    entry->Event = event;
    entry->RaceKind = event->RaceKind;
    entry->Region = event->Stage;
    entry->TrackNumber = number;
    entry->Done = TheCareerSaveData.TestEventEntry(event->Key) ? 1 : 0;
    entry->Length = (int32_t)track->RouteLength;
    // The comment's label is hashed from a name built with the track number: track 12 gives
    // "LANGUAGE_QR_TRACK_12_COMMENT". The buffer has room for any int.
    char name[48];
    std::snprintf(name, sizeof(name), "LANGUAGE_QR_TRACK_%d_COMMENT", number);
    entry->CommentLabel = FEHashUpper(name);
    const RaceRecords records(TheFEDatabase.Profiles[0].RaceStatistics);
    if (entry->RaceKind == kRaceKindScore)
        entry->BestScore = records.GetBestScore(number, direction);
    else
    {
        bool found = false;
        entry->BestTime = records.GetBestTime(number, direction, &found);
    }
    // A reference into the entry, so the lines below fill the entry's own view, the one whose
    // address the map display is given.
    TrackMapView &view = entry->MapView;
    view.MapNumber = number;
    view.Direction = (uint8_t)direction;
    view.WindowLeft = track->MapWindowLeft;
    view.WindowTop = track->MapWindowTop;
    view.WindowSize = track->MapWindowSize;
    view.ZoomIn = track->MapZoomIn;
    view.Length = entry->Length;
    return entry;
}

// Makes the entry for the region itself, owned by the caller. No event is set on it, and a null
// Event is how UpdateArrows and Tick tell that it cannot be raced.
PlayableRegion *MakePlayableRegion(int region)
{
    PlayableRegion *entry = new PlayableRegion();
    entry->Region = region;
    char name[48];
    std::snprintf(name, sizeof(name), "UI_CRIB_REGION_%d_COMMENT", region);
    entry->CommentLabel = FEHashUpper(name);
    entry->MapView = GetRegionMapView(region);
    return entry;
}

// Kinds without a case, such as 3, fall back to the hash of "Untitled Race".
static uint32_t RaceKindLabel(int kind)
{
    switch (kind)
    {
    case 0: return 0x268D063Cu;
    case 1: return 0xBA613729u;
    case 2: return 0x0FDA6758u;
    case 4: return 0x40C91BA7u;
    case 5: return 0x59ECB2C2u;
    default: return bStringHash("Untitled Race");
    }
}

// A label without text becomes an empty string, so callers can print or walk the result without a
// null check.
static const char *TextOf(uint32_t label)
{
    const char *text = FindLanguageString(label);
    return text != nullptr ? text : "";
}

// Fills the rows in a fixed order: done, kind of race, length, best result, and the track's
// comment in the last label.
void PlayableEvent::ShowDetails(const char *package) const
{
    FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 0, kLabelDone);
    FEngSetStringLabel(package, WORLD_MAP_OBJ_VALUE_FIRST + 0, Done ? kValueDone : kValueNotDone);
    FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 1, kLabelKind);
    FEngSetStringLabel(package, WORLD_MAP_OBJ_VALUE_FIRST + 1, RaceKindLabel(RaceKind));
    FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 2, kLabelLength);
    const bool metric = TheFEDatabase.Profiles[0].Game.SpeedoUnits != 0;
    // Length is in metres. A length of 5000 shows as 5.00 with metric units and as 3.11 in miles.
    const float distance = metric ? (float)Length * 0.001f : (float)Length * 0.001f * 0.62137f;
    FEngPrintf(package, WORLD_MAP_OBJ_VALUE_FIRST + 2, "%$.2f %s", distance,
               TextOf(metric ? kUnitKilometres : kUnitMiles));
    if (RaceKind == kRaceKindScore)
    {
        FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 3, kLabelBestScore);
        FEngPrintf(package, WORLD_MAP_OBJ_VALUE_FIRST + 3, "%$d", BestScore);
    }
    else
    {
        // Kinds 1 and 4 label the time with the sprint text; the remaining timed kinds call it a
        // best lap.
        FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 3,
                           RaceKind == 1 || RaceKind == 4 ? kLabelBestTimeSprint : kLabelBestLap);
        char time[16];
        Timer(BestTime).Print(time, 0);
        FEngPrintf(package, WORLD_MAP_OBJ_VALUE_FIRST + 3, "%s", time);
    }
    FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 4, CommentLabel);
}

void PlayableRegion::ShowDetails(const char *package) const
{
    // The text objects are shared with the event entries, so the rows are blanked first; otherwise
    // the details of the event shown before would stay beside the region's comment.
    for (uint32_t i = 0; i < WORLD_MAP_ROWS; i++)
    {
        FEngPrintf(package, WORLD_MAP_OBJ_LABEL_FIRST + i, "");
        FEngPrintf(package, WORLD_MAP_OBJ_VALUE_FIRST + i, "");
    }
    FEngSetStringLabel(package, WORLD_MAP_OBJ_LABEL_FIRST + 4, CommentLabel);
}

// The region row's label with its "%d" replaced by the region. The label is data: it is never
// used as a format, so any other '%' in it is copied as it stands.
static void FormatRegionRow(char *out, int size, const char *label, int region)
{
    // Twelve characters hold the longest int, a minus sign and ten digits, with its terminator.
    char number[12];
    std::snprintf(number, sizeof(number), "%d", region);
    int n = 0;
    bool placed = false;
    // Both loops stop at size - 1 to leave room for the terminator, so a long label is cut short.
    // The size must be at least 1.
    for (const char *c = label; *c != 0 && n < size - 1; c++)
    {
        // Only the first "%d" is replaced: "Area %d, 50%" with region 3 becomes "Area 3, 50%".
        // Looking at c[1] stays inside the string, since c[0] is not the terminator. The extra
        // step below passes the '%' and the loop's own step passes the 'd'.
        if (!placed && c[0] == '%' && c[1] == 'd')
        {
            for (const char *d = number; *d != 0 && n < size - 1; d++)
                out[n++] = *d;
            placed = true;
            c++;
            continue;
        }
        out[n++] = *c;
    }
    out[n] = 0;
}

namespace
{

// The icon of an entry in the icon row; it acts on nothing (accept is the screen's).
class WorldMapIcon : public IconOption
{
  public:
    WorldMapIcon() : IconOption(FEHashUpper("H2_MINI_ICON"), 0, 0) {}
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

} // namespace

MenuScreen *CreateCribWorldMap(const FEScreenCreateData *data)
{
    return new CribWorldMapScreen(data);
}

CribWorldMapScreen::CribWorldMapScreen(const FEScreenCreateData *data)
    : MenuScreen(data), CreationTime(TheFrameClock.RealTime4000),
      LeftArrow(FEngFindObject(PackageName, WORLD_MAP_OBJ_LEFT_ARROW)),
      RightArrow(FEngFindObject(PackageName, WORLD_MAP_OBJ_RIGHT_ARROW)),
      NextArrow(FEngFindImage(PackageName, WORLD_MAP_OBJ_NEXT_ARROW)),
      PrevArrow(FEngFindImage(PackageName, WORLD_MAP_OBJ_PREV_ARROW)),
      AcceptSpot(FEngFindImage(PackageName, WORLD_MAP_OBJ_ACCEPT)),
      RegionList(PackageName, "ScrollBar_Backing", "ScrollBar", true, true, false, true),
      Map(FEngFindImage(PackageName, WORLD_MAP_OBJ_MAP_IMAGE))
{
    // The flags are static and outlive a screen, so a request left from an earlier one must be
    // cleared before the first Tick.
    LaunchRequested = 0;
    LeaveRequested = 0;
    Icons.Init(PackageName, "MINI_MASTER", nullptr, nullptr, "EVENT_ICONS", 273.0f);
    Icons.Window = 273.0f;
    Icons.Spacing = 20.0f;
    Icons.Horizontal = 1;
    SideScrollBar.Init(PackageName, "SideScrollBar", true, true, false);
    // The image stays hidden until a map has been selected and loaded.
    if (Map.Image != nullptr)
        FEngHideObject(Map.Image);

    FEHighlightGroup *row = new FEHighlightGroup();
    row->AddMember(FEngFindString(PackageName, WORLD_MAP_OBJ_REGION_ROW));
    RegionList.AddItem(row);
    // Stops at the first region whose flag is not set, even if a later one is set. The rows
    // therefore run from 1 without gaps, which lets UpdateArrows and StepRegion take CurrentRegion
    // - 1 as the row.
    for (int r = 1; r < WORLD_MAP_REGIONS && TheCareerSaveData.GetStageCompleteFlag(r); r++)
    {
        char text[FE_SCROLLER_TEXT];
        FormatRegionRow(text, (int)sizeof(text), TextOf(WORLD_MAP_LABEL_REGION_ROW), r);
        RegionList.AddEntry(text, 0, (uint32_t)r);
        RegionCount++;
    }
    RegionList.Refresh(true);

    BuildEntries();
    ShowCurrent();
    UpdateArrows();
    // Starts the rest period for the first entry, so its map is selected by Tick and not here.
    SelectionTime = TheFrameClock.RealTime4000;
}

CribWorldMapScreen::~CribWorldMapScreen()
{
    DestroyEntries();
}

// Null when the index is outside the list.
const PlayableEvent *CribWorldMapScreen::CurrentEntry() const
{
    return Current >= 0 && Current < EntryCount ? Entries[Current] : nullptr;
}

// True while the clock still has the value it had at construction; accept and Back are ignored
// until it moves on.
bool CribWorldMapScreen::InCreationFrame() const
{
    return TheFrameClock.RealTime4000 == CreationTime;
}

// The map display may still show the view of an entry that goes: it keeps a copy of it.
void CribWorldMapScreen::DestroyEntries()
{
    for (int i = 0; i < EntryCount; i++)
    {
        // The display holds a pointer to the view inside the entry, so it must be redirected
        // before the delete or it would read freed memory.
        if (Map.View == &Entries[i]->MapView)
        {
            KeptView = Entries[i]->MapView;
            Map.View = &KeptView;
        }
        delete Entries[i];
        Entries[i] = nullptr;
    }
    EntryCount = 0;
    Current = 0;
    Icons.RemoveAll();
    Icons.NextTemplate = 1;
}

// Rebuilds the list for CurrentRegion, which must be set beforehand. Current goes back to 0, so
// the region's own entry is selected afterwards.
void CribWorldMapScreen::BuildEntries()
{
    DestroyEntries();
    Entries[EntryCount++] = MakePlayableRegion(CurrentRegion);
    const int count = GetCareerEventCount();
    int listed = 0;
    for (int i = 0; i < count; i++)
    {
        const CareerEventRecord *event = GetCareerEvent(i);
        if (!IsListedInRegion(event, CurrentRegion))
            continue;
        // The limit counts events only; the region's entry comes on top of it. Events for which no
        // entry could be made do not count.
        if (listed == WORLD_MAP_MAX_EVENTS)
            break;
        PlayableEvent *entry = MakePlayableEvent(event);
        if (entry == nullptr)
            continue;
        Entries[EntryCount++] = entry;
        listed++;
    }
    // One icon per entry in the same order, because ShowCurrent finds an icon by the entry's
    // position.
    for (int i = 0; i < EntryCount; i++)
    {
        IconOption *icon = new ("WorldMapIcon") WorldMapIcon();
        if (icon != nullptr && Icons.AddOption(icon) && icon->Icon != nullptr)
            FEngSetTextureHash(icon->Icon, icon->IconHash);
    }
    Icons.SetVisible(true);
    Icons.Update(0.0f);
    UpdateArrows();
}

void CribWorldMapScreen::ShowCurrent()
{
    const PlayableEvent *entry = CurrentEntry();
    if (entry != nullptr)
        entry->ShowDetails(PackageName);
    // The icon row counts from 1 and the entries from 0, so entry 0 belongs to icon 1.
    IconOption *icon = Icons.ItemAt(Current + 1);
    if (icon != nullptr)
        Icons.SetCurrent(icon);
}

static void ShowObject(FEObject *object, bool show)
{
    if (object == nullptr)
        return;
    if (show)
        FEngShowObject(object);
    else
        FEngHideObject(object);
}

// Shows an arrow only where a step that way is possible, using the same limits as StepEntry and
// StepRegion. With three regions and CurrentRegion 3, the row is 2 and the right arrow is hidden.
void CribWorldMapScreen::UpdateArrows()
{
    // The region rows are the regions 1 to RegionCount in order.
    const int row = CurrentRegion - 1;
    ShowObject(LeftArrow, row > 0);
    ShowObject(RightArrow, row < RegionCount - 1);
    ShowObject(PrevArrow, Current > 0);
    ShowObject(NextArrow, Current < EntryCount - 1);
    const PlayableEvent *entry = CurrentEntry();
    // The accept help is added only for an entry with an event, as the region's entry cannot be
    // raced.
    const uint32_t mask = Data.HelpBarMask | (entry != nullptr && entry->Event != nullptr ? WORLD_MAP_HELP_ACCEPT : 0u);
    gFEScreenLinks.ShowNavigationButtons(PackageName, mask);
}

// The steps sound in the scroller's scheme; accept and Back in the screen's own.
static void PlayEvent(int event, int scheme = WORLD_MAP_SOUND_SCHEME)
{
    FEPlaySoundId(FEngGetSoundId(event, scheme));
}

// Moves by one entry. At either end it returns before the sound and the time stamp, so a useless
// press does not delay the map.
void CribWorldMapScreen::StepEntry(int direction)
{
    if (direction < 0 ? Current <= 0 : Current >= EntryCount - 1)
        return;
    Current += direction;
    PlayEvent(direction < 0 ? FE_SOUND_UP : FE_SOUND_DOWN);
    ShowCurrent();
    // Restarts the rest period, so stepping quickly through the list does not select a map for
    // every entry passed.
    SelectionTime = TheFrameClock.RealTime4000;
    Icons.Update(0.0f);
    UpdateArrows();
}

void CribWorldMapScreen::StepRegion(int direction)
{
    const int row = CurrentRegion - 1;
    if (direction < 0 ? row <= 0 : row >= RegionCount - 1)
        return;
    // Must change before BuildEntries, which lists the events of CurrentRegion. The region list is
    // moved by the same single step to stay in line with it.
    CurrentRegion = (uint8_t)(CurrentRegion + direction);
    if (direction < 0)
        RegionList.SelectPrev();
    else
        RegionList.SelectNext();
    PlayEvent(direction < 0 ? FE_SOUND_LEFT : FE_SOUND_RIGHT);
    SelectionTime = TheFrameClock.RealTime4000;
    BuildEntries();
    ShowCurrent();
    RegionList.Refresh(true);
    UpdateArrows();
}

// Requests come before the map work, and a launch before a leave. Both end the tick early.
void CribWorldMapScreen::Tick()
{
    RegionList.Refresh(false);
    Icons.Update(TheFrameClock.TimeStep);
    if (LaunchRequested)
    {
        const PlayableEvent *entry = CurrentEntry();
        if (entry != nullptr && entry->Event != nullptr)
        {
            // The event is begun and the race set up from its record before the front end starts
            // to unload.
            TheFEDatabase.FreeSaveSnapshot();
            TheCareerSaveData.BeginEvent(entry->Event);
            SetUpCareerRace(entry->Event);
            gGameFlowLinks.BeginUnloadingFrontEnd();
            LaunchRequested = 0;
        }
        else
        {
            // Without an event to race, the request turns into a leave, which the next tick
            // carries out.
            LaunchRequested = 0;
            LeaveRequested = 1;
        }
        return;
    }
    if (LeaveRequested)
    {
        LeaveRequested = 0;
        FEngSwitchPackage(PackageName, CRIB_PACKAGE, nullptr);
        return;
    }
    // A nonzero SelectionTime means a selection is waiting for its map; Map.Update runs only while
    // none is waiting.
    if (SelectionTime != 0)
    {
        // The clock runs at 4000 units a second, so 2000 units since the last step make 0.5
        // seconds.
        const float rested = (float)(TheFrameClock.RealTime4000 - SelectionTime) * 0.00025f;
        const PlayableEvent *entry = CurrentEntry();
        if (rested >= WORLD_MAP_REST_SECONDS && entry != nullptr)
        {
            // The display shows the image once the map has loaded; regions without a map (an
            // all-zero row) show none.
            if (entry->MapView.GetMapNumber() != 0)
                Map.Select(&entry->MapView);
            else if (Map.Image != nullptr)
                FEngHideObject(Map.Image);
            SelectionTime = 0;
        }
    }
    else
        Map.Update();
    UpdateArrows();
}

void CribWorldMapScreen::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *package)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    case FE_MESSAGE_PAD_ACCEPT: {
        // Entry 0 is the region, so accept does nothing there.
        if (InCreationFrame() || Current == 0)
            break;
        PlayEvent(FE_SOUND_SELECT, SoundScheme);
        // The answer comes back as one of the two messages handled below. Until then the icons are
        // hidden and their input is off.
        ShowDialogTwoButtonLang(PackageName, "", WORLD_MAP_LABEL_YES, WORLD_MAP_LABEL_NO, WORLD_MAP_MSG_RACE,
                                WORLD_MAP_MSG_DECLINED, WORLD_MAP_MSG_DECLINED, 0, WORLD_MAP_LABEL_ASK_RACE);
        const int port = FEngMaskToPort(MessageParameter);
        // A negative port means the mask named none, and the player's earlier port is kept.
        if (port >= 0)
            TheFEDatabase.PlayerSettings[0].Port = port;
        Icons.SetVisible(false);
        Icons.InputOn = 0;
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, WORLD_MAP_SCRIPT_DIM, true);
        break;
    }
    case WORLD_MAP_MSG_RACE:
        // Only the flag is set here. Falling through brings the icons and their input back, just
        // as declining does.
        LaunchRequested = 1;
        [[fallthrough]];
    case WORLD_MAP_MSG_DECLINED:
        Icons.SetVisible(true);
        Icons.InputOn = 1;
        FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, WORLD_MAP_SCRIPT_UNDIM, true);
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        Icons.InputOn = 1;
        break;
    case FE_MESSAGE_PAD_BACK:
        if (InCreationFrame())
            break;
        PlayEvent(FE_SOUND_BACK, SoundScheme);
        LeaveRequested = 1;
        Icons.SetVisible(false);
        Icons.InputOn = 0;
        break;
    case FE_MESSAGE_PAD_UP:
        StepEntry(-1);
        break;
    case FE_MESSAGE_PAD_DOWN:
        StepEntry(1);
        break;
    case FE_MESSAGE_PAD_LEFT:
        StepRegion(-1);
        break;
    case FE_MESSAGE_PAD_RIGHT:
        StepRegion(1);
        break;
    case FE_MESSAGE_MOUSE_NEWS: {
        if (LeftArrow != nullptr && FEngIsMouseClickOver(LeftArrow))
            StepRegion(-1);
        else if (RightArrow != nullptr && FEngIsMouseClickOver(RightArrow))
            StepRegion(1);
        // Turning the wheel down gives a negative value and steps forward. The side scroll bar is
        // read only when the wheel has not moved.
        const float wheel = FEngGetMouseWheel();
        if (wheel < 0.0f)
            StepEntry(1);
        else if (wheel > 0.0f)
            StepEntry(-1);
        else
            switch (SideScrollBar.Tick())
            {
            case FE_SCROLL_FORWARD: StepEntry(1); break;
            case FE_SCROLL_BACK: StepEntry(-1); break;
            case FE_SCROLL_PAGE_FORWARD:
                // A page is a run of single steps; once the end is reached, the remaining ones do
                // nothing.
                for (int i = 0; i < WORLD_MAP_SCROLL_PAGE; i++)
                    StepEntry(1);
                break;
            case FE_SCROLL_PAGE_BACK:
                for (int i = 0; i < WORLD_MAP_SCROLL_PAGE; i++)
                    StepEntry(-1);
                break;
            default: break;
            }
        // A click on the accept image is sent as a button press, so it passes the same checks and
        // dialog as the pad.
        if (AcceptSpot != nullptr && FEngIsMouseClickOver(AcceptSpot))
            FEngSendMessageToPackage(FE_MESSAGE_BUTTON_PRESSED, PackageName);
        break;
    }
    case FE_MESSAGE_TICK:
        Tick();
        break;
    default:
        break;
    }
    (void)package;
}
