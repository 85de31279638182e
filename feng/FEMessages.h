#pragma once
// Message, script and object hashes of the front end that the game's menus and widgets use.
#include <cstdint>

enum : uint32_t
{
    FE_MESSAGE_BUTTON_PRESSED = 0x0C407210u,
    FE_MESSAGE_PAD_ACCEPT = 0x406415E3u,
    FE_MESSAGE_PAD_BACK = 0x911AB364u,
    FE_MESSAGE_PAD_LEFT = 0x9120409Eu,
    FE_MESSAGE_PAD_RIGHT = 0xB5971BF1u,
    FE_MESSAGE_PAD_UP = 0x72619778u,
    FE_MESSAGE_PAD_DOWN = 0x911C0A4Bu,
    FE_MESSAGE_EXIT_COMPLETE = 0xE1FDE1D1u,
    FE_MESSAGE_UNDIM_COMPLETE = 0x0153E234u, // a dimmed menu is back
    FE_MESSAGE_DIALOG = 0xC98356BAu,   // the per-frame tick, which dialogs answer through
    FE_SCRIPT_FORWARD = 0xDE6EFF34u,   // moves a menu on
    FE_OBJECT_MENU_FORWARD = 0x47FF4E7Cu, // the object of a menu package that FORWARD runs on
};
