/*
 * Decides where a career continues and runs the menu that leads there. The menu's items depend on
 * whether the first profile has a name and whether the prologue has been seen; resuming goes
 * straight to StartOrResumeCareer, while new and load go through a memory card operation. A
 * finished load reports back by message and then resumes in the same way. The prologue movie
 * reaches this code again through the links installed for the movie screen, which set the saved
 * flag that later starts test.
 */
#include "fe/career/screens/StartCareerScreen.h"

#include "base/core/SysTrace.h"
#include "fe/career/CareerDatabase.h"
#include "fe/career/CareerSaveData.h"
#include "fe/career/screens/CribScreen.h"
#include "fe/race/launch/RaceLaunch.h"
#include "fe/shell/InGamePlayMovie.h"
#include "fe/shell/LoadingScreen.h"
#include "fe/shell/MovieScreenLinks.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/MemcardOperation.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/widgets/IconOption.h"
#include "medialib/FrontEndMovie.h"

// A reference into the save data, not a copy: setting it changes the saved career directly, and
// loading another career changes what is read here.
uint8_t &gCareerPrologueSeen = TheCareerSaveData.CareerFlags[0];

static bool ProfileNamed()
{
    return TheFEDatabase.Profiles[0].IsNamed();
}

static void SetPlayerPort(uint32_t mask)
{
    // A mask that yields no port gives a negative number, and the first player's port then stays
    // as it was.
    const int port = FEngMaskToPort(mask);
    if (port >= 0)
        TheFEDatabase.PlayerSettings[0].Port = port;
}

void MakeDDayEventCurrent()
{
    // With A open the key is A's; with A done it is B's, even if B is done too.
    // StartOrResumeCareer therefore tests B before it calls this.
    const bool aDone = TheCareerSaveData.TestEventEntry(DDAY_EVENT_A_KEY);
    const uint32_t key = aDone ? DDAY_EVENT_B_KEY : DDAY_EVENT_A_KEY;
    const CareerEventRecord *event = FindCareerRecord(key);
    // Without a record the current event is left unchanged and the trace names the missing key.
    if (event == nullptr)
    {
        SysTracePrint(SYS_TRACE_FE, "START CAREER: no D-day event 0x%08X in the career data\n", key);
        return;
    }
    TheCareerSaveData.BeginStoryEvent(event);
    SysTracePrint(SYS_TRACE_CAREER, "CAREER: D-day event 0x%08X current\n", key);
}

// The prologue: the movie queue holds "scene01" with end action 6, and the movie package takes
// the start screen's place over the loading screen.
static void PlayPrologueMovie(const char *package)
{
    MovieSceneList &queue = TheMovieSceneList;
    // Emptied first, so that the prologue is the one scene queued and Next can point at index 0.
    queue.Clear();
    queue.Mode = MOVIE_MODE_INTRO;
    queue.Add(START_CAREER_PROLOGUE_MOVIE);
    queue.Next = 0;
    PushLoadingScreen();
    FEngSwitchPackage(package, IG_PLAY_MOVIE_PACKAGE, nullptr);
}

void StartOrResumeCareer(uint32_t controlMask)
{
    TheFEDatabase.GameMode = GAME_MODE_CAREER;
    // B done means the opening is over, so this case is tested first and goes to the crib.
    // Otherwise the prologue flag decides between the test track and the movie.
    if (TheCareerSaveData.TestEventEntry(DDAY_EVENT_B_KEY))
    {
        gCribFromMenu = 1;
        FEngSwitchPackage(START_CAREER_PACKAGE, CRIB_PACKAGE, nullptr);
        return;
    }
    SetPlayerPort(controlMask);
    if (gCareerPrologueSeen)
    {
        // The event has to be current before the launch. On the movie path it is not set here but
        // through the movie screen's link.
        MakeDDayEventCurrent();
        TheCareerSaveData.PositionValid = 1;
        LaunchTestTrack();
        return;
    }
    PlayPrologueMovie(START_CAREER_PACKAGE);
}

void InstallStartCareerMovieLinks()
{
    gMovieScreenLinks.MakeDDayEventCurrent = MakeDDayEventCurrent;
    // Nothing else here sets the flag, so until this link has been called each start with B still
    // open plays the prologue again.
    gMovieScreenLinks.SetDDayFlag = [] {
        gCareerPrologueSeen = 1;
        SysTracePrint(SYS_TRACE_CAREER, "CAREER: prologue seen\n");
    };
}

namespace
{

class CSResume : public IconOption
{
  public:
    // Icon and label are passed in because the same action also stands in for the new-career item
    // while the prologue is unseen.
    CSResume(uint32_t icon, uint32_t label) : IconOption(icon, label, 0) {}
    void Act(const char *, uint32_t message, FEObject *, uint32_t mask, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            StartOrResumeCareer(mask);
    }
};

class CSNew : public IconOption
{
  public:
    CSNew() : IconOption(START_CAREER_ICON_NEW, START_CAREER_LABEL_NEW, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            StartMemcardOperation(package, package, START_CAREER_MEMCARD_NEW, nullptr, nullptr, 0, 0);
    }
};

class CSLoad : public IconOption
{
  public:
    CSLoad() : IconOption(START_CAREER_ICON_LOAD, START_CAREER_LABEL_LOAD, 0) {}
    void Act(const char *package, uint32_t message, FEObject *, uint32_t, uint32_t) override
    {
        // The last two arguments name the messages for the outcome; the loaded one is picked up in
        // UIStartCareer::NotificationMessage.
        if (message == FE_MESSAGE_BUTTON_PRESSED)
            StartMemcardOperation(package, package, START_CAREER_MEMCARD_LOAD, nullptr, nullptr,
                                  START_CAREER_MSG_LOADED, START_CAREER_MSG_LOAD_FAILED);
    }
};

} // namespace

MenuScreen *CreateStartCareer(const FEScreenCreateData *data)
{
    return new UIStartCareer(data);
}

UIStartCareer::UIStartCareer(const FEScreenCreateData *data) : IconScrollerMenu(data)
{
    Setup();
}

void UIStartCareer::Setup()
{
    FEngSetLanguageHash(FEngFindString(PackageName, START_CAREER_HEADER), START_CAREER_HEADER_LABEL);
    ResumeItem = nullptr;
    // A named profile that has seen the prologue gets resume, new and load. A named one that has
    // not gets new, which acts as resume, and load. An unnamed one gets new and load, and
    // ResumeItem stays null.
    if (ProfileNamed())
    {
        IconOption *resume = gCareerPrologueSeen
                                 ? new ("CSResume") CSResume(START_CAREER_ICON_RESUME, START_CAREER_LABEL_RESUME)
                                 : new ("CSResume") CSResume(START_CAREER_ICON_NEW, START_CAREER_LABEL_NEW);
        // Remembered only when the menu took the item, so ResumeItem does not point at a refused
        // one.
        if (AddOption(resume))
            ResumeItem = resume;
        if (gCareerPrologueSeen)
            AddOption(new ("CSNew") CSNew());
    }
    else
        AddOption(new ("CSNew") CSNew());
    AddOption(new ("CSLoad") CSLoad());
    // The remembered position may name no item; the scroller then keeps its own choice.
    IconOption *remembered = Scroller.ItemAt(FEScreenGetValue(PackageName));
    if (remembered != nullptr)
        Scroller.SetCurrent(remembered);
    Scroller.Moved = 1;
    UpdateHeaderTexts();
}

void UIStartCareer::NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package)
{
    IconScrollerMenu::NotificationMessage(message, object, one, package);
    switch (message)
    {
    case FE_MESSAGE_BUTTON_PRESSED: {
        // The choice acts when the exit animation is over; a package without one completes it
        // at once.
        const IconOption *current = Scroller.GetCurrent();
        if (current == nullptr || current->Locked || RememberedMessage == 0)
            break;
        if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
            FEngSetScriptHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD, true);
        // The exit message goes to the base class, since the switch here has no case for it.
        if (!FEngIsScriptRunningHash(PackageName, FE_OBJECT_MENU_FORWARD, FE_SCRIPT_FORWARD))
            IconScrollerMenu::NotificationMessage(FE_MESSAGE_EXIT_COMPLETE, nullptr, one, package);
        break;
    }
    case FE_MESSAGE_ICON_STOP_DIM:
        // ResumeItem exists only if the profile had a name at Setup, so this covers a name lost
        // while the screen was open.
        if (!ProfileNamed() && ResumeItem != nullptr)
            ResumeItem->Disabled = 1;
        break;
    case START_CAREER_MSG_LOADED:
        // The message's parameter serves as the control mask here, in place of the mask a button
        // press would bring.
        if (ProfileNamed())
            StartOrResumeCareer(MessageParameter);
        break;
    case FE_MESSAGE_PAD_BACK:
        FEngSwitchPackage(PackageName, "UI_Main.fng", nullptr);
        break;
    default:
        break;
    }
}
