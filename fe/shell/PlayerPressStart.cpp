/*
 * Binds a controller to the player being set up and then removes the screen. The car select and
 * this screen share gTwoPlayerSelect: ChoosingPlayer is read here, and the masks and
 * PressStartShown are written for the car select. Start and back messages go to PressStart and
 * PressBack, and the Done flag lets one of them succeed once. Player 0 has to be bound first,
 * because player 1's press is compared with player 0's port.
 */
#include "fe/shell/PlayerPressStart.h"

#include "base/core/SysTrace.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMap.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"

TwoPlayerSelectState gTwoPlayerSelect;

// The lowest bit wins: a mask of 6, controllers 2 and 4 together, gives 2, and a mask of 16 gives
// 0.
uint32_t PressStartSingleController(uint32_t mask)
{
    for (uint32_t bit = 1; bit <= 8; bit <<= 1)
        if (mask & bit) return bit;
    return 0;
}

// The player being set up; -1 when the shared value is neither player (nothing is bound then).
static int SetUpPlayer()
{
    const int player = gTwoPlayerSelect.ChoosingPlayer;
    return player == 0 || player == 1 ? player : -1;
}

PlayerPressStart::PlayerPressStart(const FEScreenCreateData *data) : MenuScreen(data)
{
    FEngSetStringLabelByName(PackageName, "Player_header_data",
                             SetUpPlayer() == 1 ? PRESS_START_HEADER_PLAYER_2 : PRESS_START_HEADER_PLAYER_1);
}

void PlayerPressStart::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_TICK:
        Ready = 1;
        break;
    case FE_MESSAGE_PAD_START:
        PressStart(MessageParameter);
        break;
    case FE_MESSAGE_PAD_BACK:
        PressBack();
        break;
    default:
        break;
    }
}

void PlayerPressStart::PressStart(uint32_t mask)
{
    // Reduced to one bit first, so that the port and the stored mask belong to the same
    // controller.
    mask = PressStartSingleController(mask);
    if (mask == 0 || Done || !Ready) return;
    const int player = SetUpPlayer();
    if (player < 0) return;
    const int port = FEngMaskToPort(mask);
    // The second player cannot join on the first player's controller.
    if (player == 1 && port == TheFEDatabase.PlayerSettings[0].Port) return;
    TheFEDatabase.PlayerSettings[player].Port = port;
    Done = 1;
    SysTracePrint(SYS_TRACE_FE, "PRESS START: player %d on port %d\n", player + 1, port);
    FEngPopPackage(PackageName);
    gTwoPlayerSelect.PlayerMasks[player] = (int32_t)mask;
    // A fresh first player voids an earlier mask of the second, who has to press start again.
    if (player == 0) gTwoPlayerSelect.PlayerMasks[1] = -1;
    FEngSetStringLabelByName(QR_CAR_SELECT_2P_PACKAGE, "Player_Name",
                             player == 0 ? PRESS_START_NAME_PLAYER_1 : PRESS_START_NAME_PLAYER_2);
}

void PlayerPressStart::PressBack()
{
    // Back is taken before the first tick only if the car select is active; after the tick its
    // state does not matter.
    if (Done || (!FEngIsPackageActive(QR_CAR_SELECT_2P_PACKAGE) && !Ready)) return;
    Done = 1;
    if (SetUpPlayer() == 1)
    {
        // The first player is taken back to the list without pressing start again.
        gTwoPlayerSelect.PressStartShown = 1;
        FEngPopPackage(PackageName);
        FEngSendMessageToPackage(PRESS_START_ANSWER, QR_CAR_SELECT_2P_PACKAGE);
    }
    else
    {
        // The car select hears the answer while this package is still up: it steps back.
        FEngSendMessageToPackage(PRESS_START_ANSWER, QR_CAR_SELECT_2P_PACKAGE);
        FEngPopPackage(PackageName);
    }
}

int PlayerPressStart::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

MenuScreen *CreatePlayerPressStart(const FEScreenCreateData *data)
{
    return new PlayerPressStart(data);
}
