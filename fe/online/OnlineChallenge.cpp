/*
 * Shows the invitation of the selected user, answers it, and joins its game when a challenge is
 * accepted. The constructor copies the invitation out of the lobby's list, ShowSettings reads the
 * settings from that copy, and PressButton turns a button into an answer or a message to the
 * screen itself. Closing takes two steps: a handler sets Closing, and the next tick pops the
 * package and sends the outcome to the friend dialogue. The functions in the second half are
 * reached through gFEChallengeLinks; their join ends in ChallengeAcceptGameCB, which clears
 * gOnlineChallengeAccepted again.
 */
#include "fe/online/OnlineChallenge.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "cars/garage/GarageCar.h"
#include "cars/garage/PlayerGarage.h"
#include "cars/ride/RideInfo.h"
#include "fe/garage/GarageMainScreen.h"
#include "fe/online/GameRoom.h"
#include "fe/online/MessengerUserInfo.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlineStatusDialog.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/FEngine.h"
#include "feng/GarageSelection.h"
#include "feng/screens/ChallengeAccept.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/text/LocalisedText.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "platform/Input.h"

#include <cstring>

// Set when the screen handles OL_MSG_CHALLENGE_ACCEPTED, and cleared by ChallengeAcceptGameCB
// whether the join worked or not.
uint8_t gOnlineChallengeAccepted = 0;

namespace
{

enum : uint32_t
{
    kLabelYes = 0xF770u,
    kLabelNo = 0x061Cu,
    kAskBlock = 0x8D0A8371u,
    kInvitationChanged = 0xC9E362A2u,
    kMinutes = 0x542110C3u,
    kOn = 0xBE5039A1u,
    kOff = 0x88576CFFu,
    kAnyClass = 0xFAC4999Eu,
    kSameClass = 0xFABFC6DCu,
    kAcceptLabel = 0x4F876B6Fu,
    kBlockLabel = 0x308DB484u,
    kDeclineLabel = 0x2C119933u,
    // The reply codes of a failed join and their texts.
    kJoinRefusedOther = 0x7AA591CCu,
    kJoinInvitationOnly = 0x4AD41E75u,
};

// Notification bit 1: a game invitation is waiting.
constexpr int kInvitationWaitingBit = 1;
constexpr int kGarageRankedList = 16;

// Indexed by the invitation's OTRPTS, so index 3 shows 40. The default index 6 lies one past the
// end and means no limit, so the range must be checked before reading.
const int kPoints[6] = {10, 20, 30, 40, 50, 100};
// Indexed by BRKTIME, so index 2 shows 5 minutes. Index 0 stands for no limit, and its entry is
// not shown as a number.
const int kMinutesByIndex[5] = {0, 2, 5, 8, 10};

// The broadcast follows the flag change, so that a screen reacting to it already finds the bit
// cleared.
void ClearInvitationWaiting()
{
    FEngSetMessengerFlag(kInvitationWaitingBit, false);
    FEngBroadcastMessage(FE_MESSAGE_MESSENGER_CHANGED, 0);
}

// Null when the client hook is not installed.
MessengerClient *Messenger()
{
    return gOnlineMessengerClient != nullptr ? gOnlineMessengerClient() : nullptr;
}

} // namespace

uiOnlineChallengeInvite::uiOnlineChallengeInvite(const FEScreenCreateData *data) : MenuScreen(data)
{
    // The invitation is looked up once and copied, because it belongs to the lobby's list and may
    // be gone by the time the player answers. With none found, Sender and Text stay empty and
    // GameId stays 0, and the screen still opens with the default settings.
    const LobbyInvite *invite = LobbyChat::Get().FindInvite(gSelectedUser.Name, gSelectedUser.InviteGame);
    if (invite != nullptr)
    {
        FEngSPrintf(Sender, sizeof(Sender), "%s", invite->Name);
        GameId = invite->GameId;
        FEngSPrintf(Text, sizeof(Text), "%s", invite->Text != nullptr ? invite->Text : "");
    }
    FEngSetStringLabel(PackageName, OL_CHALLENGE_ACCEPT, kAcceptLabel);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_BLOCK, kBlockLabel);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_DECLINE, kDeclineLabel);
    ShowSettings();
    SysTracePrint(SYS_TRACE_FE, "CHALLENGE: from %s game %d%s\n", gSelectedUser.Name, GameId,
                  invite != nullptr ? "" : " (no invitation)");
    InputScriptSignal("challenge");
}

uiOnlineChallengeInvite::~uiOnlineChallengeInvite()
{
    Destroyed = 1;
    // The dialog must not outlive the screen whose package takes its messages.
    if (Dialog != 0)
        Dialog = DismissDialog(Dialog);
}

// Needs Text to be filled first. A field the invitation lacks takes the default given here, so an
// empty text shows an unranked game with any class, no collisions and 0 laps. SetChallengeCar
// later relies on the GameMode and Ranked read here.
void uiOnlineChallengeInvite::ShowSettings()
{
    GameMode = TagFieldReadInt(Text, "GAMEMODE", 0);
    Ranked = TagFieldReadInt(Text, "RANKED", 0);
    MaxPlayers = TagFieldReadInt(Text, "MAXPLYS", 0);
    Collisions = TagFieldReadInt(Text, "COLLON", 0);
    CarClass = TagFieldReadInt(Text, "CCLASS", 1);
    RaceBreaker = TagFieldReadInt(Text, "RBRKR", 0);
    TrackHash = (uint32_t)TagFieldReadInt(Text, "TRKHASH", 0);
    TrackDirection = TagFieldReadInt(Text, "TRKDIR", 0);
    Laps = TagFieldReadInt(Text, "NUMLAPS", 0);
    // No password is made up when the invitation names none: an invited player is let in by the
    // server while the invitation stands.
    TagFieldGetString(TagFieldFind(Text, "PASSWORD"), Password, (int)sizeof(Password), "");
    PointsIndex = TagFieldReadInt(Text, "OTRPTS", 6);
    TimeIndex = TagFieldReadInt(Text, "BRKTIME", 0);

    FEngPrintfByName(PackageName, "CHALLENGE_NAME", "%s", gSelectedUser.Name);
    // A game mode without a label gives 0, and the field is then printed blank so that it does not
    // keep the package's own text.
    const uint32_t type = OnlineGameTypeLabel(GameMode);
    if (type != 0)
        FEngSetStringLabel(PackageName, OL_CHALLENGE_GAME_TYPE, type);
    else
        FEngPrintf(PackageName, OL_CHALLENGE_GAME_TYPE, "%s", "");
    const uint32_t titles[5] = {0xFD143578u, 0x145890EEu, 0xFF1C4CFEu, 0x932538C3u, 0x480E0F39u};
    // The five captions sit on consecutive object hashes, 0x7248670A to 0x7248670E, so the order
    // of titles must follow the order of the objects.
    for (uint32_t n = 0; n < 5; n++)
        FEngSetStringLabel(PackageName, 0x7248670Au + n, titles[n]);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_RANKED_VALUE, Ranked != 0 ? OL_CHALLENGE_RANKED : OL_CHALLENGE_UNRANKED);
    FEngPrintf(PackageName, OL_CHALLENGE_PLAYERS_VALUE, "%d", MaxPlayers);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_COLLISIONS_VALUE, Collisions != 0 ? kOn : kOff);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_CLASS_VALUE, CarClass != 0 ? kAnyClass : kSameClass);
    FEngSetStringLabel(PackageName, OL_CHALLENGE_BREAKER_VALUE, RaceBreaker != 0 ? kOn : kOff);
    if (GameMode == OL_CHALLENGE_GAME_BREAKAWAY)
    {
        // Breakaway has no track or laps to show: these two captions, outside the range of the
        // loop above, are renamed, and the two values carry the points and the time limit instead.
        FEngSetStringLabel(PackageName, 0x72486710u, 0x81CAA8E6u);
        FEngSetStringLabel(PackageName, 0x72486711u, 0xFE407A18u);
        // An index outside the tables shows "no limit" rather than reading past them.
        if (PointsIndex >= 0 && PointsIndex < 6)
            FEngPrintf(PackageName, OL_CHALLENGE_TRACK_VALUE, "%$d", kPoints[PointsIndex]);
        else
            FEngSetStringLabel(PackageName, OL_CHALLENGE_TRACK_VALUE, OL_CHALLENGE_NO_POINTS_LIMIT);
        // Starts at 1, not 0, because index 0 means no limit. An index of 5 or more, or a negative
        // one, ends up with the same text.
        if (TimeIndex >= 1 && TimeIndex <= 4)
        {
            const char *minutes = GetLanguageString(kMinutes);
            FEngPrintf(PackageName, OL_CHALLENGE_LAPS_VALUE, "%$d %s", kMinutesByIndex[TimeIndex],
                       minutes != nullptr ? minutes : "");
        }
        else
            FEngSetStringLabel(PackageName, OL_CHALLENGE_LAPS_VALUE, OL_CHALLENGE_NO_TIME_LIMIT);
    }
    else
    {
        // The invitation's track hash is itself the key of the track's name in the language
        // strings. An unknown hash gives an empty name.
        const char *track = GetLanguageString(TrackHash);
        FEngPrintf(PackageName, OL_CHALLENGE_TRACK_VALUE, "%s ", track != nullptr ? track : "");
        FEngPrintf(PackageName, OL_CHALLENGE_LAPS_VALUE, "%d", Laps);
    }
    FEngSetStringLabel(PackageName, OL_CHALLENGE_BANNER,
                       Ranked != 0 ? OL_CHALLENGE_RANKED_BANNER : OL_CHALLENGE_UNRANKED_BANNER);
}

// Walks the garage's ranked list until a car's Word1 equals the game mode. Unranked and breakaway
// games leave the player's car alone, and so does a garage with no matching car.
void uiOnlineChallengeInvite::SetChallengeCar()
{
    if (GameMode == OL_CHALLENGE_GAME_BREAKAWAY || Ranked == 0)
        return;
    PlayerGarage &garage = TheFEDatabase.Profiles[0].Garage;
    GarageCar *car = garage.GetNextCar(kGarageRankedList, nullptr);
    while (car != nullptr && car->Word1 != GameMode)
        car = garage.GetNextCar(kGarageRankedList, car);
    if (car == nullptr)
        return;
    RideInfo ride;
    car->BuildRide(0, &ride, 0);
    // The garage slot and the displayed car are changed first, then the persona gets the same ride
    // and sends it out, so the local choice and what the lobby is told agree.
    GarageSelection::SetSlot(car->Key, 0);
    SetGarageCar(&ride, 1, 0);
    LobbyPersona &persona = LobbyPersona::Get();
    persona.SetCarDescription(&ride);
    persona.SendAuxInfo(nullptr, nullptr);
}

// The waiting bit is shared by the whole list, so it is cleared only when no received invitation
// is left.
void uiOnlineChallengeInvite::Close()
{
    FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
    if (LobbyChat::Get().ReceivedCount() == 0)
        ClearInvitationWaiting();
}

// Answers with the copied Sender and GameId, so it does not depend on the list entry still being
// there. The answer goes out before the sender is ignored, and Close counts the list after both.
void uiOnlineChallengeInvite::Decline(int type)
{
    LobbyChat::Get().AnswerInvite(Sender, GameId, type);
    if (type == 2)
        MessengerIgnore(Messenger(), Sender, nullptr, nullptr);
    Close();
}

void uiOnlineChallengeInvite::PressButton(uint32_t button)
{
    if (button == OL_CHALLENGE_ACCEPT)
    {
        ClearInvitationWaiting();
        // Looked up again because the sender may have withdrawn the invitation while the screen
        // was open. If it still stands, the screen sends itself the accepted message; otherwise a
        // dialog says so, and its OK arrives as FE_MESSAGE_PAD_BACK, which closes the screen.
        if (LobbyChat::Get().FindInvite(Sender, GameId) != nullptr)
            FEngSendMessageToPackage(OL_MSG_CHALLENGE_ACCEPTED, PackageName);
        else
            Dialog = ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_BACK,
                                             OL_CHALLENGE_WITHDRAWN_TEXT);
    }
    else if (button == OL_CHALLENGE_BLOCK)
        Dialog = ShowDialogTwoButtonNoBackLang(PackageName, "", kLabelYes, kLabelNo, OL_CHALLENGE_BLOCK_CONFIRMED, 0, 1,
                                               kAskBlock, gSelectedUser.Name);
    else if (button == OL_CHALLENGE_DECLINE)
        Decline(1);
}

void uiOnlineChallengeInvite::NotificationMessage(uint32_t message, FEObject *object, uint32_t, FEPackage *)
{
    switch (message)
    {
    case FE_MESSAGE_INIT_COMPLETE:
        // Only packages that are up: a root looked for in a package that is not would be found in
        // another one (this screen's own).
        for (const char *package : {OnlineMessengerCaller(), OL_MESSENGER_OVERLAY_PACKAGE, OL_FRIEND_DIALOGUE_PACKAGE})
            if (package != nullptr && package[0] != 0 && FEngIsPackageActive(package))
                FEngSetScript(package, OL_MESSENGER_ROOT, "DIM", true);
        // Decline is the starting button, so a press that comes without an object counts as
        // Decline until the selection moves.
        FEngSetCurrentButton(PackageName, OL_CHALLENGE_DECLINE);
        FEngSetScript(PackageName, OL_CHALLENGE_DECLINE, "Highlight", true);
        break;
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        const FEObject *button = object != nullptr ? object : FEngGetCurrentButton(PackageName);
        // Hash 0 matches none of the three buttons, so a press with no button behind it does
        // nothing.
        PressButton(button != nullptr ? button->NameHash : 0);
        break;
    }
    case OL_MSG_CHALLENGE_ACCEPTED:
        // The car is set while the screen still exists, before the friend dialogue hears of the
        // acceptance and goes on to the join.
        SetChallengeCar();
        Closing = 1;
        Accepted = 1;
        gOnlineChallengeAccepted = 1;
        break;
    case OL_CHALLENGE_BLOCK_CONFIRMED:
        Dialog = 0;
        Decline(2);
        break;
    case FE_MESSAGE_PAD_BACK:
    case FE_DIALOG_OK:
    case OL_MSG_DECLINE_INVITE:
        // The dialog that sent this message is finished, so its handle is forgotten and the
        // destructor will not dismiss it a second time.
        Dialog = 0;
        FEngSetScript(PackageName, OL_MESSENGER_ROOT, "FORWARD", true);
        break;
    case FE_MESSAGE_EXIT_COMPLETE:
        if (FEngIsPackageActive(OL_FRIEND_DIALOGUE_PACKAGE))
            FEngSetScript(OL_FRIEND_DIALOGUE_PACKAGE, OL_MESSENGER_ROOT, "UNDIM", true);
        Closing = 1;
        break;
    case FE_MESSAGE_TICK:
        if (Closing)
        {
            // The pop may delete this screen: nothing of it is used after it.
            Closing = 0;
            // The outcome is taken into a local before the pop, and Closing is already cleared so
            // that a later tick cannot pop again.
            const uint32_t outcome = Accepted != 0 ? (uint32_t)OL_MSG_CHALLENGE_ACCEPTED : (uint32_t)FE_DIALOG_OK;
            FEngPopPackage(PackageName);
            gMessengerRefresh = 1;
            FEngSendMessageToPackage(outcome, OL_FRIEND_DIALOGUE_PACKAGE);
            return;
        }
        break;
    case OL_MSG_INVITE_CHANGED:
        // Its OK comes back as FE_MESSAGE_PAD_BACK, so acknowledging the change closes the screen
        // instead of showing settings that no longer hold.
        Dialog = ShowDialogOneButtonLang(PackageName, "", FE_LABEL_OK, FE_MESSAGE_PAD_BACK, FE_MESSAGE_PAD_BACK,
                                         kInvitationChanged, gSelectedUser.Name);
        break;
    default:
        break;
    }
}

int uiOnlineChallengeInvite::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoUpDown(suggested, true);
}

MenuScreen *CreateUIOnlineChallenge(const FEScreenCreateData *data)
{
    return new ("uiOnlineChallengeInvite") uiOnlineChallengeInvite(data);
}

// ---------------------------------------------------------------------------------------------
// Accepting a challenge from the messenger: the game of the challenger's invitation is joined.

namespace
{

const char *ChallengerName()
{
    return gSelectedUser.Name;
}

// An index outside the received invitations gives null, which the callers below check for.
const LobbyInvite *Entry(int index)
{
    return index >= 0 && index < LobbyChat::Get().ReceivedCount() ? LobbyChat::Get().GetPendingInvite(index) : nullptr;
}

const char *EntryName(int index)
{
    const LobbyInvite *invite = Entry(index);
    return invite != nullptr ? invite->Name : nullptr;
}

// Once the buffer is usable it is emptied first, so a false result leaves an empty string there
// and not old data. A field that is present but empty still counts as found.
bool EntryGameField(int index, const char *field, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return false;
    out[0] = 0;
    const LobbyInvite *invite = Entry(index);
    if (invite == nullptr || invite->Text == nullptr)
        return false;
    const char *value = TagFieldFind(invite->Text, field);
    return value != nullptr && TagFieldGetString(value, out, size, "") >= 0;
}

void AnswerEntry(int index)
{
    const LobbyInvite *invite = Entry(index);
    if (invite == nullptr)
        return;
    // The name is copied because it lies inside the list entry being answered, which the call may
    // remove. Answer type 0 goes with accepting; Decline sends 1 or 2.
    char name[sizeof(invite->Name)];
    FEngSPrintf(name, sizeof(name), "%s", invite->Name);
    LobbyChat::Get().AnswerInvite(name, invite->GameId, 0);
}

// The join's answer: the calling screen undims and says why it failed, or the game room takes
// over; the menu state is the online one either way.
int ChallengeAcceptGameCB(const LobbyEvent *event, void *)
{
    // The wait dialog and the accepted mark are cleared before the result is examined, so neither
    // can survive a failed join.
    if (gFEChallengeDialog != 0)
        DismissDialog((FEDialogHandle)gFEChallengeDialog);
    gFEChallengeDialog = 0;
    gOnlineChallengeAccepted = 0;
    const char *calling = FEChallengeCallingPackage();
    // No event at all is treated as the "ugam" failure, so it reaches the general failure text and
    // never the success branch.
    const uint32_t code = event != nullptr ? event->Status : LobbyTag("ugam");
    if (code != 0)
    {
        SysTracePrint(SYS_TRACE_FE, "ChallengeAcceptGameCB:: Failure, calling UNDIM on %s\n", calling);
        if (FEngIsPackageActive(calling))
            FEngSetScript(calling, OL_MESSENGER_ROOT, "UNDIM", true);
        if (code == LobbyTag("invp"))
            ShowDialogOneButtonLang(calling, "", FE_LABEL_OK, FE_DIALOG_OK, FE_DIALOG_OK, kJoinInvitationOnly);
        else
        {
            // Codes not listed here fall through to kJoinRefusedOther, so each refusal shows some
            // text.
            const uint32_t text = code == LobbyTag("asta")   ? 0x1C098DDFu
                                  : code == LobbyTag("full") ? 0xD155595Au
                                  : code == LobbyTag("pass") ? 0xB5EAA702u
                                  : code == LobbyTag("ugam") ? (uint32_t)FE_CHALLENGE_FAILED_TEXT
                                                             : (uint32_t)kJoinRefusedOther;
            ShowDialogOKLang(calling, "", text);
        }
    }
    else
    {
        SysTracePrint(SYS_TRACE_FE, "ChallengeAcceptGameCB:: Success, switching from %s to %s\n", calling,
                      OL_GAME_ROOM_PACKAGE);
        // Readiness is withdrawn before the game room appears, so the player enters it not ready.
        LobbyGameRoom::Get().SetReady(false);
        FEngSwitchPackage(calling, OL_GAME_ROOM_PACKAGE, nullptr);
    }
    SetOnlineMenuState(OL_STATE_ONLINE);
    return 0;
}

int JoinInvitedGame(const char *gameName)
{
    // No password: the server admits the invited player while the invitation stands.
    return LobbyGameRoom::Get().JoinGame(gameName, "", ChallengeAcceptGameCB, nullptr);
}

} // namespace

// Must run before a challenge is accepted from the messenger, as these pointers are the way into
// the functions above.
void InstallOnlineChallengeLinks()
{
    gFEChallengeLinks.ChallengerName = ChallengerName;
    gFEChallengeLinks.EntryName = EntryName;
    gFEChallengeLinks.EntryGameField = EntryGameField;
    gFEChallengeLinks.AnswerInvite = AnswerEntry;
    gFEChallengeLinks.JoinGame = JoinInvitedGame;
}
