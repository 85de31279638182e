#pragma once
// The menu at the end of the post-race walk ("UI_PostRace.fng"): explore the world again, restart
// the race, the statistics, the replay, quit. Its choices end the walk through race coordinator
// messages; leaving it resumes the game audio.
#include <cstdint>

#include "feng/widgets/IconScrollerMenu.h"

#define POSTRACE_MENU_PACKAGE "UI_PostRace.fng"
#define INGAME_DIALOG_PACKAGE "UI_InGameDialog.fng"

enum : uint32_t
{
    PR_MSG_EXPLORE_ACCEPTED = 0x451E768Eu,
    PR_MSG_EXPLORE_NO_CAREER = 0x3411395Cu,
    PR_MSG_QUIT_EXIT = 0x24DD40CFu,
    PR_MSG_EXPLORE_EXIT = 0x35E413DDu,
    PR_MSG_QUIT_ACCEPTED = 0x30EB8F53u,
    PR_MSG_QUIT_EXIT_DONE = 0xD78D7BF1u,
    PR_MSG_QUIT_REQUEST = 0x30ED2368u,
    PR_MSG_TO_CAREER_CRIB = 0x33C42E03u,
    PR_MSG_RESTART_ACCEPTED = 0xE1A57D51u,
    PR_MSG_DIALOG_CANCELLED = 0xB4623F67u,
    PR_AUDIO_RESUME_REASON = 3,
};

// The menu's options, in their order.
enum PostRaceMenuOption
{
    PR_OPTION_EXPLORE,
    PR_OPTION_RESTART,
    PR_OPTION_STATS,
    PR_OPTION_REPLAY,
    PR_OPTION_QUIT,
    PR_OPTION_COUNT,
};

// The options the menu shows: explore only in career free roam, the replay only with a recording
// that holds a snapshot. Returns their count.
int PostRaceMenuOptions(bool careerFreeRoam, bool replayHasSnapshot, PostRaceMenuOption out[PR_OPTION_COUNT]);

// The texture hash of an option's icon.
uint32_t PostRaceOptionIcon(PostRaceMenuOption kind);

// The in-game two-button question of a race menu: accept and cancel answer the package, which dims.
void PostRaceAskInGame(const char *package, uint32_t acceptMessage, uint32_t textLabel);

class PostRaceMenu : public IconScrollerMenu
{
  public:
    explicit PostRaceMenu(const FEScreenCreateData *data);
    ~PostRaceMenu() override;
    void Setup() override;
    void NotificationMessage(uint32_t message, FEObject *object, uint32_t one, FEPackage *package) override;

    PostRaceMenuOption Shown[PR_OPTION_COUNT];
    int32_t ShownCount = 0;
};

MenuScreen *CreatePostRaceMenu(const FEScreenCreateData *data);
