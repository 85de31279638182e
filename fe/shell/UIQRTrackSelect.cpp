/*
 * Shows the tracks that fit the current race type as a row of icons and stores the chosen one in
 * the online user fields or the offline race settings. The constructor filters and sorts the
 * entries, adds icons in the same order, picks Current and fills in the texts. A move changes
 * Current, and the stored track, selected icon, texts and arrows follow from it. The map comes
 * later: a move only stamps the time, and the tick asks for the map after a rest. Accept and back
 * start the same exit script, and ExitMessage decides where to go once it completes.
 */
#include "fe/shell/UIQRTrackSelect.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/bString.h"
#include "base/Timer.h"
#include "fe/shell/QRTrackSelectLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/RaceRecords.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/text/LocalisedText.h"
#include "feng/widgets/FEScrollBar.h"
#include "feng/widgets/IconOption.h"
#include "world/TrackNames.h"
#include "render/packs/TextureInfo.h"
#include "runstate/FrameClock.h"
#include "world/TrackInfo.h"

#include <initializer_list>
#include <new>

namespace
{
// LastMove holds a clock reading while a move waits for its map; this value and the next both mean
// that nothing is waiting.
const int32_t kNoMove = 0;
const int32_t kNoMoveToo = 0x7FFFFFFF;
const int kPageSize = 3;
// 504 is 8 + 16 + 32 + 64 + 128 + 256, so it covers the bits of both online game modes, 8 and 256.
// BuildList passes it to the unlock test.
const int kOnlineUnlockMask = 504;
const int kOfflineUnlockMask = 1;
const uint32_t kNavigationOnlineBit = 0x4000u;
const int kSoundAccept = 4;
const int kSoundBack = 5;
const float kMilesPerKilometre = 0.62137f;

// An icon of the row; the screen acts on accept itself, so the icon's own act does nothing.
class TrackIcon : public IconOption
{
  public:
    TrackIcon(uint32_t texture, int trackNumber) : IconOption(texture, 0, 0, trackNumber) {}
    void Act(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

// Decides in one place which record is in use: the race type, the unlock mask and the stored track
// all switch on this answer, so they must keep agreeing on it.
bool IsOnline()
{
    return TheFEDatabase.GameMode == GAME_MODE_ONLINE || TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY;
}

// The race type the list is made for: the online race kind in the online game modes.
int ListRaceType()
{
    return IsOnline() ? TheFEDatabase.User.OnlineRaceKind : TheFEDatabase.GetRaceType();
}

// A real clock reading can equal an idle value, so code that stamps LastMove tests the stamp with
// this and replaces it by 1 if needed.
bool MovePending(int32_t at)
{
    return at != kNoMove && at != kNoMoveToo;
}

// Unlocked entries go first; the order among each kind is kept.
int UnlockedFirst(QRTrackEntry *a, QRTrackEntry *b)
{
    // Gives 0 only for a locked entry ahead of an unlocked one. Two entries of the same kind give
    // 1, which counts as already in order.
    return !a->Locked || b->Locked;
}

// The comment template is language data printed with the comment as its one argument: a
// template with any conversion other than a single "%s" (or "%%") would read arguments that
// are not there, so it is refused and the comment printed as it is.
bool IsOneTextTemplate(const char *format)
{
    if (format == nullptr)
        return false;
    int texts = 0;
    for (const char *p = format; *p != 0; p++)
    {
        if (*p != '%')
            continue;
        // Steps on to the conversion character. A lone "%" at the end lands on the terminating
        // zero, which is not 's', so the function returns before the loop can run past the text.
        p++;
        if (*p == '%')
            continue;
        // Widths and flags are refused too: "%5s" fails on the '5'. "100%% %s" passes with one
        // text, while "%s %s" reaches two and fails at the end.
        if (*p != 's')
            return false;
        texts++;
    }
    return texts == 1;
}

// Race types without a case of their own, such as 0, 5, 8 and 12, share the default label.
uint32_t RaceTypeLabel(int type)
{
    switch (type)
    {
    case 1: return 0xDCB9F861u;
    case 2: return 0x35102EDFu;
    case 3: return 0xD7162CFAu;
    case 4: return 0x75F903F4u;
    case 9: return 0x6F2421B7u;
    case 10: return 0x30DA61E1u;
    default: return 0x93FDEE74u;
    }
}

FEObject *MapImage(const FEScreenCreateData *data)
{
    return data != nullptr ? FEngFindImage(data->PackageName, QR_TRACK_MAP_IMAGE) : nullptr;
}
} // namespace

// Tells whether a track belongs in the list for the current race type. The type comes from the
// race settings offline and from OnlineRaceKind online, and it selects the flag bits the track
// must carry. With ignoreDragAndDrift set, types 2 and 3 match nothing.
bool QRTrackPassesFilter(const TrackInfo *track, bool ignoreDragAndDrift)
{
    if (track == nullptr)
        return false;
    int type = TheFEDatabase.GetRaceType();
    if (IsOnline())
    {
        // These two track numbers are left out online whatever their flags say.
        if (track->TrackNumber == 4000 || track->TrackNumber == 4801)
            return false;
        type = TheFEDatabase.User.OnlineRaceKind;
    }
    if (track->Excluded != 0 || !IsDemoTrack(track->TrackNumber))
        return false;
    const uint32_t flags = track->Flags;
    switch (type)
    {
    case 0: return (flags & 0x1u) != 0;
    case 1: return (flags & 0x4u) != 0;
    case 2: return (flags & 0x2u) != 0 && !ignoreDragAndDrift;
    case 3: return (flags & 0x8u) != 0 && !ignoreDragAndDrift;
    case 4: return (flags & 0x2000u) != 0;
    case 5: return (flags & 0x1000u) != 0;
    case 8:
    case 9: return (flags & 0x10u) != 0;
    case 10: return (flags & 0x800u) != 0;
    // 0x5 is 0x1 | 0x4, so type 12 takes each track that type 0 or type 1 would take.
    case 12: return (flags & 0x5u) != 0;
    // An unlisted type, such as 6 or 7, matches no track. The list is then empty and Current stays
    // null, which is why the methods below test it.
    default: return false;
    }
}

// Locked comes before everything else, so a locked track never shows its category. Category 5 has
// no icon of its own and goes by the race type. An entry without a track becomes -1 and gets the
// default icon.
uint32_t QRTrackIconTexture(const QRTrackEntry &entry, int raceType)
{
    if (entry.Locked)
        return QR_TRACK_ICON_LOCKED;
    switch (entry.Track != nullptr ? entry.Track->Category : -1)
    {
    case 0: return QR_TRACK_ICON_CIRCUIT;
    case 1: return QR_TRACK_ICON_SPRINT;
    case 2: return QR_TRACK_ICON_CATEGORY_2;
    case 3: return QR_TRACK_ICON_CATEGORY_3;
    case 4: return QR_TRACK_ICON_CATEGORY_4;
    case 5:
        switch (raceType)
        {
        case 2: return FEHashUpper("Track_Icon_Drag");
        case 3: return FEHashUpper("Track_Icon_Drift");
        case 4: return FEHashUpper("Track_Icon_R_Urorav_Ededir");
        case 10: return FEHashUpper("Track_Icon_Short_Track");
        default: return QR_TRACK_ICON_DEFAULT;
        }
    default: return QR_TRACK_ICON_DEFAULT;
    }
}

// The order of the steps matters: icons are made from the finished list, SelectIcon needs both the
// icons and Current, and RefreshTexts needs Current.
UIQRTrackSelect::UIQRTrackSelect(const FEScreenCreateData *data) : MenuScreen(data), Map(MapImage(data))
{
    Icons.Init(PackageName, "ICON_MASTER", nullptr, nullptr, "TRACK_ICON", 480.0f);
    if (Map.Image != nullptr)
        FEngHideObject(Map.Image);
    BestLabel = FEngFindString(PackageName, QR_TRACK_BEST_LABEL);
    TheFEDatabase.GetRaceOptions().GetTrackSettings().SetLapKnockout(0);

    BuildList();
    const int raceType = ListRaceType();
    for (QRTrackEntry *e = Entries.GetHead(); e != Entries.EndOfList(); e = e->GetNext())
    {
        uint32_t texture = QRTrackIconTexture(*e, raceType);
        // A texture that cannot be found is replaced by the default one before the icon is made.
        if (eFindTextureInfo(texture) == nullptr)
            texture = QR_TRACK_ICON_DEFAULT;
        // Icons are added in list order because SelectIcon uses an entry's position in Entries as
        // the index of its icon.
        TrackIcon *icon = new ("UIQRTrackSelect") TrackIcon(texture, e->Track->TrackNumber);
        if (icon == nullptr || !Icons.AddOption(icon))
            continue;
        if (icon->Icon != nullptr)
            FEngSetTextureHash(icon->Icon, texture);
    }
    ChooseCurrent();
    SelectIcon();
    RefreshTexts();
    // The map of the first track is asked for as after a move, once the screen has stood still.
    LastMove = TheFrameClock.RealTime4000;
    // A clock reading of 0 would look like no move and the first map would never be requested, so
    // 1 stands in for it.
    if (!MovePending(LastMove))
        LastMove = 1;

    if (IsOnline())
    {
        SoundScheme = (int32_t)QR_TRACK_ONLINE_SOUNDS;
        FEngSetLanguageHash(FEngFindObject(PackageName, QR_TRACK_TITLE),
                            TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY ? QR_TRACK_TITLE_ONLINE_LOBBY
                                                                             : QR_TRACK_TITLE_ONLINE);
        if (TheFEDatabase.GameMode == GAME_MODE_ONLINE)
            FEngShowByName(PackageName, "ZJ_MESSENGER_GROUP");
        FEngSetScript(PackageName, QR_TRACK_ONLINE_ICONS, "Show", true);
        FEngShow(PackageName, QR_TRACK_ONLINE_PANEL);
        FEngHide(PackageName, QR_TRACK_PLAYER_NAME);
        // bStrICmp gives 0 for equal names, so the track viewing package is the one online package
        // that does not get the navigation buttons here.
        if (bStrICmp(PackageName, "UI_OL_ViewTrack.fng") != 0)
            gFEScreenLinks.ShowNavigationButtons(PackageName, Data.HelpBarMask | kNavigationOnlineBit);
    }
    else
    {
        FEngSetLanguageHash(FEngFindObject(PackageName, QR_TRACK_TITLE),
                            TheFEDatabase.GameMode == GAME_MODE_QUICK_RACE ? QR_TRACK_TITLE_TWO_PLAYER
                                                                           : QR_TRACK_TITLE_QUICK_RACE);
        FEngSetScript(PackageName, QR_TRACK_ONLINE_ICONS, "Hide", true);
        FEngHide(PackageName, QR_TRACK_ONLINE_PANEL);
    }
    // RefreshTexts returns early when the list is empty and leaves the arrows alone. Here Current,
    // First and Last are then all null, both tests hold and both arrows are hidden.
    if (Current == First())
        ShowArrow(QR_TRACK_ARROW_LEFT, &LeftArrowShown, false);
    if (Current == Last())
        ShowArrow(QR_TRACK_ARROW_RIGHT, &RightArrowShown, false);
}

UIQRTrackSelect::~UIQRTrackSelect()
{
    Icons.RemoveAll();
    while (QRTrackEntry *e = Entries.RemoveHead())
    {
        // BuildList places entries in memory from bMallocTagged, so they are destroyed by hand and
        // given back with bFree; delete would not match that allocation.
        e->~QRTrackEntry();
        bFree(e);
    }
}

QRTrackEntry *UIQRTrackSelect::First() const
{
    // Gives null for an empty list rather than the list's own end node, so the result can be
    // compared with Current, which is null then as well.
    return Entries.IsEmpty() ? nullptr : Entries.GetHead();
}

QRTrackEntry *UIQRTrackSelect::Last() const
{
    return Entries.IsEmpty() ? nullptr : Entries.GetTail();
}

// Fills Entries from the full track table. Locked tracks are kept and only marked, so the player
// can see them but not accept them.
void UIQRTrackSelect::BuildList()
{
    const int mask = IsOnline() ? kOnlineUnlockMask : kOfflineUnlockMask;
    for (int i = 0; i < TrackInfoCount; i++)
    {
        const TrackInfo *track = TrackInfo::GetTrackInfoByIndex(i);
        if (!QRTrackPassesFilter(track, false))
            continue;
        void *memory = bMallocTagged((int)sizeof(QRTrackEntry), "UIQRTrackSelect", __LINE__, 0);
        // Running out of memory ends the list early; the entries made so far are still sorted and
        // used.
        if (memory == nullptr)
            break;
        QRTrackEntry *entry = new (memory) QRTrackEntry();
        entry->Track = track;
        entry->Locked = gQRTrackSelectLinks.IsTrackUnlockedByEvents(mask, track->TrackNumber) ? 0 : 1;
        Entries.AddTail(entry);
    }
    // Must run before the icons are made, as they copy this order. It also makes the first entry
    // an unlocked one whenever there is one, which ChooseCurrent relies on for its fallback.
    Entries.ReSort(UnlockedFirst);
}

// The entry of the edited track record: the first entry when the record holds no track, one
// that is not listed or (offline) one that is locked; online game rooms start on the first.
void UIQRTrackSelect::ChooseCurrent()
{
    Current = First();
    int32_t reversed = 0;
    // GAME_MODE_ONLINE skips the stored track altogether, so it begins with the first entry and
    // direction 0.
    if (TheFEDatabase.GameMode != GAME_MODE_ONLINE)
    {
        int number = 0;
        if (TheFEDatabase.GameMode == GAME_MODE_ONLINE_LOBBY)
        {
            number = TheFEDatabase.User.OnlineTrack;
            reversed = TheFEDatabase.User.OnlineDirection;
        }
        else
        {
            const RaceTrackSettings settings = TheFEDatabase.GetRaceOptions().GetTrackSettings();
            number = settings.GetTrackNumber();
            reversed = settings.GetReversed();
        }
        // A track number of 0 means that no track is stored, and the stored direction is dropped
        // with it.
        if (number != 0)
        {
            for (QRTrackEntry *e = Entries.GetHead(); e != Entries.EndOfList(); e = e->GetNext())
                if (e->Track->TrackNumber == number)
                {
                    // The lobby accepts a stored track even if it is locked here; offline a locked
                    // one leaves Current on the first entry.
                    if (!e->Locked || IsOnline())
                        Current = e;
                    break;
                }
        }
        else
            reversed = 0;
    }
    // Writes the result back so that the record agrees with the entry on show. An empty list
    // leaves the record as it was.
    if (Current != nullptr)
        WriteTrack(Current->Track->TrackNumber, reversed);
}

void UIQRTrackSelect::WriteTrack(int trackNumber, int32_t reversed)
{
    if (IsOnline())
    {
        // The online field has 16 bits, so track numbers must not exceed 32767.
        TheFEDatabase.User.OnlineTrack = (int16_t)trackNumber;
        TheFEDatabase.User.OnlineDirection = reversed;
        return;
    }
    RaceTrackSettings settings = TheFEDatabase.GetRaceOptions().GetTrackSettings();
    settings.SetTrackNumber(trackNumber);
    settings.SetReversed(reversed);
}

void UIQRTrackSelect::SelectIcon()
{
    if (Current == nullptr)
        return;
    const int index = Entries.GetNodeNumber(Current);
    if (IconOption *icon = Icons.ItemAt(index))
    {
        Icons.SetCurrent(icon);
        Icons.Moved = 1;
    }
}

// Sets the arrow whatever its state and records the result in the flag, which lets RefreshTexts
// skip arrows that are already showing.
void UIQRTrackSelect::ShowArrow(uint32_t hash, uint8_t *shown, bool show)
{
    FEObject *arrow = FEngFindObject(PackageName, hash);
    if (show)
        FEngShowObject(arrow);
    else
        FEngHideObject(arrow);
    *shown = show ? 1 : 0;
}

// Brings everything that describes Current up to date. It changes neither the choice nor the map,
// and it does nothing when the list is empty.
void UIQRTrackSelect::RefreshTexts()
{
    if (Current == nullptr)
        return;
    const TrackInfo *track = Current->Track;
    const int number = track->TrackNumber;
    FEngSetLanguageHash(FEngFindObject(PackageName, QR_TRACK_NAME), GetTrackNameStringHash(number, false));
    FEngHide(PackageName, QR_TRACK_REVERSE_MARK);

    const int index = Entries.GetNodeNumber(Current);
    Icons.ScrollBar.Update(1, EntryCount(), index);

    // With a single entry both are true and both arrows are hidden.
    const bool first = Current == First(), last = Current == Last();
    if (!first && !last)
    {
        if (!LeftArrowShown)
            ShowArrow(QR_TRACK_ARROW_LEFT, &LeftArrowShown, true);
        if (!RightArrowShown)
            ShowArrow(QR_TRACK_ARROW_RIGHT, &RightArrowShown, true);
        for (const char *arrow : {"ScrollBar_Arrow_1", "ScrollBar_Arrow_2"})
        {
            FEObject *object = FEngFindObjectByName(PackageName, arrow);
            // A running "Blink" is left to finish; setting "Static" would cut it short.
            if (object != nullptr && !FEngIsObjectScriptRunning(object, "Blink"))
                FEngSetObjectScript(object, "Static", false);
        }
    }
    else
    {
        // At an end, that side's arrow is hidden and the other is brought back if needed. Going
        // from the first to the last of two entries hides the right arrow and shows the left one.
        if (first)
            ShowArrow(QR_TRACK_ARROW_LEFT, &LeftArrowShown, false);
        else if (!LeftArrowShown)
            ShowArrow(QR_TRACK_ARROW_LEFT, &LeftArrowShown, true);
        if (last)
            ShowArrow(QR_TRACK_ARROW_RIGHT, &RightArrowShown, false);
        else if (!RightArrowShown)
            ShowArrow(QR_TRACK_ARROW_RIGHT, &RightArrowShown, true);
    }

    const int type = ListRaceType();
    FEngSetLanguageHash(FEngFindObject(PackageName, QR_TRACK_RACE_TYPE), RaceTypeLabel(type));

    // RouteLength is in metres: 5000 becomes 5.00 kilometres, or 3.11 miles when SpeedoUnits is 0.
    float length = (float)track->RouteLength * 0.001f;
    uint32_t unit = QR_TRACK_UNIT_KILOMETRES;
    if (TheFEDatabase.Profiles[0].Game.SpeedoUnits == 0)
    {
        length *= kMilesPerKilometre;
        unit = QR_TRACK_UNIT_MILES;
    }
    FEngPrintf(PackageName, QR_TRACK_LENGTH, "%$.2f %s", length, GetLanguageString(unit));

    // This choice of label must match the value printed below: type 3 prints a score, the other
    // types a time.
    const uint32_t bestLabel = type == 1 || type == 2 ? QR_TRACK_BEST_LAP
                               : type == 3            ? QR_TRACK_BEST_SCORE
                                                      : QR_TRACK_BEST_TIME;
    FEngSetLanguageHash(BestLabel, bestLabel);
    const RaceRecords records(TheFEDatabase.Profiles[0].RaceStatistics);
    if (type == 3)
        FEngPrintf(PackageName, QR_TRACK_BEST_VALUE, "%$d", records.GetBestScore(number, 0));
    else
    {
        bool found = false;
        char time[32];
        Timer(records.GetBestTime(number, 0, &found)).Print(time, 0);
        FEngPrintf(PackageName, QR_TRACK_BEST_VALUE, "%s", time);
    }

    // The text is looked up by a name built from the number, so track 4000 uses
    // "QR_TRACK_4000_COMMENT".
    const char *comment = GetLanguageString(FEHashUpperFormat("QR_TRACK_%d_COMMENT", number));
    const char *format = GetLanguageString(QR_TRACK_COMMENT_TEMPLATE);
    // The comment is passed as an argument, never as the format, so a percent sign inside it is
    // printed as it stands.
    FEngPrintf(PackageName, QR_TRACK_COMMENT, IsOneTextTemplate(format) ? format : "%s", comment);
}

// Moves one entry back or forward. At either end it returns before changing anything, so repeated
// calls stop there and do not wrap round.
void UIQRTrackSelect::Move(int step)
{
    if (Current == nullptr || (step != -1 && step != 1))
        return;
    if (step < 0 ? Current == First() : Current == Last())
        return;
    Current = step < 0 ? Current->GetPrev() : Current->GetNext();
    // The choice is stored with each move, not on accept, and the direction goes back to 0 for the
    // new track.
    WriteTrack(Current->Track->TrackNumber, 0);
    SelectIcon();
    RefreshTexts();
    // Each move restarts the wait, so running quickly along the row asks for no maps on the way.
    LastMove = TheFrameClock.RealTime4000;
    if (!MovePending(LastMove))
        LastMove = 1;
}

void UIQRTrackSelect::Accept()
{
    // The pad that accepted becomes the first player's port. This happens before the lock test, so
    // it holds for a locked track too; a negative port changes nothing.
    const int port = FEngMaskToPort(MessageParameter);
    if (port >= 0)
        TheFEDatabase.PlayerSettings[0].Port = port;
    if (Current == nullptr || Current->Locked)
        return;
    // Only starts the exit script; the screen is left when FE_MESSAGE_EXIT_COMPLETE arrives.
    FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
}

void UIQRTrackSelect::Back()
{
    ExitMessage = FE_MESSAGE_PAD_BACK;
    // If the exit script is already running, it is not started again and the sound is not
    // repeated.
    if (FEngIsScriptRunning(PackageName, FE_OBJECT_MENU_FORWARD, "FORWARD"))
        return;
    FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
    FEPlaySoundId(kSoundBack);
}

// The map waits while a move is pending; once the row has rested long enough the current
// track's map is asked for.
void UIQRTrackSelect::Tick()
{
    Icons.Update(TheFrameClock.TimeStep);
    // The map display is updated only while no move is waiting.
    if (!MovePending(LastMove))
    {
        Map.Update();
        return;
    }
    const int32_t waited = TheFrameClock.RealTime4000 - LastMove;
    // The delay is given in seconds and turned into clock ticks, the unit of the time waited.
    if (waited >= (int32_t)(QR_TRACK_MAP_DELAY * (float)TIMER_TICKS_PER_SECOND) && Current != nullptr)
    {
        // The display keeps the view of the map it shows while another loads: the new view goes
        // into the other record.
        TrackMapView *view = Map.View == &MapViews[0] ? &MapViews[1] : &MapViews[0];
        // Moving away and back within the delay ends on the track already shown, and its map is
        // kept without loading it again.
        if (Map.View == nullptr || Map.View->GetMapNumber() != Current->Track->TrackNumber)
        {
            *view = TrackMapView();
            // The record gets its track before Select hands it to the map display.
            view->Track = Current->Track;
            Map.Select(view);
        }
        LastMove = kNoMove;
    }
}

void UIQRTrackSelect::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_PAD_LEFT:
        Move(-1);
        break;
    case FE_MESSAGE_PAD_RIGHT:
        Move(1);
        break;
    case FE_MESSAGE_MOUSE_NEWS:
        switch (Icons.ScrollBar.Tick())
        {
        case FE_SCROLL_BACK: Move(-1); break;
        case FE_SCROLL_FORWARD: Move(1); break;
        case FE_SCROLL_PAGE_BACK:
            // A page is three single moves, so near an end it covers only the entries that remain.
            for (int i = 0; i < kPageSize; i++)
                Move(-1);
            break;
        case FE_SCROLL_PAGE_FORWARD:
            for (int i = 0; i < kPageSize; i++)
                Move(1);
            break;
        default: break;
        }
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
        FEPlaySoundId(kSoundAccept);
        [[fallthrough]];
    case FE_MESSAGE_PAD_ACCEPT:
        // Remembers which message began the exit, but only if the track can be accepted; a press
        // on a locked one leaves ExitMessage alone.
        if (Current != nullptr && !Current->Locked)
            ExitMessage = message;
        Accept();
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        Initialised = 1;
        if (Current == First())
            ShowArrow(QR_TRACK_ARROW_LEFT, &LeftArrowShown, false);
        break;
    case FE_MESSAGE_PAD_BACK:
        Back();
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        // Any other ExitMessage goes nowhere, so it must be set before the exit script ends.
        if (ExitMessage == FE_MESSAGE_BUTTON_PRESSED || ExitMessage == FE_MESSAGE_PAD_ACCEPT)
            gQRTrackSelectLinks.GoForward();
        else if (ExitMessage == FE_MESSAGE_PAD_BACK)
            gQRTrackSelectLinks.GoBack();
        break;
    case FE_MESSAGE_TICK:
        Tick();
        break;
    default:
        break;
    }
}

int UIQRTrackSelect::GetSoundEvent(uint32_t message, FEObject *, uint32_t, FEPackage *, int suggested)
{
    // Move does nothing at the ends, so the matching sound is silenced there. In an empty list
    // both sides are null and both directions are silent.
    if (suggested == FE_SOUND_LEFT && Current == First())
        return 0;
    if (suggested == FE_SOUND_RIGHT && Current == Last())
        return 0;
    if (message == FE_MESSAGE_BUTTON_PRESSED && Current != nullptr && Current->Locked)
        return FE_SOUND_WRONG;
    return FESoundEventNoUpDown(suggested, true);
}

MenuScreen *CreateUIQRTrackSelect(const FEScreenCreateData *data)
{
    return new UIQRTrackSelect(data);
}
