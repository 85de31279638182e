/*
 * Picks the label of an options player, puts the render options back to the detected performance
 * level, and opens at most one profile question, judged against the two bytes the caller took when
 * its page was built.
 */
#include "feng/widgets/OptionPages.h"

#include "feng/FEDatabase.h"
#include "feng/screens/FEDialogs.h"
#include "render/engine/RenderOptions.h"

uint32_t OptionsPlayerLabel(int player)
{
    return player == 1 ? 0xD87133BDu : 0xD87133BCu;
}

void RestoreDetectedRenderOptions()
{
    DetectPerformanceLevel();
    TheRenderOptions.RacingResolution = 0;
    RenderOptionsChanged = 1;
}

bool AskGameplayProfileQuestion(const char *package, uint8_t inUseAtBuild, uint8_t autoSaveAtBuild,
                                uint32_t yesMessage)
{
    const PlayerProfile &profile = TheFEDatabase.Profiles[0];
    uint32_t text = 0;
    // Leaving use comes first: if auto save came on as well, only the not-in-use text is asked.
    if (profile.ProfileInUse() == 0 && inUseAtBuild != 0)
        text = OPTIONS_TEXT_PROFILE_NOT_IN_USE;
    else if (profile.AutoSave() != 0 && autoSaveAtBuild == 0)
        text = OPTIONS_TEXT_AUTO_SAVE_ON;
    if (text == 0)
        return false;
    // The default dialog package (chosen by the text's size).
    ShowDialogTwoButtonLang(package, "", FE_LABEL_YES, FE_LABEL_NO, yesMessage, OPTIONS_MESSAGE_PROFILE_NO,
                            OPTIONS_MESSAGE_PROFILE_NO, 0u, text);
    return true;
}
