/*
 * Runs the menu shown after a race: explore, restart, stats, replay and quit. A chosen option
 * either switches package at once or sends a message, often after a yes or no question, and
 * PostRaceMenu turns the accepted message into a call to the career, the coordinator or the screen
 * manager. Several choices pass through a chain of messages the menu sends to its own package, so
 * the handler's cases have to be read together.
 */
#include "fe/race/postrace/PostRaceMenu.h"

#include <cstdio>

#include "base/core/SysTrace.h"
#include "base/StringHash.h"
#include "fe/race/postrace/PostRaceScreenManager.h"
#include "fe/race/postrace/PostRaceStatsScreen.h"
#include "fe/race/postrace/ReplayMenu.h"
#include "feng/FEStartPackage.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/widgets/IconOption.h"
#include "platform/Input.h"
#include "race/RaceLinks.h"
#include "race/replay/ReplayManager.h"

namespace
{

struct OptionLook
{
    const char *Icon;
    const char *Label;
};

// Indexed by PostRaceMenuOption, so the rows must stay in the order of that enum.
const OptionLook kLooks[PR_OPTION_COUNT] = {
    {"PR_ICON_EXPLORE", "PR_EXPLORE"}, {"PR_ICON_RESTART", "PR_RESTART"}, {"PR_ICON_STATS", "PR_STATS"},
    {"PR_ICON_REPLAY", "PR_REPLAY"},   {"PR_ICON_QUIT", "PR_QUIT"},
};

} // namespace

uint32_t PostRaceOptionIcon(PostRaceMenuOption kind)
{
    return FEHashUpper(kLooks[kind].Icon);
}

namespace
{

class PostRaceOption : public IconOption
{
  public:
    explicit PostRaceOption(PostRaceMenuOption kind)
        : IconOption(PostRaceOptionIcon(kind), FEHashUpper(kLooks[kind].Label), 0, kind)
    {
        ActAtOnce = 1;
    }

    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message != FE_MESSAGE_BUTTON_PRESSED) return;
        SysTracePrint(SYS_TRACE_POSTRACE, "POSTRACE: menu option %d\n", (int)Value);
        switch (Value)
        {
        case PR_OPTION_EXPLORE:
            // Only a career is asked first. Otherwise the message chain leads to
            // POSTRACE_MSG_CONTINUE without the RaceEnded call that the career path makes.
            if (TheFEDatabase.IsCareerMode())
                PostRaceAskInGame(package, PR_MSG_EXPLORE_ACCEPTED, 0x6C328734u);
            else
                FEngSendMessageToPackage(PR_MSG_EXPLORE_NO_CAREER, package);
            break;
        case PR_OPTION_RESTART: PostRaceAskInGame(package, PR_MSG_RESTART_ACCEPTED, 0xAA50AA02u); break;
        case PR_OPTION_STATS:
            // Set before the switch, so that the stats screen can already tell it was opened from
            // this menu. The replay's return package below is set early in the same way.
            gPostRaceStatsFromMenu = 1;
            FEngSwitchPackage(package, POSTRACE_STATS_PACKAGE, nullptr);
            break;
        case PR_OPTION_REPLAY:
            SetReplayReturnPackage(package);
            FEngSwitchPackage(package, REPLAY_MENU_PACKAGE, nullptr);
            break;
        // PR_MSG_QUIT_REQUEST serves here as the label of the question's text, while the menu also
        // handles it as a message. Changing its value affects both uses.
        case PR_OPTION_QUIT: PostRaceAskInGame(package, PR_MSG_QUIT_ACCEPTED, PR_MSG_QUIT_REQUEST); break;
        }
    }
};

bool IsCareerFreeRoam()
{
    // The manager's conditions win while it exists; the front end's mode is the fallback.
    return gPostRaceScreenManager != nullptr ? gPostRaceScreenManager->Conditions.IsCareerFreeRoam()
                                             : TheFEDatabase.IsFreeRoamMode();
}

} // namespace

// Restart, stats and quit are in every list, so the count runs from 3 to 5. With a replay but no
// career free roam it is 4: restart, stats, replay, quit.
int PostRaceMenuOptions(bool careerFreeRoam, bool replayHasSnapshot, PostRaceMenuOption out[PR_OPTION_COUNT])
{
    int n = 0;
    if (careerFreeRoam) out[n++] = PR_OPTION_EXPLORE;
    out[n++] = PR_OPTION_RESTART;
    out[n++] = PR_OPTION_STATS;
    if (replayHasSnapshot) out[n++] = PR_OPTION_REPLAY;
    out[n++] = PR_OPTION_QUIT;
    return n;
}

// The icons are dimmed while the question is open. Cancelling sends PR_MSG_DIALOG_CANCELLED, on
// which the menu stops the dimming, so a screen that uses this function has to handle that message
// too.
void PostRaceAskInGame(const char *package, uint32_t acceptMessage, uint32_t textLabel)
{
    ShowDialogTwoButtonLang(package, INGAME_DIALOG_PACKAGE, 1593u, FE_LABEL_CANCEL, acceptMessage,
                            PR_MSG_DIALOG_CANCELLED, PR_MSG_DIALOG_CANCELLED, 1u, textLabel);
    FEngSendMessageToPackage(FE_MESSAGE_ICON_START_DIM, package);
}

MenuScreen *CreatePostRaceMenu(const FEScreenCreateData *data)
{
    return new PostRaceMenu(data);
}

PostRaceMenu::PostRaceMenu(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    if (gPostRaceScreenManager != nullptr) gPostRaceScreenManager->ShownPackage = PackageName;
    FEngSetStringLabel(PackageName, 0x001335F0u, 0x001335F0u);
    FEngSetStringLabel(PackageName, 0xB5074AB4u, 0x79AD657Fu);
    FEngHideByName(PackageName, "OL_Countdown_Timer");
    Setup();
    UpdateHeaderTexts();
    PostRacePushHelpBar();
    InputScriptSignal("postracemenu");
}

PostRaceMenu::~PostRaceMenu()
{
    // Cleared only if it still names this menu, because another screen may have entered its own
    // package before this one is destroyed.
    if (gPostRaceScreenManager != nullptr && gPostRaceScreenManager->ShownPackage == PackageName)
        gPostRaceScreenManager->ShownPackage = nullptr;
    gRaceAudioLinks.Resume(PR_AUDIO_RESUME_REASON);
}

void PostRaceMenu::Setup()
{
    // Replay is offered only when the replay manager exists and has streams in use.
    const bool snapshot = TheReplayManager != nullptr && !TheReplayManager->UsedStreams.IsEmpty();
    ShownCount = PostRaceMenuOptions(IsCareerFreeRoam(), snapshot, Shown);
    for (int i = 0; i < ShownCount; i++) AddOption(new ("PostRaceOption") PostRaceOption(Shown[i]));
}

// Resets the career and the saved cursor before asking for the front end.
static void QuitFromMenu(const char *package)
{
    gRaceCareerLinks.ResetAfterIdle();
    FEScreenSetValue(package, 0);
    PostRaceQuitToFrontEnd();
}

// Cases that return keep their message from the base class; FE_MESSAGE_EXIT_COMPLETE and messages
// not listed go on to it. Quitting can take two routes: an accepted question quits directly, while
// PR_MSG_QUIT_REQUEST passes through PR_MSG_QUIT_EXIT and PR_MSG_QUIT_EXIT_DONE to the same
// QuitFromMenu.
void PostRaceMenu::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    switch (message)
    {
    case PR_MSG_EXPLORE_ACCEPTED:
        // The career settles the finished race (won or lost) before the player drives on.
        gRaceCareerLinks.RaceEnded();
        PostRaceSendCoordinator(POSTRACE_MSG_CONTINUE);
        PostRacePopHelpBar();
        return;
    case PR_MSG_EXPLORE_NO_CAREER:
    case PR_MSG_QUIT_EXIT:
        // The package's exit animation ends with the message that finishes the choice.
        FEngSendMessageToPackage(message == PR_MSG_QUIT_EXIT ? PR_MSG_QUIT_EXIT_DONE : PR_MSG_EXPLORE_EXIT,
                                 PackageName);
        return;
    case PR_MSG_EXPLORE_EXIT: PostRaceSendCoordinator(POSTRACE_MSG_CONTINUE); return;
    case PR_MSG_QUIT_ACCEPTED:
    case PR_MSG_QUIT_EXIT_DONE: QuitFromMenu(PackageName); return;
    case PR_MSG_QUIT_REQUEST: FEngSendMessageToPackage(PR_MSG_QUIT_EXIT, PackageName); return;
    case PR_MSG_TO_CAREER_CRIB:
        // The career is told of the quit and the crib is set as the start package before the
        // coordinator is told to leave for the front end.
        gRaceCareerLinks.RaceQuit();
        FEngSetStartPackage("UI_CareerCrib.fng");
        PostRaceSendCoordinator(POSTRACE_MSG_QUIT_TO_FRONT_END);
        return;
    case PR_MSG_RESTART_ACCEPTED: PostRaceSendCoordinator(POSTRACE_MSG_RACE_AGAIN); return;
    case PR_MSG_DIALOG_CANCELLED: FEngSendMessageToPackage(FE_MESSAGE_ICON_STOP_DIM, PackageName); return;
    case FE_MESSAGE_PAD_BACK:
        if (gPostRaceScreenManager != nullptr)
        {
            // In career free roam with a sponsor offer, the sponsor screens are removed first, so
            // that stepping back does not land on one of them.
            if (gPostRaceScreenManager->Conditions.IsCareerFreeRoam() && gPostRaceScreenManager->Conditions.SponsorOffer)
                gPostRaceScreenManager->RemoveSponsorScreens();
            gPostRaceScreenManager->Prev();
        }
        return;
    case FE_MESSAGE_EXIT_COMPLETE:
        // The completion message does not say which choice it ends, so the remembered message
        // decides. Any other remembered message needs nothing here and is left to the base class.
        if (RememberedMessage == PR_MSG_QUIT_REQUEST)
            FEngSendMessageToPackage(PR_MSG_QUIT_EXIT, PackageName);
        else if (RememberedMessage == FE_MESSAGE_PAD_START)
            PostRaceScreenExit(1);
        else if (RememberedMessage == PR_MSG_RESTART_ACCEPTED)
            PostRaceSendCoordinator(POSTRACE_MSG_RACE_AGAIN);
        break;
    default: break;
    }
    IconScrollerMenu::NotificationMessage(message, object, one, package);
}
