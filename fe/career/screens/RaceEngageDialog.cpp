/*
 * Offers the engaged career event to the player with its distance, map and texts, and takes one
 * answer. The constructor fills the texts from the event in the save's previous selection, and
 * each tick then updates the map display. The two buttons and Back go through the Answered flag to
 * Accept, which starts the race or its scene movie, or to Decline, which marks the event seen and
 * queues the exit. Both look the event up again instead of keeping a pointer, so the selection
 * must not change while the dialog is open.
 */
#include "fe/career/screens/EngageDialogs.h"

#include "base/StringHash.h"
#include "customization/magazines/CareerNotifier.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerDatabaseRecords.h"
#include "fe/career/CareerEngageTexts.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CareerShowroom.h"
#include "fe/career/screens/LabelFormat.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "world/TrackInfo.h"

namespace
{

const uint32_t kKilometres = 0xB5D640B1, kMiles = 0xAC3A4F4C, kTitleFormat = 0x17EA64F8, kSenderFormat = 0x9F29D70D;

struct KindLabels
{
    uint32_t Name, Regular, Sponsor;
};
// Race kinds 0, 1, 2, 4 and 5; any other kind takes the circuit's name and the regular title.
const KindLabels kKinds[6] = {{0x268D063C, 0x9B39C122, 0x0F037A7B}, {0xBA613729, 0x9EC5F82F, 0x07216A68},
                              {0x0FDA6758, 0x57F833AD, 0xC5F7902C}, {0x268D063C, 0x9B39C122, 0x9B39C122},
                              {0x40C91BA7, 0xE45A7387, 0x3D6A70E6}, {0x59ECB2C2, 0x3A10A7C2, 0xB5205101}};

const CareerEventRecord *EngagedEvent() { return TheCareerSaveData.PreviousSelection.Event; }

// A label without a string gives an empty text, so the formats here are not handed a null pointer.
const char *Text(uint32_t label)
{
    const char *t = GetLanguageString(label);
    return t != nullptr ? t : "";
}

} // namespace

// Both outputs first get row 0's labels, so a class that matches no branch still leaves usable
// values. The SUV test comes before the other classes: a sponsor event with isSUV 1 takes the
// regular title, not the sponsor one. The ZEZ branch ignores the race kind.
void GetEngageRaceLabels(int eventClass, int isSUV, int raceKind, uint32_t *kindName, uint32_t *title)
{
    // The check keeps the index inside the six rows: kind 5 reads row 5, while 6 or -1 reads row
    // 3.
    const KindLabels &k = kKinds[raceKind >= 0 && raceKind < 6 ? raceKind : 3];
    *kindName = kKinds[0].Name;
    *title = kKinds[0].Regular;
    if (eventClass == CAREER_EVENT_REGULAR || isSUV == 1)
    {
        *kindName = k.Name;
        *title = k.Regular;
    }
    else if (eventClass == CAREER_EVENT_ZEZ)
    {
        *kindName = 0xB46377BC;
        *title = 0x80B8267C;
    }
    else if (eventClass == CAREER_EVENT_SPONSOR)
    {
        *kindName = k.Name;
        *title = k.Sponsor;
    }
}

RaceEngageDialog::RaceEngageDialog(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetPackageControlMask(PackageName, CareerFirstPlayerPortMask());
    const CareerEventRecord *event = EngagedEvent();
    // Without an event no map display is made, which is why the tick handler tests Map before
    // using it.
    if (event == nullptr) return;
    TrackNumber = event->Races[0].TrackNumber;
    const TrackInfo *track = TrackInfo::GetTrackInfo(TrackNumber);
    // A track that is not found counts as zero metres. The factors below take a mile as 1600
    // metres, so a route of 3200 shows as 3.2 kilometres or 2 miles.
    const float metres = track != nullptr ? (float)track->RouteLength : 0.0f;
    const bool metric = TheFEDatabase.Profiles[0].Game.SpeedoUnits != 0;
    FEngPrintf(PackageName, ENGAGE_DISTANCE, "%$f %s", metres * (metric ? 0.001f : 0.000625f),
               Text(metric ? kKilometres : kMiles));
    FEngHide(PackageName, 0x038283AE);
    FEngPrintf(PackageName, 0xB54B81A7, "%s", "");
    // The whole map of the track, loaded from its own bundle.
    MapView.MapNumber = TrackNumber;
    // The dialog owns this display and deletes it in its destructor. MapNumber has to be set
    // before Select, which receives MapView by address.
    Map = new TrackMapDisplay(FEngFindObject(PackageName, ENGAGE_MAP_IMAGE));
    Map->Select(&MapView);
    FEngSetStringLabel(PackageName, ENGAGE_BODY, GetEngageTextKey(event));
    uint32_t kindName = 0, title = 0;
    GetEngageRaceLabels(event->EventClass, event->IsSUV, event->RaceKind, &kindName, &title);
    FEngHide(PackageName, ENGAGE_MAP_IMAGE);
    PrintLabelFormat(PackageName, ENGAGE_TITLE, kTitleFormat, Text(title));
    FEngSetStringLabel(PackageName, ENGAGE_RACE_KIND, kindName);
    char eventTitle[64];
    GetEventTitle(event, eventTitle, (int)sizeof(eventTitle));
    PrintLabelFormat(PackageName, ENGAGE_SENDER, kSenderFormat, eventTitle);
}

RaceEngageDialog::~RaceEngageDialog() { delete Map; }

int RaceEngageDialog::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

void RaceEngageDialog::Decline()
{
    FEngHide(PackageName, ENGAGE_MAP_IMAGE);
    // With no event only the marking is skipped; the cue still stops and the exit is still queued.
    if (const CareerEventRecord *event = EngagedEvent())
        if (CareerEventEntry *entry = TheCareerSaveData.FindOrAddEventEntry(event->Key))
            entry->ProgressState = CAREER_PROGRESS_SEEN;
    TheCareerNotifier.StopEngageCue();
    QueueEngageScreenExit(1);
}

void RaceEngageDialog::Accept()
{
    FEngHide(PackageName, ENGAGE_MAP_IMAGE);
    const CareerEventRecord *event = EngagedEvent();
    // Offset 0 means the event has no scene. A null or empty name is handled the same way and goes
    // straight to the race.
    const char *scene = event != nullptr && event->EngageSceneOffset != 0 ? GetCareerString(event->EngageSceneOffset) : nullptr;
    if (scene == nullptr || scene[0] == 0)
        BeginEngagedRace();
    else
        PlayEngageSceneMovie(PackageName, scene);
}

void RaceEngageDialog::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        const uint32_t button = object != nullptr ? object->NameHash : 0;
        // Answered is set before the answer is carried out, so a second press or a later Back
        // cannot start another exit or race.
        if (Answered || (button != ENGAGE_ACCEPT_BUTTON && button != ENGAGE_CANCEL_BUTTON)) break;
        Answered = 1;
        if (button == ENGAGE_ACCEPT_BUTTON)
            Accept();
        else
            Decline();
        break;
    }
    case FE_MESSAGE_INIT_COMPLETE:
    {
        FEPlaySoundId(15);
        FEngSetCurrentButton(PackageName, ENGAGE_CANCEL_BUTTON);
        NotifyEngageDialogShown(false);
        break;
    }
    case FE_PAD_BACK:
        if (Answered) break;
        Answered = 1;
        Decline();
        break;
    case FE_PAD_LEFT:
    case FE_PAD_RIGHT:
        FocusEngageButton(PackageName, message == FE_PAD_LEFT, false);
        break;
    case FE_MESSAGE_TICK:
        // The display shows the map with its texture once loaded; until then it stays hidden.
        if (Map == nullptr) break;
        Map->Update();
        if (Map->Shown != 0)
            FEngShow(PackageName, ENGAGE_MAP_IMAGE);
        else
            FEngHide(PackageName, ENGAGE_MAP_IMAGE);
        break;
    default:
        break;
    }
}
