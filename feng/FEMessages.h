#pragma once
// Message, script and object hashes of the front end that the game's menus and widgets use.
// The button and pad messages are the input's own (FEPadMessages.h), under the names the menus use.
#include "feng/input/FEPadMessages.h"

#include <cstdint>

enum : uint32_t
{
    FE_MESSAGE_BUTTON_PRESSED = FE_BUTTON_PRESSED,
    FE_MESSAGE_PAD_ACCEPT = FE_PAD_ACCEPT,
    FE_MESSAGE_PAD_BACK = FE_PAD_BACK,
    FE_MESSAGE_PAD_LEFT = FE_PAD_LEFT,
    FE_MESSAGE_PAD_RIGHT = FE_PAD_RIGHT,
    FE_MESSAGE_PAD_UP = FE_PAD_UP,
    FE_MESSAGE_PAD_DOWN = FE_PAD_DOWN,
    FE_MESSAGE_EXIT_COMPLETE = 0xE1FDE1D1u,
    FE_MESSAGE_UNDIM_COMPLETE = 0x0153E234u, // a menu's undim is over
    FE_MESSAGE_DIALOG = 0xC98356BAu,   // the per-frame tick, which dialogs answer through
    FE_SCRIPT_FORWARD = 0xDE6EFF34u,   // moves a menu on
    FE_OBJECT_MENU_FORWARD = 0x47FF4E7Cu, // the object of a menu package that FORWARD runs on
};
