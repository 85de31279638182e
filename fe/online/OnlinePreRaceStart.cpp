/*
 * Shows the loading progress of an online race, one row per occupied racer slot, although the
 * class is named after post-race results. The constructor writes names and cars once. After that
 * each tick rewrites the state labels from the race manager and the peer host or client tables, so
 * the screen keeps no copy of racer state. It closes itself when the manager reaches the racing
 * state. If the link is lost instead, a dialog opens, and its answer comes back as a message that
 * runs LeaveRace.
 */
#include "fe/online/OnlinePreRaceStart.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/parts/CarTypeInfo.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/FEStartPackage.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "net/peer/PeerLobbyTables.h"
#include "net/peer/PeerMessages.h"
#include "platform/Input.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/online/OnlineRaceManager.h"
#include "race/rules/RaceParameters.h"
#include "race/world/Car.h"

#include <cstdio>

namespace
{

// Taking the array by reference keeps its size in the type, so sizeof gives 32 here and not the
// size of a pointer.
void RowName(char (&name)[32], const char *format, int row)
{
    std::snprintf(name, sizeof(name), format, row);
}

// Racer states 0 (cleared), 4 (connection lost), 5 (out) and 6 (connection closed).
bool IsGone(const OnlineRacer &racer)
{
    return racer.State == 0 || racer.State == 4 || racer.State == 5 || racer.State == 6;
}

// The index comparison also recognises the local racer when its IsLocal flag is not set.
bool IsOwnRacer(const OnlineRacer &racer)
{
    const OnlineRacer *local = TheOnlineRaceManager.LocalRacer;
    return racer.IsLocal != 0 || (local != nullptr && local->DriverIndex == racer.DriverIndex);
}

// The racer of the machine that hosts the race: the host's own on the host, the one the
// welcome named on a client.
bool IsHostRacer(const OnlineRacer &racer, bool host)
{
    // Without a racer number the host falls back to its own racer. A client without one matches
    // nobody, so the host's row is then judged like that of an ordinary racer.
    if (host)
        return ThePeerHost.RacerNumber >= 0 ? racer.DriverIndex == ThePeerHost.RacerNumber : IsOwnRacer(racer);
    return ThePeerClient.HostRacerNumber >= 0 && racer.DriverIndex == ThePeerClient.HostRacerNumber;
}

// Returns an empty string, never null, when the car or its type is missing; the constructor tests
// the first character to choose between a label and a blank.
const char *CarNameOf(const OnlineRacer &racer)
{
    const Car *car = racer.GetCar();
    return car != nullptr && car->CarType != nullptr ? car->CarType->Name : "";
}

} // namespace

UIOnlinePostRaceResults::UIOnlinePostRaceResults(const FEScreenCreateData *data) : MenuScreen(data)
{
    Host = OnlineIsHost() ? 1 : 0;
    char name[32];
    int row = 0;
    for (int slot = 0; slot < ONLINE_MAX_RACERS; slot++)
    {
        const OnlineRacer *racer = TheOnlineRaceManager.GetRacer(slot);
        if (racer == nullptr || row >= OL_PRE_RACE_ROWS)
            continue;
        // Widget names count from 1 and skip empty slots: racers in slots 0 and 3 get rows 1 and
        // 2.
        row++;
        RowName(name, "Player_Data_%d", row);
        FEngPrintfByName(PackageName, name, "%s", racer->Name);
        RowName(name, "Car_Data_%d", row);
        const char *car = CarNameOf(*racer);
        if (car[0] != 0)
            FEngSetStringLabelByName(PackageName, name, FEHashUpperFormat("CAR_NAME_%s", car));
        else
            FEngPrintfByName(PackageName, name, "%s", "");
        RowName(name, "Time_Data_%d", row);
        FEngPrintfByName(PackageName, name, "%s", "");
    }
    // Blanks the rows left over. With two racers, row goes from 2 to 3 and rows 3 to 6 are
    // cleared.
    for (row++; row <= OL_PRE_RACE_ROWS; row++)
        for (const char *format : {"Player_Data_%d", "Car_Data_%d", "Time_Data_%d"})
        {
            RowName(name, format, row);
            FEngPrintfByName(PackageName, name, "%s", "");
        }
    for (int n = 1; n <= OL_PRE_RACE_ROWS; n++)
    {
        RowName(name, "Ranking_Data_%d", n);
        FEngPrintfByName(PackageName, name, "%s", "");
    }
    ShowStates();
    SysTracePrint(SYS_TRACE_FE, "PRE-RACE: shown as %s\n", Host ? "host" : "client");
    InputScriptSignal("prerace");
}

UIOnlinePostRaceResults::~UIOnlinePostRaceResults()
{
    if (FailureDialog != 0)
        DismissDialog((FEDialogHandle)FailureDialog);
}

// The order of the tests matters: the host's row and this machine's own row are settled before the
// gone test, so neither can show as gone.
uint32_t UIOnlinePostRaceResults::RacerStateLabel(const OnlineRacer &racer)
{
    if (OnlineIsHost())
    {
        if (IsHostRacer(racer, true))
            return OL_PRE_RACE_READY;
        if (IsGone(racer))
            return OL_PRE_RACE_GONE;
        // The host reads a client's progress from its entry: state 4 gives loading, 5 loaded, 6
        // ready. A missing entry, or a racer not yet in the race, counts as loading.
        const HostClientEntry *entry = PeerFindClientEntry(racer.DriverIndex);
        if (entry != nullptr && entry->ClientState > 4 && racer.IsInRace())
            return entry->ClientState == 5 ? OL_PRE_RACE_LOADED : OL_PRE_RACE_READY;
        return OL_PRE_RACE_LOADING;
    }
    if (!IsHostRacer(racer, false))
    {
        if (IsOwnRacer(racer))
            return OL_PRE_RACE_READY;
        if (IsGone(racer))
            return OL_PRE_RACE_GONE;
        // A client has no entries for the other clients, so a start time above zero stands for all
        // of them being ready.
        if (racer.IsInRace())
            return TheOnlineRaceManager.StartTime > 0.0f ? OL_PRE_RACE_READY : OL_PRE_RACE_LOADED;
        return OL_PRE_RACE_LOADING;
    }
    // The host's own progress uses a different scale: 2 gives loading, 3 loaded, 4 ready.
    const int hostState = ThePeerClient.LastHostState;
    if (hostState > 2 && racer.IsInRace())
        return hostState == 3 ? OL_PRE_RACE_LOADED : OL_PRE_RACE_READY;
    return OL_PRE_RACE_LOADING;
}

// Counts occupied slots in the same order as the constructor, which is what puts each label beside
// its racer's name. The label goes into the Time_Data column.
void UIOnlinePostRaceResults::ShowStates()
{
    char name[32];
    int row = 0;
    for (int slot = 0; slot < ONLINE_MAX_RACERS && row < OL_PRE_RACE_ROWS; slot++)
    {
        const OnlineRacer *racer = TheOnlineRaceManager.GetRacer(slot);
        if (racer == nullptr)
            continue;
        row++;
        RowName(name, "Time_Data_%d", row);
        FEngSetStringLabelByName(PackageName, name, RacerStateLabel(*racer));
    }
}

// The race is given up: the front end starts where the online flow returns to, the race counts
// in the profile, the race parameters fall back to free roam and the race coordinator ends the
// race for the front end.
void UIOnlinePostRaceResults::LeaveRace()
{
    // The start package is set before the coordinator ends the race, so it is in place when the
    // front end starts.
    FEngSetStartPackage(TheFEDatabase.GetReturnPackageName(false));
    TheFEDatabase.CountRace(false);
    TheRaceParameters.GameMode = RACE_MODE_FREE_ROAM;
    FEngPopPackage(PackageName);
    if (TheRaceCoordinator != nullptr)
        TheRaceCoordinator->EndToState0AndQuit();
}

void UIOnlinePostRaceResults::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
    {
        if (TheOnlineRaceManager.State == ONLINE_STATE_RACING)
        {
            // Return at once, because the code below would write labels into the package just
            // popped.
            FEngPopPackageWithJoy(PackageName);
            return;
        }
        // Host is frozen once the link is lost, so the dialog text still matches the role this
        // machine had.
        const bool lost = TheOnlineRaceManager.IsLinkLost();
        if (!lost)
            Host = OnlineIsHost() ? 1 : 0;
        ShowStates();
        Ticks++;
        // A link lost from the start is reported on the sixth tick, a later loss on the tick that
        // sees it. The handle test prevents a second dialog on the following ticks.
        if (Ticks >= OL_PRE_RACE_SETTLE_TICKS && lost && FailureDialog == 0)
        {
            SysTracePrint(SYS_TRACE_FE, "PRE-RACE: the race link is lost (tick %d)\n", Ticks);
            FailureDialog = (uint32_t)ShowDialogOneButtonLang(
                PackageName, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK,
                Host ? OL_PRE_RACE_LINK_LOST_HOST : OL_PRE_RACE_LINK_LOST_CLIENT);
        }
        break;
    }
    case FE_DIALOG_OK:
        // The dialog has been answered, so its handle is cleared before leaving; otherwise the
        // destructor would dismiss it again.
        FailureDialog = 0;
        LeaveRace();
        break;
    default:
        break;
    }
}

int UIOnlinePostRaceResults::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

MenuScreen *CreateUIOnlinePreRaceStart(const FEScreenCreateData *data)
{
    return new ("UIOnlinePostRaceResults") UIOnlinePostRaceResults(data);
}
