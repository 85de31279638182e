/*
 * Turns a choice on an options menu into the page number that the next list screen works from.
 * NewItem builds each icon with its page; when the icon is pressed, Act stores that page in the
 * profile's options record through SetOptionsPage, and GetOptionsPage reads it back.
 */
#include "feng/widgets/OptionsMenuItems.h"

#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/widgets/OptionRows.h"

int GetOptionsPage()
{
    return GetOptionsRecord().OptionsPage;
}

void SetOptionsPage(int page)
{
    GetOptionsRecord().OptionsPage = page;
}

OptionsMenuItem::OptionsMenuItem(uint32_t icon, uint32_t label, int page) : IconOption(icon, label, 0, page) {}

void OptionsMenuItem::Act(const char *, uint32_t message, FEObject *, uint32_t, uint32_t)
{
    // Messages other than a press leave the stored page as it was.
    if (message == FE_MESSAGE_BUTTON_PRESSED)
        SetOptionsPage(Value);
}

// Each item is allocated under its own name, as the pools account for it.
static OptionsMenuItem *NewItem(const char *name, uint32_t icon, uint32_t label, int page)
{
    return new (name) OptionsMenuItem(icon, label, page);
}

OptionsMenuItem *NewOMAudio()
{
    return NewItem("OMAudio", 0xF37AF144u, 0xE76CD783u, OPTIONS_PAGE_AUDIO);
}
OptionsMenuItem *NewOMDisplay()
{
    return NewItem("OMDisplay", 0x8A006328u, 0x4204D527u, OPTIONS_PAGE_DISPLAY);
}
OptionsMenuItem *NewOMGameplay()
{
    return NewItem("OMGameplay", 0x4DF98FB2u, 0xD0CF6EE1u, OPTIONS_PAGE_GAMEPLAY);
}
OptionsMenuItem *NewOMPlayer()
{
    return NewItem("OMPlayer", 0xD708EFEFu, 0xF760EABEu, OPTIONS_PAGE_PLAYER);
}
OptionsMenuItem *NewOMController()
{
    return NewItem("OMController", 0xA04A7B26u, 0x04DC6DB5u, OPTIONS_PAGE_CONTROLLER);
}
OptionsMenuItem *NewOMZJTrax()
{
    return NewItem("OMZJTrax", 0xC52CCBF6u, 0xDCFB6B36u, OPTIONS_PAGE_MUSIC_PLAYER);
}
OptionsMenuItem *NewOMOnline(int gameMode)
{
    // The title is fixed when the item is made, so a later change of game mode needs a new item.
    return NewItem("OMOnline", 0x83070A37u, gameMode == GAME_MODE_ONLINE_LOBBY ? 0x19889765u : 0x7D347E05u,
                   OPTIONS_PAGE_ONLINE);
}
