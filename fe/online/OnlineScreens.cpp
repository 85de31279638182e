#include "fe/online/OnlineScreens.h"

#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/online/CreateUserScreens.h"
#include "fe/online/GameRoom.h"
#include "fe/online/ISPConnectScreen.h"
#include "fe/online/LanScreens.h"
#include "fe/online/OnlineCarLot.h"
#include "fe/online/LobbyDisconnectHandler.h"
#include "fe/online/OnlineMainMenu.h"
#include "fe/online/OnlineChallenge.h"
#include "fe/online/OnlineChatDialog.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlinePreRaceStart.h"
#include "fe/online/OnlineDisconnectScreens.h"
#include "fe/online/WebOfferScreens.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineStatusDialog.h"
#include "fe/online/RankingsScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEPackageFiles.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEScreenLinks.h"
#include "feng/screens/ScreenFactory.h"
#include "net/Lobby.h"
#include "net/lobby/LobbyCore.h"
#include "race/online/OnlineRaceManager.h"

namespace
{

// Online play is under way while the front end is in the online or the LAN game mode.
bool IsOnlineLink()
{
    return TheFEDatabase.GameMode == GAME_MODE_ONLINE || TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
}

const char *PlayerNameLink()
{
    return TheFEDatabase.GetPlayerName();
}

// Leaving online play: the lobby and the online race manager stop, the sequence starts again
// from the closed network, and a login flow under way ends.
void LeaveModesLink()
{
    if (OnlineMenuState() != OL_STATE_NETWORK_CLOSED || LobbyCore::Get().IsConnected())
    {
        LobbyShutdown(false);
        TheOnlineRaceManager.Stop(false);
    }
    if (TheFEDatabase.GameMode == OL_GAME_MODE_LAN && TheFEDatabase.LanHost)
        StopLanServer();
    SetOnlineMenuState(OL_STATE_NETWORK_CLOSED);
    OnlineLoginScreenManager::Destroy();
}

// The login flow starts on the internet-connection page; without that page (its package or its
// screen) online play is not available, which a notice over the calling package says: a page
// without its screen could not be left.
bool StartOnlineLoginLink(const char *package)
{
    const FEScreenRecord *record = FEScreenFindRecord(FEHashUpper(OL_ISP_CONNECT_PACKAGE));
    if (FEPackageList::FindByName(OL_ISP_CONNECT_PACKAGE) == nullptr || record == nullptr ||
        record->Create == nullptr)
    {
        SysTracePrint(SYS_TRACE_FE, "ONLINE LOGIN: %s is not available\n", OL_ISP_CONNECT_PACKAGE);
        ShowDialogOKLang(package, "", FENotAvailableLabel());
        return false;
    }
    OnlineLoginScreenManager::Create(package);
    return true;
}

void EndOnlineLoginLink()
{
    OnlineLoginScreenManager::Destroy();
}

// The navigation bar masks of the online pages.
const FEScreenRow kOnlineScreens[] = {
    {OL_ISP_CONNECT_PACKAGE, CreateUIISPConnect, 0x405},
    {OL_LOGIN_PACKAGE, CreateUIZJLogin, 0x405},
    {OL_USE_EXISTING_PACKAGE, CreateUIUseExisting, 0x405},
    {OL_FORGOT_NAME_PACKAGE, CreateUIGetUserEmailAddress, 0x405},
    {OL_SELECT_PERSONA_PACKAGE, CreateUISelectPersona, 0x2405},
    {OL_JOIN_PASSWORD_PACKAGE, CreateUIOLLobbyJoinGamePassword, 0},
    {OL_CREATE_USER_PACKAGE, CreateUICreateUserPart1, 0x401},
    {OL_AGE_VERIFY_PACKAGE, CreateUIOLAgeVerf, 0x405},
    {OL_AGE_TOO_YOUNG_PACKAGE, CreateUIOLAgeTooYoung, 0x405},
    {OL_WEB_OFFER_PACKAGE, CreateUIOnlineWebOffer, 0},
    {OL_TERMS_PACKAGE, CreateUIZJTerms, 0},
    {OL_NEWS_PACKAGE, CreateUIOnlineNews, 0},
    {OL_DISCONNECT_BG_PACKAGE, CreateUIOnlineDisconnectBG, 0},
    {OL_DISCONNECT_PACKAGE, CreateUIOnlineDisconnect, 0},
    {OL_MAIN_PACKAGE, CreateUIOnlineMainMenu, 0x4405},
    {OL_RANKINGS_PACKAGE, CreateUIOnlineRankingsMenu, 0x4405},
    {OL_RANKINGS_PERSONAL_PACKAGE, CreateUIOnlinePersonalRankings, 0x4401},
    {OL_RANKINGS_OVERALL_PACKAGE, CreateUIOnlineOverallRankings, 0x4405},
    {OL_RANKINGS_MONTHLY_PACKAGE, CreateUIOnlineMonthlyRankings, 0x4401},
    {OL_VIEW_CAREER_PACKAGE, CreateUIOnlineViewCareer, 0x400},
    {OL_PRE_RACE_PACKAGE, CreateUIOnlinePreRaceStart, 0},
    {OL_CHALLENGE_PACKAGE, CreateUIOnlineChallenge, 0},
};

} // namespace

void InstallOnlineScreenLinks()
{
    gFEScreenLinks.IsOnline = IsOnlineLink;
    gFEScreenLinks.OnlineMenuState = OnlineMenuState;
    gFEScreenLinks.PlayerName = PlayerNameLink;
    gFEScreenLinks.LeaveModes = LeaveModesLink;
    gFEScreenLinks.StartOnlineLogin = StartOnlineLoginLink;
    gFEScreenLinks.EndOnlineLogin = EndOnlineLoginLink;
    gFEScreenLinks.ShowOnlineDisconnectScreen = ShowOnlineDisconnect;
    gFEScreenLinks.GetOnlineErrorLabel = GetDisconnectMessage;
    gOnlinePrepareTerms = ShowTermsOfService;
    InstallOnlineCarLotLinks();
    InstallLanScreenLinks();
    InstallOnlineChallengeLinks();
    gOnlineLobbyLostHandler = OnLobbyLost;
}

void RegisterOnlineScreens()
{
    FERegisterScreenRows(kOnlineScreens, (int)(sizeof(kOnlineScreens) / sizeof(kOnlineScreens[0])));
    RegisterOnlineCarLotScreens();
    RegisterLanScreens();
    RegisterOnlineMessengerScreens();
    RegisterOnlineChatScreens();
    RegisterGameRoomScreens();
}
