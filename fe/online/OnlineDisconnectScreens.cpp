/*
 * Shows the connection-lost message and carries out the player's answer. ShowOnlineDisconnect
 * records the loss in the three globals and pushes the background package, whose constructor
 * pushes the dialog over itself. The dialog's constructor turns the globals into a text and a
 * button layout, shuts the online session down and marks the background as answered. A button
 * press then runs Act, which looks its action up in Actions and pops the dialog. gFEDialogLock is
 * raised when the message is asked for and lowered by the background's destructor or by either way
 * out.
 */
#include "fe/online/OnlineDisconnectScreens.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "fe/online/OnlineLoginScreenManager.h"
#include "fe/online/OnlineLoginScreens.h"
#include "fe/online/OnlineMessages.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/FEngineCore.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEFormat.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "net/Lobby.h"
#include "net/lib/NetLibrary.h"
#include "net/lib/NetSocket.h"
#include "race/online/OnlineRaceManager.h"
#include "runstate/GameFlowLinks.h"

#include <cstdio>
#include <cstring>

int32_t gOnlineDisconnectKind = 0;
int32_t gOnlineDisconnectFlag = 0;
uint32_t gOnlineDisconnectStatus = 0;
UIOnlineDisconnectBG *gOnlineDisconnectBG = nullptr;

namespace
{
constexpr const char *kPostRaceResultsPackage = "UI_PostRace_TournResults.fng";
const char *const kButtons[3] = {"Button1", "Button2", "Button3"};
const char *const kHighlights[3] = {"dialog_highlight_01", "dialog_highlight_02", "dialog_highlight_03"};

bool IsLanMode()
{
    return TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
}

int32_t Ask(uint32_t selector)
{
    return NetControl(selector, nullptr, 0);
}

void StoreValues(int kind, int flag, uint32_t status)
{
    gOnlineDisconnectKind = kind;
    gOnlineDisconnectFlag = flag;
    gOnlineDisconnectStatus = status;
}

// A label of 0 stands for an empty button: its text is printed as blank and no language lookup
// takes place.
void SetButtonText(const char *package, int index, uint32_t label)
{
    if (label != 0)
        FEngSetStringLabelByName(package, kButtons[index], label);
    else
        FEngPrintfByName(package, kButtons[index], "%s", "");
}
} // namespace

// The tests run in order, and 0 means there is no text. For kind 0 with a flag outside LAN, a
// nonzero status is itself the label and is returned unchanged. With status 0 the library decides:
// an 'onln' answer of 1 gives OL_TEXT_CONNECT_FAILED, an answer of 0 gives OL_TEXT_LOST.
uint32_t GetDisconnectMessage(int kind, int flag, uint32_t status)
{
    if (kind == 1)
        return OL_TEXT_CONNECT_FAILED;
    if (kind == 4)
        return OL_TEXT_NEWER_VERSION;
    if (kind != 0 || flag == 0)
        return 0;
    if (IsLanMode())
        return OL_TEXT_LAN_LOST;
    const int32_t online = Ask(NET_TAG('o', 'n', 'l', 'n'));
    Ask(NET_TAG('c', 'o', 'n', 'n'));
    Ask(NET_TAG('p', 'l', 'u', 'g'));
    if (status == 0)
        return online > 0 ? OL_TEXT_CONNECT_FAILED : OL_TEXT_LOST;
    Ask(NET_TAG('o', 'n', 'l', 'n'));
    Ask(NET_TAG('c', 'o', 'n', 'n'));
    return status;
}

void ShowOnlineDisconnect(int kind, int flag, uint32_t status)
{
    gFEDialogLock = 1;
    FEngBroadcastMessage(OL_STATUS_STOP, 0);
    if (FEngFindMenuScreen(OL_DISCONNECT_BG_PACKAGE) != nullptr && gOnlineDisconnectBG != nullptr)
    {
        UIOnlineDisconnectBG *background = gOnlineDisconnectBG;
        // A second loss returns here without storing its values, so the globals keep describing
        // the loss already on show.
        if (background->DialogShown || background->Answered)
            return;
        background->DialogShown = 1;
        // The values must be in place before the push, because the dialog's constructor reads them
        // from the globals.
        StoreValues(kind, flag, status);
        FEngPushPackage(OL_DISCONNECT_PACKAGE, OL_DISCONNECT_BG_PACKAGE, 255, background);
        return;
    }
    // Without a background only the background is pushed, since its constructor brings up the
    // dialog.
    StoreValues(kind, flag, status);
    FEngPushPackageOnTopWithJoy(OL_DISCONNECT_BG_PACKAGE, nullptr);
}

// ---------------------------------------------------------------------------------------------

UIOnlineDisconnectBG::UIOnlineDisconnectBG(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Both flags are set before the push: the dialog's constructor receives this pointer and
    // changes them to not shown and answered.
    DialogShown = 1;
    Answered = 0;
    gOnlineDisconnectBG = this;
    FEngPushPackage(OL_DISCONNECT_PACKAGE, PackageName, 255, this);
}

UIOnlineDisconnectBG::~UIOnlineDisconnectBG()
{
    gFEDialogLock = 0;
    // The global is cleared only while it still names this object, so the registration of a newer
    // background survives.
    if (gOnlineDisconnectBG == this)
        gOnlineDisconnectBG = nullptr;
    Status.Dismiss();
}

void UIOnlineDisconnectBG::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    if (message == FE_MESSAGE_TICK)
        FEngBroadcastMessage(OL_DISCONNECT_TICK, 0);
    // OL_RESTART is not passed on: the status object here never started.
}

// ---------------------------------------------------------------------------------------------

UIOnlineDisconnect::UIOnlineDisconnect(const FEScreenCreateData *data) : MenuScreen(data)
{
    // Both places that push the dialog pass the background as user data, and the cast depends on
    // that.
    Background = (UIOnlineDisconnectBG *)Data.UserData;
    const uint32_t message = GetDisconnectMessage(gOnlineDisconnectKind, gOnlineDisconnectFlag, gOnlineDisconnectStatus);
    if (gOnlineDisconnectStatus == OL_TEXT_NEWER_VERSION)
    {
        FEngSetStringLabelByName(PackageName, "message_blurb", OL_TEXT_NEWER_VERSION);
        SetupButtons(true, true);
    }
    else
    {
        bool retryable = message == OL_TEXT_RETRY_QUESTION || message == OL_TEXT_CONNECT_FAILED;
        uint32_t text = message;
        // While a race session or the login manager exists, no retry is offered. The text is
        // picked before retryable is cleared, because the choice between the two texts still needs
        // it.
        if (TheOnlineRaceManager.IsOnline() || gOnlineLoginScreenManager != nullptr)
        {
            text = retryable ? OL_TEXT_LOST_RETRYABLE : OL_TEXT_LOST;
            retryable = false;
        }
        FEngSetStringLabelByName(PackageName, "message_blurb", text);
        SetupButtons(retryable, false);
    }
    // The session is taken down as soon as the dialog is built, before the player has chosen
    // anything.
    if (OnlineMenuState() > 1)
    {
        LobbyShutdown(false);
        TheOnlineRaceManager.Stop(true);
        if (IsLanMode())
            StopLanServer();
    }
    // From here until Act clears both flags, Answered makes ShowOnlineDisconnect return early.
    if (Background != nullptr)
    {
        Background->DialogShown = 0;
        Background->Answered = 1;
    }
}

// There are two layouts. A retryable loss uses the first two buttons, with cancel as the current
// one, and hides the third. Any other loss hides the first two and leaves a single OK on the
// third.
void UIOnlineDisconnect::SetupButtons(bool retryable, bool newerVersion)
{
    if (retryable)
    {
        FEngHideByName(PackageName, kHighlights[2]);
        FEngSetButtonEnabled(PackageName, FEHashUpper(kButtons[2]), 0);
        SetButtonText(PackageName, 2, 0);
        const bool lan = IsLanMode();
        SetButtonText(PackageName, 0, lan || newerVersion ? FE_LABEL_OK : OL_LABEL_RETRY);
        Actions[0] = lan ? OL_DISCONNECT_UPDATE_LAN : newerVersion ? OL_DISCONNECT_UPDATE : OL_DISCONNECT_RECONNECT;
        SetButtonText(PackageName, 1, FE_LABEL_CANCEL);
        Actions[1] = OL_DISCONNECT_LEAVE;
        Actions[2] = OL_DISCONNECT_LEAVE;
        FEngSetCurrentButton(PackageName, FEHashUpper(kButtons[1]));
        return;
    }
    for (int i = 0; i < 2; i++)
    {
        FEngHideByName(PackageName, kHighlights[i]);
        FEngSetButtonEnabled(PackageName, FEHashUpper(kButtons[i]), 0);
        SetButtonText(PackageName, i, 0);
    }
    FEngShowByName(PackageName, kHighlights[2]);
    FEngSetButtonEnabled(PackageName, FEHashUpper(kButtons[2]), 1);
    FEngSetScriptByName(PackageName, kHighlights[2], "FadeIn", true);
    FEngSetScriptByName(PackageName, kButtons[2], "FadeIn", true);
    FEngSetCurrentButton(PackageName, FEHashUpper(kButtons[2]));
    SetButtonText(PackageName, 2, FE_LABEL_OK);
    // Actions[0] and Actions[1] keep their initial OL_DISCONNECT_LEAVE, as their buttons are
    // disabled in this layout.
    Actions[2] = OL_DISCONNECT_LEAVE;
}

void UIOnlineDisconnect::Act(int index)
{
    // The name is copied to the stack because the choices below can pop packages, this dialog's
    // included, and the name is needed again for the last pop.
    char package[64];
    FECopyText(package, PackageName, (int)sizeof(package));
    // The background's destructor clears the global, so a match shows that the pointer still
    // refers to a live background before it is written through.
    if (Background != nullptr && gOnlineDisconnectBG == Background)
        Background->DialogShown = Background->Answered = 0;
    switch (Actions[index])
    {
    case OL_DISCONNECT_UPDATE_LAN:
    case OL_DISCONNECT_UPDATE:
        // The hook may be unset; the game is asked to exit in either case.
        if (gOnlineOpenPatchWebSite != nullptr)
            gOnlineOpenPatchWebSite();
        gGameFlowLinks.RequestExit();
        break;
    case OL_DISCONNECT_RECONNECT:
        ReturnToOnlineMain(package);
        FEngBroadcastMessage(FEMSG_DISCONNECT_DIALOG_DIMISSED_RECONNECTING, 0);
        break;
    default:
        LeaveOnline();
        break;
    }
    FEngPopPackage(package);
}

void UIOnlineDisconnect::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *package)
{
    if (message != FE_MESSAGE_BUTTON_PRESSED || object == nullptr)
        return;
    for (int i = 0; i < 3; i++)
        if (object->NameHash == FEHashUpper(kButtons[i]))
        {
            // The sound comes first and the loop ends right after Act, which pops this dialog.
            FEngPlaySound(package, FE_SOUND_SELECT, SoundScheme);
            Act(i);
            return;
        }
}

void ReturnToOnlineMain(const char *dialogPackage)
{
    gFEDialogLock = 0;
    if (gFEngine != nullptr)
    {
        // The names are gathered before anything is popped, since popping changes the list being
        // walked. Persistent packages and the calling dialog are left out, at most 64 names are
        // taken, and they are popped last to first.
        char names[64][64];
        int count = 0;
        for (const FEPackage *p = gFEngine->FirstActive; p != nullptr && count < 64; p = p->Next)
            if (!IsPersistentPackage(p->Name) && (dialogPackage == nullptr || !FEngIsSamePackageName(p->Name, dialogPackage)))
                FECopyText(names[count++], p->Name, (int)sizeof(names[0]));
        for (int i = count; i-- > 0;)
            FEngPopPackage(names[i]);
    }
    FEngPushPackageEx(4, OL_MAIN_PACKAGE, "GarageMain.fng", 255, nullptr);
    FEngBroadcastMessage(OL_RESTART, 0);
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    if (dialogPackage != nullptr)
        FEngPopPackage(dialogPackage);
}

void LeaveOnline()
{
    gFEDialogLock = 0;
    // During an online race the results package is told to abandon instead, and the main menu is
    // not opened from here.
    if (TheOnlineRaceManager.IsOnline())
    {
        FEngQueuePackageMessage(OL_ABANDON, kPostRaceResultsPackage, 0);
        return;
    }
    // The modes are left, every package that is not persistent goes and the main menu comes.
    FEReturnToMainMenuFromScreen();
}

MenuScreen *CreateUIOnlineDisconnectBG(const FEScreenCreateData *data)
{
    return new ("UIOnlineDisconnectBG") UIOnlineDisconnectBG(data);
}
MenuScreen *CreateUIOnlineDisconnect(const FEScreenCreateData *data)
{
    return new ("UIOnlineDisconnect") UIOnlineDisconnect(data);
}
