/*
 * Walks the player through the quick race's set-up screens as a small state machine. A step pairs
 * a package with two functions that look at the game mode and race type when the player leaves and
 * name the next package; Leave runs one of them, moves Current and switches the screen. A next
 * package that is no step leaves Current null, and when it matches the exit of the direction taken
 * the manager is deleted. The manager has to be created before a step can be left;
 * ResumeQuickRaceSetup creates it itself.
 */
#include "fe/shell/QRTrackSelectScreenManager.h"

#include <new>

#include "base/bRandom.h"
#include "base/bString.h"
#include "base/core/SysTrace.h"
#include "fe/race/launch/RaceLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEngine.h"

QRTrackSelectScreenManager *gQRTrackSelectScreenManager = nullptr;

// Takes a game mode, not a race type: QR_FLOW_POINTS_RACE is 8 as well, so a race type passed here
// would count as online.
bool QRFlowIsOnline(int gameMode)
{
    return gameMode == QR_FLOW_ONLINE_MODE || gameMode == QR_FLOW_ONLINE_LOBBY_MODE;
}

static int GameMode()
{
    return TheFEDatabase.GameMode;
}

// A two-player points race, or an online points race, has no track to choose.
static bool PointsRaceWithoutTrack()
{
    if (GameMode() == QR_FLOW_TWO_PLAYER_MODE)
        return TheFEDatabase.GetRaceType() == QR_FLOW_POINTS_RACE;
    return QRFlowIsOnline(GameMode()) && TheFEDatabase.User.OnlineRaceKind == QR_FLOW_POINTS_RACE;
}

static const char *ModeSelectForward(const QRTrackSelectScreenManager &)
{
    if (GameMode() == QR_FLOW_TWO_PLAYER_MODE && TheFEDatabase.GetRaceType() == QR_FLOW_POINTS_RACE)
        return QR_MODE_OPTIONS_PACKAGE;
    // Online the race kind comes from OnlineRaceKind, because SelectRaceType stores it there and
    // leaves the race options' type alone in these modes.
    if (QRFlowIsOnline(GameMode()))
    {
        if (TheFEDatabase.User.OnlineRaceKind != QR_FLOW_POINTS_RACE)
            return QR_TRACK_SELECT_PACKAGE;
        // The online points race runs on one of the preset free-roam tracks.
        TheFEDatabase.User.OnlineTrack = (int16_t)RaceSlotPresetId((int32_t)bRandom(0x7FFFFFFFu));
        return QR_MODE_OPTIONS_PACKAGE;
    }
    // Free roam skips the track select and the options. The car select is the offline forward
    // exit, so Leave ends the flow on this answer.
    return TheFEDatabase.GetRaceType() == QR_FLOW_FREE_ROAM ? QR_FLOW_CAR_SELECT_PACKAGE : QR_TRACK_SELECT_PACKAGE;
}

static const char *ModeSelectBack(const QRTrackSelectScreenManager &manager)
{
    return GameMode() == QR_FLOW_ONLINE_MODE ? QR_FLOW_LOBBY_PACKAGE : manager.BackExit;
}

static const char *ModeOptionsForward(const QRTrackSelectScreenManager &)
{
    // Both answers are forward exits, so going on from the options ends the flow.
    return QRFlowIsOnline(GameMode()) ? QR_FLOW_GAME_ROOM_PACKAGE : QR_FLOW_CAR_SELECT_PACKAGE;
}

static const char *ModeOptionsBack(const QRTrackSelectScreenManager &)
{
    // Mirrors ModeSelectForward: a points race that skipped the track select on the way in skips
    // it on the way back too.
    return PointsRaceWithoutTrack() ? QR_MODE_SELECT_PACKAGE : QR_TRACK_SELECT_PACKAGE;
}

static const char *TrackSelectForward(const QRTrackSelectScreenManager &)
{
    return QR_MODE_OPTIONS_PACKAGE;
}

static const char *TrackSelectBack(const QRTrackSelectScreenManager &)
{
    return QR_MODE_SELECT_PACKAGE;
}

QRTrackSelectScreenManager::QRTrackSelectScreenManager(const char *backExit, const char *forwardExit)
    : BackExit(backExit), ForwardExit(forwardExit)
{
}

QRTrackSelectScreenManager::~QRTrackSelectScreenManager()
{
    // The list owns its steps, but the package strings are borrowed and are not freed.
    while (bNode *step = Steps.RemoveHead())
        delete static_cast<QRFlowStep *>(step);
}

bool QRTrackSelectScreenManager::AddStep(const char *package, QRFlowOperation forward, QRFlowOperation back)
{
    // A second step for the same package could never be reached, since FindStep stops at the first
    // match.
    if (FindStep(package) != nullptr)
        return false;
    QRFlowStep *step = new (std::nothrow) QRFlowStep();
    if (step == nullptr)
        return false;
    // The pointer is kept, not a copy of the text, so the string must outlive the manager; the
    // package macros are literals and do.
    step->Package = package;
    step->Forward = forward;
    step->Back = back;
    Steps.AddTail(step);
    return true;
}

QRFlowStep *QRTrackSelectScreenManager::FindStep(const char *package) const
{
    if (package == nullptr)
        return nullptr;
    for (const bNode *n = Steps.GetHead(); n != Steps.EndOfList(); n = n->GetNext())
    {
        const QRFlowStep *step = static_cast<const QRFlowStep *>(n);
        if (bStrICmp(step->Package, package) == 0)
            return const_cast<QRFlowStep *>(step);
    }
    return nullptr;
}

void QRTrackSelectScreenManager::SetCurrentStep(const char *package)
{
    // A package without a step clears Current. That is the normal result when the flow moves on to
    // one of its exits.
    Current = FindStep(package);
}

// Leaves the current step one way: the step's operation names the next package, which becomes
// current and is shown; reaching the way's exit ends the flow.
static void Leave(bool forward)
{
    QRTrackSelectScreenManager *manager = gQRTrackSelectScreenManager;
    if (manager == nullptr || manager->Current == nullptr)
    {
        SysTracePrint(SYS_TRACE_FE, "QUICK RACE: no step to leave\n");
        return;
    }
    const QRFlowStep *step = manager->Current;
    const char *from = step->Package;
    const char *next = forward ? step->Forward(*manager) : step->Back(*manager);
    manager->SetCurrentStep(next);
    // Without a next package the screen stays as it is, but Current is already null, so a further
    // attempt to leave just prints the trace.
    if (next == nullptr)
        return;
    SysTracePrint(SYS_TRACE_FE, "QUICK RACE: %s -> %s\n", from, next);
    const char *exit = forward ? manager->ForwardExit : manager->BackExit;
    // Compared before the switch, because the switch may delete the manager and its exit names
    // with it.
    const bool leaves = bStrICmp(next, exit) == 0;
    FEngSwitchPackage(from, next, nullptr);
    // The switch may have ended the flow already (a screen that went with it).
    if (leaves && gQRTrackSelectScreenManager == manager)
        DeleteQRTrackSelectScreenManager();
}

void QRTrackSelectScreenManager::GoForward()
{
    Leave(true);
}

void QRTrackSelectScreenManager::GoBack()
{
    Leave(false);
}

void QRTrackSelectScreenManager::JumpTo(const char *from, const char *step)
{
    // No forward or back operation runs here and the exits are not looked at, so a jump never ends
    // the flow.
    SetCurrentStep(step);
    if (Current != nullptr)
        FEngSwitchPackage(from, Current->Package, nullptr);
}

bool CreateQRTrackSelectScreenManager()
{
    // A flow under way is kept with its current step and the exits it was made with.
    if (gQRTrackSelectScreenManager != nullptr)
        return true;
    const bool online = QRFlowIsOnline(GameMode());
    QRTrackSelectScreenManager *manager = new (std::nothrow) QRTrackSelectScreenManager(
        online ? QR_FLOW_LOBBY_PACKAGE : QR_FLOW_MAIN_MENU_PACKAGE,
        online ? QR_FLOW_GAME_ROOM_PACKAGE : QR_FLOW_CAR_SELECT_PACKAGE);
    if (manager == nullptr)
        return false;
    manager->AddStep(QR_MODE_SELECT_PACKAGE, ModeSelectForward, ModeSelectBack);
    manager->AddStep(QR_MODE_OPTIONS_PACKAGE, ModeOptionsForward, ModeOptionsBack);
    manager->AddStep(QR_TRACK_SELECT_PACKAGE, TrackSelectForward, TrackSelectBack);
    // This marks the step without showing its package; the caller has to bring up the screen.
    manager->SetCurrentStep(QR_MODE_SELECT_PACKAGE);
    gQRTrackSelectScreenManager = manager;
    return true;
}

void DeleteQRTrackSelectScreenManager()
{
    delete gQRTrackSelectScreenManager;
    gQRTrackSelectScreenManager = nullptr;
}

void ResumeQuickRaceSetup(const char *from)
{
    if (gQRTrackSelectScreenManager != nullptr || !CreateQRTrackSelectScreenManager())
        return;
    const int type = TheFEDatabase.GetRaceType();
    const char *step = QR_TRACK_SELECT_PACKAGE;
    // Types 0 to 4, 7, 8 and 10 return to the options and type 9 to the mode select. Type 5 or 6,
    // for example, matches neither test and keeps the track select.
    if ((type >= 0 && type <= 4) || type == 7 || type == 10 || type == QR_FLOW_POINTS_RACE)
        step = QR_MODE_OPTIONS_PACKAGE;
    else if (type == QR_FLOW_FREE_ROAM)
        step = QR_MODE_SELECT_PACKAGE;
    gQRTrackSelectScreenManager->JumpTo(from, step);
}

void SelectRaceType(int type)
{
    if (QRFlowIsOnline(GameMode()))
        TheFEDatabase.User.OnlineRaceKind = type;
    else
        TheFEDatabase.GetRaceOptions().SetRaceType(type);
    RaceOptions options = TheFEDatabase.GetRaceOptions();
    if (GameMode() == QR_FLOW_TWO_PLAYER_MODE)
    {
        options.SetNumPlayers(2);
        options.SetNumOpponents(2);
        return;
    }
    options.SetNumPlayers(1);
    options.SetNumOpponents(type == 4 ? 5 : 3);
}
