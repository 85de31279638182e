#include "fe/shell/InGamePlayMovie.h"

#include "fe/race/launch/RaceLaunch.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/ShellScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEngRender.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMap.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/FEngFunctions.h"
#include "medialib/FrontEndMovie.h"
#include "race/coordinator/RaceCoordinator.h"
#include "runstate/FrameClock.h"
#include "runstate/GameFlowLinks.h"

// The subtitle switch of territories 2 and 5. The game's options offer no such switch, so it stays
// off and those territories play their movies without subtitles.
uint8_t gFESubtitlesOn;

static void NoOpen(const char *, const char *) {}
static void Nothing() {}

static const MovieScreenLinks sDefaultMovieScreenLinks = {NoOpen, Nothing, Nothing, Nothing, Nothing, Nothing};
MovieScreenLinks gMovieScreenLinks = sDefaultMovieScreenLinks;

void ResetMovieScreenLinks()
{
    gMovieScreenLinks = sDefaultMovieScreenLinks;
}

namespace
{

// The seconds at the start of a movie in which accept and start do not skip it.
const float kSkipGuard = 0.5f;

// Territories 4 and 12 always show subtitles; 2 and 5 when the player asked for them.
bool TerritoryNeedsSubtitles()
{
    const int territory = gShellScreenLinks.Territory();
    if (territory == 4 || territory == 12)
        return true;
    return (territory == 2 || territory == 5) && gFESubtitlesOn != 0;
}

// The bit of the profile's controller port (ports 0-3); port 0's for a port out of range.
uint32_t PortBit()
{
    const int port = TheFEDatabase.PlayerSettings[0].Port;
    return port >= 0 && port < 4 ? 1u << port : 1u;
}

const char *QueueName(int index)
{
    const MovieSceneList &queue = TheMovieSceneList;
    if (index < 0 || index >= queue.Count || index >= MOVIE_SCENE_NAMES)
        return nullptr;
    return queue.Names[index][0] != 0 ? queue.Names[index] : nullptr;
}

} // namespace

InGamePlayMovie::InGamePlayMovie(const FEScreenCreateData *data) : MenuScreen(data)
{
    if (gFEScreenLinks.NavigationBarShowing())
        gFEScreenLinks.SetNavigationBarShowing(false);
    FEngSetPackageInputMasks(PackageName, PortBit());
    TakeMovie(QueueName(TheMovieSceneList.Next));
}

InGamePlayMovie::~InGamePlayMovie()
{
    if (SubtitlesOpen)
        gMovieScreenLinks.Close();
}

// The movie object takes the name, and its subtitles load when the territory shows them.
void InGamePlayMovie::TakeMovie(const char *name)
{
    FEngSetMovieNameByHash(PackageName, IG_MOVIE_OBJECT, name != nullptr ? name : "");
    if (name != nullptr && TerritoryNeedsSubtitles())
    {
        gMovieScreenLinks.Open(name, PackageName);
        SubtitlesOpen = 1;
    }
}

// The movie is over or skipped: the next name of the queue plays, or the queue is done.
void InGamePlayMovie::NextMovie()
{
    if (SubtitlesOpen)
    {
        gMovieScreenLinks.Close();
        SubtitlesOpen = 0;
    }
    MovieSceneList &queue = TheMovieSceneList;
    if (queue.Next < MOVIE_SCENE_NAMES)
        queue.Next++;
    const char *name = QueueName(queue.Next);
    // The screen's own package: a movie over at once finishes while the package is being set up,
    // before a search by name finds it.
    FEPackage *package = Data.Package != nullptr ? Data.Package : FEngFindPackage(PackageName);
    if (name == nullptr)
    {
        gMovieQueueFinished = 1;
        Finished = 1;
        return;
    }
    FEngStopPackageMovie(package);
    TakeMovie(name);
    FEngStartPackageMovie(package);
}

// The queue is done: the movie goes, the package leaves (popped when the loading screen, or for
// a movie of the menus the front end, is behind it, else the loading screen takes its place), and
// the end action runs.
void InGamePlayMovie::Leave()
{
    FEngStopPackageMovie(Data.Package != nullptr ? Data.Package : FEngFindPackage(PackageName));
    const int action = TheMovieSceneList.Mode;
    const bool pop = action == MOVIE_MODE_OVER_LOADING ? IsLoadingScreenActive()
                                                       : gGameFlowLinks.GetState() == GAME_FLOW_STATE_IN_FRONTEND;
    // The package's screen (this one) may go with it: nothing of it is used after this.
    if (pop)
        FEngPopPackageWithJoy(IG_PLAY_MOVIE_PACKAGE);
    else
        FEngSwitchPackage(IG_PLAY_MOVIE_PACKAGE, LOADING_SCREEN_PACKAGE, nullptr);
    RunMovieEndAction(action);
}

void InGamePlayMovie::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_PAD_ACCEPT:
    case FE_MESSAGE_PAD_START:
        if (Elapsed > kSkipGuard && !Finished)
            NextMovie();
        break;
    case IG_MOVIE_FINISHED:
        if (!Finished)
            NextMovie();
        break;
    case FE_MESSAGE_TICK:
        Elapsed += TheFrameClock.TimeStep;
        FEngSetPackageInputMasks(PackageName, PortBit());
        if (SubtitlesOpen)
            gMovieScreenLinks.Frame();
        if (!PadHandlers)
        {
            FEngAddJoyHandlers();
            PadHandlers = 1;
        }
        if (Finished)
            Leave();
        break;
    default:
        break;
    }
}

MenuScreen *CreateInGamePlayMovie(const FEScreenCreateData *data)
{
    return new InGamePlayMovie(data);
}

void PlayInGameMovie(const char *leave, const char *movie)
{
    MovieSceneList &queue = TheMovieSceneList;
    queue.Clear();
    queue.Mode = MOVIE_MODE_OVER_LOADING;
    queue.Add(movie);
    queue.Next = 0;
    if (leave != nullptr && FEngGetStackIndex(leave) >= 0)
        FEngSwitchPackage(leave, IG_PLAY_MOVIE_PACKAGE, nullptr);
    else if (IsLoadingScreenActive())
        FEngPushPackageEx(4, IG_PLAY_MOVIE_PACKAGE, LOADING_SCREEN_PACKAGE, 1, nullptr);
    else
        FEngPushPackageWithJoy(IG_PLAY_MOVIE_PACKAGE, nullptr);
}

void RunMovieEndAction(int action)
{
    RaceCoordinator *coordinator = TheRaceCoordinator;
    switch (action)
    {
    case MOVIE_MODE_TUTORIAL:
        gMovieScreenLinks.UpdateSponsorCareer();
        if (coordinator == nullptr)
            break;
        // The engage screen closes and the race leaves the engage for the event.
        coordinator->QueueScreenExit(1);
        coordinator->QueueMessage(RCMSG_ENGAGE_EXIT, 0);
        break;
    case MOVIE_MODE_OVER_LOADING:
        gMovieScreenLinks.UpdateSponsorCareer();
        if (coordinator == nullptr)
            break;
        if (coordinator->State == RCSTATE_PAUSE)
            coordinator->QueueEnterState(RCSTATE_RACE_IN_PROGRESS);
        else
            coordinator->QueueMessage(RCMSG_QUIT, 0);
        break;
    case MOVIE_MODE_NAMED_SCENE:
        if (coordinator != nullptr)
            coordinator->QueueMessage(RCMSG_QUIT, 0);
        break;
    case MOVIE_MODE_INTRO:
        gMovieScreenLinks.MakeDDayEventCurrent();
        LaunchTestTrack();
        gMovieScreenLinks.SetDDayFlag();
        break;
    default:
        break;
    }
}
