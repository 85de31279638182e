#pragma once
// What the option pages of the options and of the pause options share: the options player's
// label, the restore of the detected render options behind the defaults dialog's YES, and the
// gameplay page's question when the profile was taken out of use or auto save came on.
#include <cstdint>

enum : uint32_t
{
    OPTIONS_MESSAGE_PROFILE_YES = 0x11111111u,
    OPTIONS_MESSAGE_PROFILE_NO = 0x22222222u,
    OPTIONS_TEXT_PROFILE_NOT_IN_USE = 0x22BC94AFu,
    OPTIONS_TEXT_AUTO_SAVE_ON = 0xF3568B86u,
    OPTIONS_HEADER_TEXT = 0x42ADB44Cu,
};

enum
{
    OPTIONS_VISIBLE_ROWS = 8,
};

// The options player's label (player 1 or 2).
uint32_t OptionsPlayerLabel(int player);
// The detected performance level's render options at resolution 0 (640 x 480), with the device
// reset asked for the next frame; the caller rebuilds its rows.
void RestoreDetectedRenderOptions();
// Opens the profile question (yes sends yesMessage, no and back OPTIONS_MESSAGE_PROFILE_NO) when
// the profile left use or auto save came on since the page was built; false when none opened.
bool AskGameplayProfileQuestion(const char *package, uint8_t inUseAtBuild, uint8_t autoSaveAtBuild,
                                uint32_t yesMessage);
