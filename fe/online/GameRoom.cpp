/*
 * Runs the room in which players gather before an online race: it creates or joins a game, shows
 * its players, chat and settings, and hands over to the race. Lobby events and replies reach
 * static callbacks, which check with Live that the screen they were given still exists. A change
 * to the game record rebuilds the player list. A start goes from the ready bits through a start
 * request and a countdown to Launch; the lobby's play event then queues the message that runs
 * HandOver. The frame tick drives the countdown and the give-up timer.
 */
#include "fe/online/GameRoom.h"

#include "base/MemoryPool.h"
#include "base/StringHash.h"
#include "base/core/SysTrace.h"
#include "fe/garage/CarSelectLogos.h"
#include "fe/online/MessengerUserInfo.h"
#include "fe/online/OnlineCarLot.h"
#include "fe/online/OnlineStatusDialog.h"
#include "fe/race/launch/RaceLaunch.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEObject.h"
#include "feng/RaceOptions.h"
#include "feng/FEPackageFiles.h"
#include "feng/FEngine.h"
#include "feng/screens/FESounds.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/text/LocalisedText.h"
#include "net/Lobby.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lobby/LobbyChat.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyGameRoom.h"
#include "net/lobby/LobbyPersona.h"
#include "platform/Input.h"
#include "race/online/OnlineRaceManager.h"
#include "runstate/FrameClock.h"
#include "world/TrackNames.h"

#include <cstdio>
#include <cstring>
#include <new>

// Slot 0 is the local player from the constructor on. The destructor wipes only the names and the
// private flag; the next room clears the rest.
GameRoomInviteList gGameRoomInvites;
// The player that kick, report and private message act on. It is a copy, so it outlives the list
// entries, which each refresh replaces.
char gGameRoomSelectedName[32];

namespace
{
constexpr const char *kDialogPackage = "";  // the dialog kind chosen by the text
constexpr const char *kButton = "Option_Button_1";
constexpr const char *kButtonLight = "dialog_highlight_02";
constexpr const char *kPanelGroup = "Group(72)";
constexpr const char *kPrivateGroup = "Private_Group";
constexpr uint32_t kGameTypeObject = 0x23EAE8B9u;
constexpr uint32_t kCarNameObject = 0xB26C37AEu;
constexpr uint32_t kClassObject = 0xCC878E5Bu;
constexpr uint32_t kRankObject = 0x72979984u;
// Hidden while the host or client popup is over the room, and shown again on OL_ROOM_POPUP_CLOSED.
constexpr uint32_t kPopupHidden[] = {0xFC8C5406u, 0xCD3F1D2Fu};
constexpr uint32_t kArgumentRoom = 0xCCD1A5D8u;
constexpr uint32_t kArgumentTrack = 0x5EB035D1u;
constexpr int32_t kTicksPerSecond = 4000;

int DefaultLatency(const char *player)
{
    return LobbyGameRoom::Get().GetPlayerLatency(player, nullptr, nullptr);
}

// Unsigned, so that the difference of two readings stays right when the clock wraps.
uint32_t RealNow()
{
    return (uint32_t)TheFrameClock.RealTime4000;
}

bool Ready(const LobbyOpponent &player)
{
    return ((uint32_t)player.Flags & kGamePlayerReady) != 0;
}

const char *LocalName()
{
    return TheFEDatabase.GetPlayerName();
}

bool IsLan()
{
    return TheFEDatabase.GameMode == OL_GAME_MODE_LAN;
}

// Scripts on numbered objects ("Name_%d").
void NumberedScript(const char *package, const char *format, int n, const char *script, bool restart = true)
{
    char name[32];
    FEngSPrintf(name, sizeof(name), format, n);
    FEngSetScriptByName(package, name, script, restart);
}

// A script that starts only when it is not running yet.
void ScriptOnce(const char *package, const char *object, const char *script)
{
    // UpdateButtonStates comes here after each refresh, and a restart would throw the animation
    // back to its beginning every time.
    FEObject *o = FEngFindObjectByName(package, object);
    if (o != nullptr && !FEngIsObjectScriptRunning(o, script))
        FEngSetScriptByName(package, object, script, true);
}

// Picks one of seven labels, -3 at index 0 up to +3 at index 6. The caller subtracts the own class
// from the other player's, so class 2 against own class 0 gives 2 and index 5.
uint32_t ClassDifferenceLabel(int difference)
{
    static const uint32_t kLabels[] = {0xB881F9EAu, 0x6B87BD29u, 0x1E8D8068u, 0xD0942448u,
                                       0x182FAD46u, 0x1A84D5E7u, 0x1CD9FE88u};
    if (difference < -3)
        difference = -3;
    if (difference > 3)
        difference = 3;
    return kLabels[difference + 3];
}

// A class outside 0 to 3 counts as 0. This keeps differences within -3 to 3 and the 3 - class
// value sent with a new game within 0 to 3.
int CarClass(RideInfo &car)
{
    const int performanceClass = car.GetPerformance().GetClass();
    return performanceClass >= 0 && performanceClass <= 3 ? performanceClass : 0;
}

// The packages the room may have over it.
constexpr const char *kChildren[] = {OL_GAME_ROOM_HOST_PACKAGE, OL_GAME_ROOM_CLIENT_PACKAGE, OL_VIEW_CAR_PACKAGE,
                                     OL_VIEW_TRACK_PACKAGE};
// A list item of the player list (the list frees its items with bFree).
PlayerScrollerDatum *NewPlayerDatum()
{
    void *memory = bMallocTagged((int)sizeof(PlayerScrollerDatum), "PlayerScrollerDatum", __LINE__, 0);
    return memory != nullptr ? new (memory) PlayerScrollerDatum() : nullptr;
}
} // namespace

// Where ShowPing gets its latencies, held in a pointer so that another function can take its
// place. It is not called on a LAN.
int (*gGameRoomLatency)(const char *player) = DefaultLatency;

// Returns 0 for a type without a label; the constructor then prints an empty text instead of
// setting a label.
uint32_t OnlineGameTypeLabel(int type)
{
    switch (type)
    {
    case 0: return 0x93FDEE74u;
    case 1: return 0xDCB9F861u;
    case 2: return 0x35102EDFu;
    case 3: return 0xD7162CFAu;
    case 4: return 0x75F903F4u;
    case 8: return 0x613D3106u;
    case 10: return 0x30DA61E1u;
    default: return 0;
    }
}

// The first tier whose threshold is not below the rank wins, so the table must stay in ascending
// order. Rank 25 or less, including the 0 used for unranked rooms, gives the plain pair, 26 gives
// the D1 pair, and 301 passes all tiers and keeps the D4 default.
void GameRoomRankScripts(int rank, const char **highlight, const char **unhighlight)
{
    static const struct
    {
        int Threshold;
        const char *On;
        const char *Off;
    } kTiers[] = {{25, "Highlight", "UnHighlight"},
                  {75, "D1_Highlight", "D1_UnHighlight"},
                  {150, "D2_Highlight", "D2_UnHighlight"},
                  {300, "D3_Highlight", "D3_UnHighlight"}};
    *highlight = "D4_Highlight";
    *unhighlight = "D4_UnHighlight";
    for (const auto &tier : kTiers)
        if (rank <= tier.Threshold)
        {
            *highlight = tier.On;
            *unhighlight = tier.Off;
            return;
        }
}

// Chooses scripts for three circles, fewer of them lit as the ping grows: 40 lights three, 120 two
// and 200 one. A negative ping means not known. A LAN game shows three good ones whatever the
// ping.
void GameRoomPingScripts(int ping, bool lan, const char *out[3])
{
    if (lan || (ping >= 0 && ping <= 50))
        out[0] = out[1] = out[2] = "GoodConnection";
    else if (ping < 0)
        out[0] = out[1] = out[2] = "Unknown";
    else if (ping <= 150)
    {
        out[0] = out[1] = "RegConnection";
        out[2] = "Off";
    }
    else
    {
        out[0] = "BadConnection";
        out[1] = out[2] = "Off";
    }
}

// Returns the screen only if one of the two room packages still has this very object as its menu
// screen. The pointer is compared and not followed, so a callback that comes after the room closed
// gets null and must do nothing.
UIOLGameRoom *UIOLGameRoom::Live(void *context)
{
    for (const char *package : {OL_GAME_ROOM_PC_PACKAGE, OL_GAME_ROOM_UI_PACKAGE})
        if (context != nullptr && FEngFindMenuScreen(package) == context)
            return (UIOLGameRoom *)context;
    return nullptr;
}

// With JoinFlag 1 the room works on a game already joined; otherwise it asks the lobby to create
// one from the saved settings. The rows must be added before RefreshPlayers runs, because it finds
// them by index.
UIOLGameRoom::UIOLGameRoom(const FEScreenCreateData *data)
    : MenuScreen(data), Players(data->PackageName, "scroll_area", "scrollbar", true, false, false, false),
      Chat(data->PackageName)
{
    JoinFlag = TheFEDatabase.OnlineJoinFlag;
    FEngHide(PackageName, OL_ROOM_COUNTDOWN_OBJECT);
    PrivateGame = 0;

    // The invite list: the local player first.
    std::memset(&gGameRoomInvites, 0, sizeof(gGameRoomInvites));
    gGameRoomInvites.Invited[0] = 1;
    gGameRoomInvites.Count = 1;
    FEngSPrintf(gGameRoomInvites.Names[0], sizeof(gGameRoomInvites.Names[0]), "%s", LocalName());

    TheFEDatabase.GetPlayerRideInfo(0, &ShownCar, 0);
    ChatEntry = FEngFindObject(PackageName, OL_ROOM_CHAT_ENTRY);
    // Row 1 the button row, rows 2..7 the players.
    FEHighlightGroup *buttonRow = new ("FEHighlightGroup") FEHighlightGroup();
    buttonRow->AddMember(FEngFindObjectByName(PackageName, kButton));
    buttonRow->Main = FEngFindObjectByName(PackageName, kButtonLight);
    Players.AddItem(buttonRow);
    // Objects are numbered from 1 and list row 0 is the button row, so racer i of a game uses row
    // i + 1 and objects numbered i + 1.
    for (int n = 1; n <= OL_ROOM_PLAYERS; n++)
    {
        char name[32];
        FEHighlightGroup *row = new ("FEHighlightGroup") FEHighlightGroup();
        FEngSPrintf(name, sizeof(name), "Player_Name_%d", n);
        row->AddMember(FEngFindObjectByName(PackageName, name));
        FEngSPrintf(name, sizeof(name), "High_Light_%d", n);
        row->Main = FEngFindObjectByName(PackageName, name);
        Players.AddItem(row);
        NumberedScript(PackageName, "STATUS_%d", n, "HIDE");
    }

    // The settings panel.
    const UserRecord &room = TheFEDatabase.User;
    const uint32_t typeLabel = OnlineGameTypeLabel(room.OnlineRaceKind);
    if (typeLabel != 0)
        FEngSetStringLabel(PackageName, kGameTypeObject, typeLabel);
    else
        FEngPrintf(PackageName, kGameTypeObject, "%s", "");
    FEngSetStringLabelByName(PackageName, "DATA_2", GetTrackNameStringHash(room.OnlineTrack, false));
    FEngSetStringLabelByName(PackageName, "Direction_data", room.OnlineDirection != 0 ? 0x22F254AFu : 0x9E4C4648u);
    const int kind = room.OnlineRaceKind;
    if (kind == 1 || kind == 2 || kind == 8 || kind == 9)
        FEngSetStringLabelByName(PackageName, "DATA_3", OL_ROOM_TEXT_UNLIMITED);
    else
        FEngPrintfByName(PackageName, "DATA_3", "%d", (int)room.OnlineLaps);

    FEngSetCurrentButton(PackageName, FEHashUpper(kButton));
    // A host has no game at this point if he is about to create one. The refresh then gives the
    // button row and disabled slots.
    RefreshPlayers(nullptr, true);
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    // The lobby now holds a pointer to this screen, which the destructor has to take back.
    lobby.SetNotifyCallback(OnRoomEvent, this);

    if (JoinFlag == 1)
    {
        // The tests of StartEnabled apply to a host only; a client's button follows the ready bit.
        StartEnabled = 1;
        FEngSetStringLabelByName(PackageName, kButton, OL_ROOM_LABEL_READY);
    }
    else
    {
        StartEnabled = 0;
        Dialog = ShowDialogMessageLang(PackageName, kDialogPackage, OL_ROOM_TEXT_CREATING);
        LobbyCreateSettings settings = {};
        settings.MaxSize = room.MaxPlayers;
        settings.MinSize = room.MinPlayers;
        settings.RaceType = room.OnlineRaceKind;
        settings.Orp = room.OnlinePointsIndex;
        settings.Ort = room.OnlineTimeLimitIndex;
        settings.Ranked = room.Ranked;
        settings.Rbrkr = room.Rbrkr;
        settings.Collisions = room.CollisionsOn;
        settings.PasswordWanted = room.Passworded;
        std::memcpy(settings.Password, room.Block13A, sizeof(room.Block13A) - 1);
        settings.Track = room.OnlineTrack;
        settings.Laps = room.OnlineLaps;
        settings.Direction = room.OnlineDirection;
        settings.AnyClass = TheFEDatabase.OnlineAnyClass;
        // The class is sent the other way round, class 0 as 3 and class 3 as 0. A result of 0 or
        // less is a refusal, so the waiting message is taken down here and not left to
        // OnCreateReply.
        if (lobby.CreateGame(LocalName(), settings, 3 - CarClass(ShownCar), OnCreateReply, this) <= 0)
        {
            Dialog = DismissDialog(Dialog);
            ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, OL_ROOM_LEAVE, OL_ROOM_LEAVE,
                                    OL_ROOM_TEXT_CREATE_REFUSED);
        }
        else
            SetOnlineMenuState(OL_STATE_IN_ROOM);
        FEngSetStringLabelByName(PackageName, kButton, OL_ROOM_LABEL_START);
    }

    LobbyChat &chat = LobbyChat::Get();
    chat.SetLineCallback(GameRoomChatBox::OnChatLine, &Chat);
    FEngPrintf(PackageName, OL_CHAT_BOX_TEXT, "%s", "");
    UpdateButtonStates(false);
    FEngSetPackageControlMask(PackageName, 255);

    if (PrivateGame)
    {
        gGameRoomInvites.PrivateGame = 1;
        FEngShowByName(PackageName, kPrivateGroup);
        FEngHideByName(PackageName, kPanelGroup);
    }
    else
        gGameRoomInvites.PrivateGame = 0;

    // Invitations waiting: every one answered, the last first.
    int pending = 0;
    while (chat.GetPendingInvite(pending) != nullptr)
        pending++;
    // Going down keeps the remaining indices right if an answer removes its entry, and the name is
    // copied first because the record may go with it.
    for (int i = pending - 1; i >= 0; i--)
        if (const LobbyInvite *invite = chat.GetPendingInvite(i))
        {
            char inviter[sizeof(invite->Name)];
            std::memcpy(inviter, invite->Name, sizeof(inviter));
            chat.AnswerInvite(inviter, invite->GameId, 1);
        }
    FEngSetMessengerFlag(1, false);

    FEngBroadcastMessage(FE_MESSAGE_MESSENGER_CHANGED, 0);
    if (FEPackage *package = FEngFindPackage(PackageName))
        package->SetOption0(false);
    // NotificationMessage treats this message like the pad's accept, so a click on a row takes the
    // same path.
    Players.ClickMessage = FE_MESSAGE_BUTTON_PRESSED;
    PushHelpBar(Data.HelpBarMask);
    // A host whose game does not exist yet sends this signal from OnCreateReply instead.
    if (!IsHost() || lobby.GetCurrentGame() != nullptr)
        InputScriptSignal("gameroom");
}

// Both callbacks are cleared before the game is left, so that events set off by leaving cannot
// reach the dying screen. Invites are withdrawn and the game is left only while connected, and not
// for a game whose shutdown flag is already set.
UIOLGameRoom::~UIOLGameRoom()
{
    std::memset(gGameRoomInvites.Names, 0, sizeof(gGameRoomInvites.Names));
    if (Dialog != 0)
        Dialog = DismissDialog(Dialog);
    LobbyChat &chat = LobbyChat::Get();
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    lobby.SetNotifyCallback(nullptr, nullptr);
    chat.SetLineCallback(nullptr, nullptr);
    if (LobbyCore::Get().IsConnected())
    {
        // Must come before the withdrawals and the leave request, which would otherwise be
        // cancelled with the rest.
        LobbyCore::Get().CancelAllCommands();
        const LobbyGameRecord *game = lobby.GetCurrentGame();
        if (game == nullptr || ((uint32_t)game->SysFlags & kGameShutdownFlag) == 0)
        {
            chat.WithdrawAllInvites();
            lobby.LeaveGame(nullptr, nullptr);
        }
    }
    gGameRoomInvites.PrivateGame = 0;
    TheFEDatabase.OnlineFiltersChanged = 0;
    Players.DeleteAllEntries();
}

int UIOLGameRoom::GetSoundEvent(uint32_t, FEObject *, uint32_t, FEPackage *, int suggested)
{
    return FESoundEventNoLeftRight(suggested);
}

// Null on the button row. The entry returned can also be an open slot, so callers that need a
// player test Value, Name or CarReceived.
PlayerScrollerDatum *UIOLGameRoom::Selected() const
{
    return OnButtonRow() ? nullptr : (PlayerScrollerDatum *)Players.CurrentEntry;
}

bool UIOLGameRoom::LocalReady() const
{
    return LobbyGameRoom::Get().IsSelfReady();
}

// Keeps the chat entry shut for a short time after it closed; without this the key press that
// ended it could open it again. InputEverEnded covers the time before the first entry, when
// InputEnded holds no reading.
bool UIOLGameRoom::InputGuardPassed() const
{
    return !InputEverEnded || RealNow() - InputEnded >= (uint32_t)OL_ROOM_INPUT_GUARD_TICKS;
}

// Fills a row from what the lobby already knows of the player. CarReceived is set only when all
// five lookups succeed, the host's record included. Otherwise a query goes out, and its reply
// refreshes the list, which leads back here for another try.
void UIOLGameRoom::ReadPersona(PlayerScrollerDatum *item, const LobbyGameRecord &game)
{
    LobbyPersona &persona = LobbyPersona::Get();
    const LobbyUserRecord *host = persona.GetUserRecord(game.Opponents[0].Name);
    const bool car = persona.GetCarDescription(item->Name, &item->Car);
    uint8_t last = 0;
    const bool reputation = persona.GetReputation(item->Name, item->States, &last);
    // Only the presence of the type stat counts here, not its value; the row's rank is the overall
    // one.
    int32_t typeStat = 0, rank = 0;
    const bool stat = persona.GetTypeStat(item->Name, &typeStat, LobbyGameRoom::Get().GetRaceTypeIndex(&game));
    const bool overall = persona.GetOverallStat(item->Name, &rank);
    if (host != nullptr && car && reputation && stat && overall)
    {
        item->CarReceived = 1;
        item->CarType = item->Car.GetCarType();
        item->Rank = rank;
        if (host->G == 0 || host->G != game.Ident)
        {
            if (TextInput != nullptr)
                EndTextInput();
            ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, OL_ROOM_LEAVE, OL_ROOM_LEAVE,
                                    OL_ROOM_TEXT_GAME_GONE);
            SetDismissedByOtherDialogMsg(OL_ROOM_LEAVE);
        }
    }
    else
        // The reply refreshes the rows: the player's car, class and tier show once it comes.
        persona.QueryOnline(item->Name, OnPersonaInfo, this);
}

// Rebuilds the list from scratch: the button row, a row for each racer, then open and disabled
// slots. A null game stands for the lobby's current one. The old entries are freed, so a
// PlayerScrollerDatum pointer must not be kept across this call; the selected player is found
// again by name.
void UIOLGameRoom::RefreshPlayers(const LobbyGameRecord *game, bool refreshInfo)
{
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    if (game == nullptr)
        game = lobby.GetCurrentGame();
    PlayerCount = game != nullptr ? game->Count : 0;
    // Counts from 1, which is the button row; 0 means no entry.
    const int previousPosition = Players.CurrentEntry != nullptr ? Players.EntryIndex(Players.CurrentEntry) : 0;
    char previousName[16] = "";
    // Copied out because the entry is about to be deleted.
    if (const PlayerScrollerDatum *before = Selected())
        std::memcpy(previousName, before->Name, sizeof(previousName));
    Players.DeleteAllEntries();

    // The button row.
    PlayerScrollerDatum *button = NewPlayerDatum();
    if (button == nullptr)
        return;
    if (game == nullptr || !IsHost())
    {
        // The label names what a press will do, so a player who is ready sees the not-ready label.
        button->Value = LocalReady() ? OL_ROOM_LABEL_NOT_READY : OL_ROOM_LABEL_READY;
        Players.AddEntry(button);
    }
    else
    {
        // Starts at 1 because the host in slot 0 counts as ready without pressing anything: with
        // MinSize 2, one ready client turns the start row on.
        int ready = 1;
        for (int i = 1; i < game->Count; i++)
            if (Ready(game->Opponents[i]))
                ready++;
        button->Value = OL_ROOM_LABEL_START;
        Players.AddEntry(button);
        const uint8_t enabled = ready >= game->MinSize ? 1 : 0;
        button->Enabled = enabled;
        // Scripted hosts start once enough racers are ready.
        if (enabled && !StartEnabled)
        {
            SysTracePrint(SYS_TRACE_FE, "GAME ROOM: %d of %d ready, the start row on\n", ready, (int)game->Count);
            InputScriptSignal("olcanstart");
        }
        // Stored after the test above, which needs the value of the last refresh so that the
        // signal goes out only when the row turns on.
        StartEnabled = enabled;
    }

    PlayerScrollerDatum *previous = nullptr, *own = nullptr;
    const int count = game != nullptr ? (game->Count < OL_ROOM_PLAYERS ? game->Count : OL_ROOM_PLAYERS) : 0;
    for (int i = 0; i < count; i++)
    {
        const LobbyOpponent &player = game->Opponents[i];
        PlayerScrollerDatum *item = NewPlayerDatum();
        if (item == nullptr)
            break;
        std::memcpy(item->Name, player.Name, sizeof(item->Name) - 1);
        FEngSPrintf(item->Text, sizeof(item->Text), "%s", item->Name);
        if (gGameRoomInvites.PrivateGame)
            for (int k = 0; k < gGameRoomInvites.Count; k++)
                if (std::strcmp(gGameRoomInvites.Names[k], item->Name) == 0)
                    gGameRoomInvites.Invited[i] = 1;
        // Left alone under an open child; FE_MESSAGE_UNDIM_COMPLETE sets the indicators again once
        // the room is back.
        if (!ChildOpen)
            NumberedScript(PackageName, "Ready_Indicator_%d", i + 1, Ready(player) ? "Ready" : "Not Ready");
        Players.AddEntry(item);
        if (previousName[0] != 0 && std::strcmp(previousName, item->Name) == 0)
            previous = item;
        if (std::strcmp(item->Name, LocalName()) == 0)
            own = item;
        ReadPersona(item, *game);
        const char *on = nullptr, *off = nullptr;
        // Unranked rooms pass 0, so all rows get the plain pair. Otherwise the rank is the one
        // ReadPersona has just stored, which is why it runs first.
        GameRoomRankScripts(TheFEDatabase.User.Ranked ? item->Rank : 0, &on, &off);
        if (FEHighlightGroup *row = Players.GetRow(i + 1))
        {
            row->HighlightScript = on;
            row->UnHighlightScript = off;
            // The loaded objects keep no names: the row's light is run by the object itself.
            if (row->Main != nullptr)
                FEngSetObjectScript(row->Main, off, true);
        }
    }
    const int maxSize = game != nullptr ? game->MaxSize : 0;
    // Free places up to MaxSize become open slots and the rows beyond are disabled. With 2 racers,
    // MaxSize 4 and six rows, i 2 and 3 are open, 4 and 5 disabled.
    for (int i = count; i < OL_ROOM_PLAYERS; i++)
    {
        PlayerScrollerDatum *slot = NewPlayerDatum();
        if (slot == nullptr)
            break;
        if (i < maxSize)
        {
            slot->Value = OL_ROOM_OPEN_SLOT;
            FEngSPrintf(slot->Name, sizeof(slot->Name), "%s", "");
            NumberedScript(PackageName, "High_Light_%d", i + 1, "UnHighlight");
        }
        else
            slot->Enabled = 0;
        Players.AddEntry(slot);
        NumberedScript(PackageName, "Ready_Indicator_%d", i + 1, "Hide");
        NumberedScript(PackageName, "STATUS_%d", i + 1, "HIDE");
    }

    Players.ResetSelection(false);
    PlayerScrollerDatum *pick = nullptr;
    // The own row is selected once, when the local player first appears in the list. Later
    // refreshes look for the player selected before, so they do not pull the selection back.
    if (!OwnRowSelectedOnce && own != nullptr)
    {
        pick = own;
        OwnRowSelectedOnce = 1;
    }
    else if (previous != nullptr)
        pick = previous;
    // EntryIndex counts from 1, SelectIndex steps from the first entry.
    if (pick != nullptr)
        Players.SelectIndex(Players.EntryIndex(pick) - 1);
    else
        Players.SelectIndex(previousPosition > 2 ? previousPosition - 2 : 0);
    Players.Refresh(true);
    if (refreshInfo)
        UpdatePlayerInfo(0);
    // Slot 0 is the host, who is shown as ready whatever his bit says. This overrides the script
    // set in the loop.
    if (!ChildOpen)
        FEngSetScriptByName(PackageName, "Ready_Indicator_1", "Ready", true);
    UpdateButtonStates(false);
}

void UIOLGameRoom::ShowPing(const PlayerScrollerDatum *item)
{
    const char *scripts[3] = {"Off", "Off", "Off"};
    if (item != nullptr)
        GameRoomPingScripts(IsLan() ? 0 : gGameRoomLatency(item->Name), IsLan(), scripts);
    for (int n = 1; n <= 3; n++)
        NumberedScript(PackageName, "Ping_Circle_%d", n, scripts[n - 1]);
}

// The sign of step moves the selection and 0 only redraws. A player's row shows his car, class
// difference and ping; an open slot shows the invite group instead. For a client who is ready
// neither selection nor panel changes until he takes that back.
void UIOLGameRoom::UpdatePlayerInfo(int step)
{
    if (!IsHost() && LocalReady())
    {
        UpdateButtonStates(false);
        return;
    }
    if (step < 0)
        Players.SelectPrev();
    else if (step > 0)
        Players.SelectNext();
    PlayerScrollerDatum *item = (PlayerScrollerDatum *)Players.CurrentEntry;
    if (item == nullptr)
        return;
    // An open popup has hidden the settings panel, and switching the groups now would undo that.
    const bool popup = HostPopupOpen || ClientPopupOpen;
    if (item->Value != OL_ROOM_OPEN_SLOT)
    {
        if (!popup)
        {
            FEngHideByName(PackageName, kPrivateGroup);
            FEngShowByName(PackageName, kPanelGroup);
        }
        if (!OnButtonRow())
        {
            if (item->CarType < 0)
                FEngPrintf(PackageName, kCarNameObject, "%s", "--");
            else
                FEngPrintf(PackageName, kCarNameObject, "%s", GetCarNameText(item->CarType));
            if (std::strcmp(item->Name, LocalName()) == 0 || item->CarType < 0)
            {
                FEngPrintf(PackageName, kClassObject, "%s", "--");
                if (!ChildOpen)
                    FEngSetScriptByName(PackageName, kButton, "Highlight", true);
            }
            else
                FEngSetStringLabel(PackageName, kClassObject,
                                   ClassDifferenceLabel(CarClass(item->Car) - CarClass(ShownCar)));
            FEngSetStringLabel(PackageName, kRankObject, OL_ROOM_TEXT_UNLIMITED);
            ShowPing(item);
        }
        else
        {
            FEngPrintf(PackageName, kCarNameObject, "%s", "");
            FEngPrintf(PackageName, kClassObject, "%s", "");
            FEngPrintf(PackageName, kRankObject, "%s", "");
            ShowPing(nullptr);
        }
        Players.Refresh(false);
        UpdateButtonStates(false);
        FEngShow(PackageName, OL_ROOM_INFO_PANEL);
        return;
    }
    if (!popup)
    {
        FEngShowByName(PackageName, kPrivateGroup);
        FEngHideByName(PackageName, kPanelGroup);
    }
    FEngSetStringLabelByName(PackageName, "Inivite_text", OL_ROOM_OPEN_SLOT);
    Players.Refresh(false);
    // This path does not reach UpdateButtonStates, so the button is set here. An open slot is not
    // the button row, hence no highlighted case.
    if (!IsHost())
        FEngSetScriptByName(PackageName, kButton, LocalReady() ? "Ready" : "UnHighlight", true);
    else if (StartEnabled)
        FEngSetScriptByName(PackageName, kButton, "UnHighlight", true);
    else
    {
        FEngSetScriptByName(PackageName, kButton, "GreyedOut", true);
        FEngSetScriptByName(PackageName, kButtonLight, "UnHighlight", true);
    }
    FEngHide(PackageName, OL_ROOM_INFO_PANEL);
}

// Brings the button in line with the role, the ready bit, StartEnabled and the selected row. An
// open child leaves it untouched, so ChildOpen must be cleared before a call that is meant to
// show. With dim the room is darkened instead, even under a child.
void UIOLGameRoom::UpdateButtonStates(bool dim)
{
    if (dim)
    {
        FEngSetScript(PackageName, OL_ROOM_ROOT, "DIM", true);
        for (int n = 1; n <= OL_ROOM_PLAYERS; n++)
        {
            NumberedScript(PackageName, "Player_Name_%d", n, "hide");
            NumberedScript(PackageName, "Ready_Indicator_%d", n, "hide");
            NumberedScript(PackageName, "STATUS_%d", n, "Hide");
        }
        if (Players.CurrentRow != nullptr)
            Players.CurrentRow->SetScript(Players.CurrentRow->UnHighlightScript, nullptr);
        for (const char *object : {kButton, kButtonLight, "Button_Highlight"})
            FEngSetScriptByName(PackageName, object, "Dim", true);
        return;
    }
    if (ChildOpen)
        return;
    if (!IsHost())
    {
        if (LocalReady())
            ScriptOnce(PackageName, kButton, "Ready");
        else if (OnButtonRow())
            ScriptOnce(PackageName, kButton, "Highlight");
        else
            FEngSetScriptByName(PackageName, kButton, "UnHighlight", true);
    }
    else if (!StartEnabled)
    {
        FEngSetScriptByName(PackageName, kButton, "GreyedOut", true);
        FEngSetScriptByName(PackageName, kButtonLight, "UnHighlight", true);
    }
    else if (OnButtonRow())
        ScriptOnce(PackageName, kButton, "Highlight");
    else
        FEngSetScriptByName(PackageName, kButton, "UnHighlight", true);
}

// Starts the race for a host and toggles the ready bit for a client. A host's press is ignored
// during the countdown, and a client cannot take his ready bit back once the start has been
// requested.
void UIOLGameRoom::PressButtonRow()
{
    if (!OnButtonRow())
        return;
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    SysTracePrint(SYS_TRACE_FE, "GAME ROOM: button row pressed (%s)\n", IsHost() ? "host" : "client");
    if (IsHost())
    {
        if (!StartEnabled || CountdownActive)
            return;
        // The host has no ready button of his own, so his bit is set here, ahead of the AllReady
        // question in StartRace.
        lobby.SetReady(true);
        OnlineIcons = 0;
        StartRace();
        return;
    }
    const LobbyGameRecord *game = lobby.GetCurrentGame();
    if (!LocalReady())
    {
        OnlineIcons = 0;
        lobby.SetReady(true);
        // Blocks leaving with the back button even while the lobby does not report the ready bit
        // yet.
        ClientLocked = 1;
    }
    else if (game != nullptr && ((uint32_t)game->SysFlags & kGameStartRequested) == 0)
    {
        lobby.SetReady(false);
        ClientLocked = 0;
    }
}

// Launches when all are ready or a countdown is active. With AllReady 0 it only requests a start;
// the lobby then reports a changed game with the start flag set, and that begins the countdown.
// Any other AllReady result does nothing.
void UIOLGameRoom::StartRace()
{
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    const int allReady = lobby.AllReady();
    if (allReady == 1 || CountdownActive)
    {
        LobbyChat::Get().WithdrawAllInvites();
        // Above 0 the request is under way and OnStartReply follows. 0 is reported as too few
        // racers and also takes the start request back; below 0 is a plain failure. Both failures
        // clear CountdownActive, or the host's next press would be ignored.
        const int result = lobby.Launch(OnStartReply, this, CountdownActive != 0);
        if (result > 0)
        {
            SetOnlineMenuState(OL_STATE_IN_ROOM);
            Dialog = 0;
            ShowDialogMessageLang(PackageName, kDialogPackage, OL_ROOM_TEXT_STARTING);
            // The race must have taken over by then, or TickGiveUp ends the attempt. Ten seconds
            // would add 40000 ticks.
            GiveUpAt = (int32_t)(RealNow() + OL_ROOM_HOST_GIVE_UP_SECONDS * kTicksPerSecond);
            GiveUpArmed = 1;
        }
        else
        {
            FEngHide(PackageName, OL_ROOM_COUNTDOWN_OBJECT);
            if (result == 0)
            {
                lobby.CancelStart(nullptr, nullptr);
                ShowDialogOKLang(PackageName, kDialogPackage, OL_ROOM_TEXT_TOO_FEW);
            }
            else
                ShowDialogOKLang(PackageName, kDialogPackage, OL_ROOM_TEXT_START_FAILED);
            CountdownActive = 0;
        }
        return;
    }
    if (allReady == 0)
    {
        if (lobby.RequestStart(nullptr, nullptr) > 0)
            SetOnlineMenuState(OL_STATE_IN_ROOM);
        else
            ShowDialogOKLang(PackageName, kDialogPackage, OL_ROOM_TEXT_COUNTDOWN_REFUSED);
    }
}

// Only arms the counter; TickCountdown writes the numbers.
void UIOLGameRoom::StartCountdown()
{
    Countdown = OL_ROOM_COUNTDOWN_STEPS;
    CountdownActive = 1;
    FEngShow(PackageName, OL_ROOM_COUNTDOWN_OBJECT);
    InputScriptSignal("olcountdown");
}

// The Flash script is the clock: while it runs nothing happens, and when it has ended the count
// drops by one and the script starts again. A count of 5 would show 4, 3, 2 and 1, then clear the
// text and let the host launch.
void UIOLGameRoom::TickCountdown()
{
    if (!CountdownActive || FEngIsScriptRunning(PackageName, OL_ROOM_COUNTDOWN_OBJECT, "Flash"))
        return;
    if (Countdown > 1)
    {
        Countdown--;
        char text[64];
        FEngSPrintf(text, sizeof(text), GetLanguageString(OL_ROOM_TEXT_COUNTDOWN), Countdown);
        FEngPrintf(PackageName, OL_ROOM_COUNTDOWN_OBJECT, "%s", text);
    }
    else
    {
        FEngPrintf(PackageName, OL_ROOM_COUNTDOWN_OBJECT, "%s", "");
        Countdown--;
        // Clients run the same count for display, but only the host launches, and only at exactly
        // 0.
        if (Countdown == 0 && IsHost())
            StartRace();
    }
    // A failed launch in StartRace has ended the countdown and hidden the object, which must not
    // flash again then.
    if (CountdownActive)
        FEngSetScript(PackageName, OL_ROOM_COUNTDOWN_OBJECT, "Flash", true);
}

// Ends a start that has not led to a race in time. The waiting dialog gives way to one whose OK
// opens the online main screen, and the race manager is stopped.
void UIOLGameRoom::TickGiveUp()
{
    // The race took over (the session leads its set-up, loading and start): nothing to give up.
    if (GiveUpArmed && TheOnlineRaceManager.State >= ONLINE_STATE_SETUP)
        GiveUpArmed = 0;
    // The signed difference also works across a wrap of the clock. With GiveUpAt 5000 and the
    // clock at 4000 it is -1000 and the wait goes on; at 5000 it is 0 and the time is up.
    if (!GiveUpArmed || (int32_t)(RealNow() - (uint32_t)GiveUpAt) < 0)
        return;
    GiveUpArmed = 0;
    if (Dialog != 0)
        Dialog = DismissDialog(Dialog);
    ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, OL_ROOM_GIVE_UP_OK, OL_ROOM_GIVE_UP_OK,
                            OnlineIsHost() ? OL_ROOM_TEXT_HOST_GAVE_UP : OL_ROOM_TEXT_CLIENT_GAVE_UP);
    TheOnlineRaceManager.Stop(true);
}

// With a game, the screen changes only when OnLeaveReply comes. Without one there is no reply to
// wait for, so it changes at once.
void UIOLGameRoom::Leave()
{
    LobbyChat::Get().WithdrawAllInvites();
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    if (lobby.GetCurrentGame() == nullptr)
    {
        FEngSwitchPackage(PackageName, "UI_OLMAIN.fng", nullptr);
        return;
    }
    if (lobby.LeaveGame(OnLeaveReply, this) > 0)
        SetOnlineMenuState(OL_STATE_IN_ROOM);
    else
        ShowDialogOneButtonNoBackLang(PackageName, kDialogPackage, FE_LABEL_OK, FE_MESSAGE_BACK_TO_MAIN_MENU,
                                      OL_ROOM_TEXT_LEAVE_REFUSED);
}

void UIOLGameRoom::ShowLeaveQuestion()
{
    ShowDialogTwoButtonNoBackLang(PackageName, kDialogPackage, 0x0639u, 0x541389E5u, OL_ROOM_LEAVE, 0, 0,
                                  IsHost() ? OL_ROOM_TEXT_LEAVE_HOST : OL_ROOM_TEXT_LEAVE_CLIENT);
}

// Children lie over the room and are popped first. A game still held is left through the lobby.
// After HandOver the menu state is OL_STATE_READY_AGAIN, and the race manager has to be stopped as
// well.
void UIOLGameRoom::LeaveNow()
{
    for (const char *child : kChildren)
        if (FEngIsPackageActive(child))
            FEngPopPackage(child);
    if (LobbyGameRoom::Get().GetCurrentGame() != nullptr)
    {
        Leave();
        return;
    }
    if (OnlineMenuState() == OL_STATE_READY_AGAIN)
        TheOnlineRaceManager.Stop(true);
    FEngSwitchPackage(PackageName, "UI_OLMAIN.fng", nullptr);
}

// Null stands for the user in gSelectedUser. A name already listed is not added twice, and its
// accepted flag changes only for null. New names are dropped once the room's player limit or the
// number of rows is reached.
void UIOLGameRoom::AddInvitee(const char *name)
{
    const char *who = name != nullptr ? name : gSelectedUser.Name;
    const uint8_t accepted = gSelectedUser.FlagBit13 == 0 ? 1 : 0;
    for (int i = 0; i < gGameRoomInvites.Count; i++)
        if (std::strcmp(gGameRoomInvites.Names[i], who) == 0)
        {
            if (name == nullptr)
                gGameRoomInvites.Accepted[i] = accepted;
            return;
        }
    if (gGameRoomInvites.Count < TheFEDatabase.User.MaxPlayers && gGameRoomInvites.Count < OL_ROOM_PLAYERS)
    {
        const int at = gGameRoomInvites.Count++;
        FEngSPrintf(gGameRoomInvites.Names[at], sizeof(gGameRoomInvites.Names[at]), "%s", who);
        gGameRoomInvites.Accepted[at] = accepted;
    }
}

// Does nothing until the car data has come; OL_ROOM_VIEW_CAR does the waiting. The room's control
// mask is 0 while the child is open, and the message that ends the view sets it back to 255.
void UIOLGameRoom::OpenViewCar(PlayerScrollerDatum *item)
{
    if (item == nullptr || !item->CarReceived)
        return;
    ChildOpen = 1;
    RefreshOnReturn = 1;
    gOnlineViewedCar = &item->Car;
    FEngSPrintf(gGameRoomSelectedName, sizeof(gGameRoomSelectedName), "%s", item->Name);
    if (FEHighlightGroup *row = Players.RowOfEntry(item))
        row->SetScript(row->UnHighlightScript, nullptr);
    HelpLabel = OL_VIEWER_ARGUMENT;
    OnlineIcons = 0;
    FEngSetPackageControlMask(PackageName, 0);
    FEngPushChildPackage(OL_VIEW_CAR_PACKAGE, PackageName, 255, nullptr);
}

void UIOLGameRoom::ShowGameGone(uint32_t text)
{
    if (TextInput != nullptr)
        EndTextInput();
    ShowDialogOneButtonLang(PackageName, kDialogPackage, FE_LABEL_OK, OL_ROOM_LEAVE, OL_ROOM_LEAVE, text);
    SetDismissedByOtherDialogMsg(OL_ROOM_LEAVE);
}

// Closed and left end the room, play prepares the race manager, and changed redraws the list and
// steers the countdown. The game may be null: play then goes on without racers and changed does
// nothing.
void UIOLGameRoom::OnRoomEvent(int event, const LobbyGameRecord *game, void *context)
{
    UIOLGameRoom *self = Live(context);
    if (self == nullptr)
        return;
    if (event != kGameNotifyChanged)
        SysTracePrint(SYS_TRACE_FE, "GAME ROOM: room event %d\n", event);
    switch (event)
    {
    case kGameNotifyClosed:
    case kGameNotifyLeft:
        self->ShowGameGone(event == kGameNotifyClosed ? OL_ROOM_TEXT_GAME_GONE : OL_ROOM_TEXT_REMOVED);
        break;
    case kGameNotifyPlay:
    {
        if (self->TextInput != nullptr)
            self->EndTextInput();
        OnlineRaceManager &manager = TheOnlineRaceManager;
        // Zeroed, then filled with one byte less than each row holds, so each name ends in a zero.
        char names[OL_ROOM_PLAYERS][ONLINE_RACER_NAME] = {};
        const int count = game != nullptr ? (game->Count < OL_ROOM_PLAYERS ? game->Count : OL_ROOM_PLAYERS) : 0;
        for (int i = 0; i < count; i++)
            std::memcpy(names[i], game->Opponents[i].Name, ONLINE_RACER_NAME - 1);
        manager.SetRacerNames(names, count);
        if (game != nullptr)
        {
            manager.RematchSeed = game->Seed;
            // HandOver runs later, from the queued message, and reads the racer count from here.
            self->PlayerCount = game->Count;
        }
        manager.OnlineKind = TheFEDatabase.User.OnlineRaceKind;
        // A breakaway game starts from no points, under the room's points and time settings.
        if (TheFEDatabase.User.OnlineRaceKind == 8)
        {
            RaceOptions options = TheFEDatabase.GetRaceOptions();
            options.ResetPoints();
            options.SetPointsToWinIndex(TheFEDatabase.User.OnlinePointsIndex);
            options.SetTimeLimitIndex(TheFEDatabase.User.OnlineTimeLimitIndex);
        }
        // Queued for the front end's next pass: the hand-over shuts the lobby down, which must not
        // happen inside the lobby's own delivery of this event.
        FEngQueuePackageMessage(OL_ROOM_RACE_START, self->PackageName, 0);
        break;
    }
    case kGameNotifyChanged:
    {
        if (game == nullptr)
            break;
        self->RefreshPlayers(game, true);
        const bool host = self->IsHost();
        if (((uint32_t)game->SysFlags & kGameStartRequested) != 0)
        {
            // The flag stays set through further changes, and only the first of them may start the
            // countdown.
            if (!self->CountdownActive)
                self->StartCountdown();
            const bool ownReady = self->LocalReady();
            if (host && ownReady)
            {
                ScriptOnce(self->PackageName, kButton, "Dim");
                if (FEHighlightGroup *row = self->Players.GetRow(0))
                    row->SetScript(row->UnHighlightScript, nullptr);
                // RefreshPlayers has just made a new button entry, so it has to be disabled again
                // on each change.
                if (self->Players.EntryHead != nullptr)
                    self->Players.EntryHead->Enabled = 0;
            }
            // If the last racer gets ready during the countdown, the host launches at once. A
            // count below 1 means that TickCountdown has already made its own attempt.
            if (host && ownReady && self->Countdown >= 1 && LobbyGameRoom::Get().AllReady() == 1)
                self->StartRace();
        }
        else if (self->CountdownActive)
        {
            if (!host)
            {
                FEngSetStringLabel(self->PackageName, OL_ROOM_COUNTDOWN_OBJECT, OL_ROOM_TEXT_COUNTDOWN_CANCELLED);
                FEngSetScript(self->PackageName, OL_ROOM_COUNTDOWN_OBJECT, "Flash", true);
            }
            self->Countdown = OL_ROOM_COUNTDOWN_STEPS;
            // Lets a later start request begin a new, full countdown.
            self->CountdownActive = 0;
            FEngHide(self->PackageName, OL_ROOM_COUNTDOWN_OBJECT);
        }
        // Scripted runs hear of the own ready bit once each time the server's record sets it.
        const bool ready = self->LocalReady();
        if (ready && !self->ReadySeen)
        {
            SysTracePrint(SYS_TRACE_FE, "GAME ROOM: own ready bit seen\n");
            InputScriptSignal("olready");
        }
        self->ReadySeen = ready ? 1 : 0;
        break;
    }
    default:
        break;
    }
}

// Swaps the lobby session for the race session. The order matters: the server tuning is loaded
// before the lobby goes down, and the race is set up before the match is entered. HandedOver makes
// a repeated message harmless, as the lobby must not be shut down twice.
void UIOLGameRoom::HandOver()
{
    if (HandedOver)
        return;
    HandedOver = 1;
    SysTracePrint(SYS_TRACE_FE, "GAME ROOM: hand-over to the race as %s, %d racers\n", IsHost() ? "host" : "client",
                  PlayerCount);
    TheOnlineRaceManager.LoadServerTuning(PlayerCount);
    LobbyShutdown(false);
    SetOnlineMenuState(OL_STATE_READY_AGAIN);
    // The race set-up from the game's settings, which both front ends hold (the host made them, a
    // joiner took them on joining): the host's welcome carries its track and laps, and the race
    // loads the track, once the session says so.
    LaunchOnlineRace();
    // The race link under the player's name, as host or client by the game's host flag.
    TheOnlineRaceManager.EnterMatch();
    TheOnlineRaceManager.AddOrUpdateRacer(0, true, LocalName());
    // A host has had his waiting message and give-up time since StartRace; a client gets his here.
    if (!IsHost())
    {
        if (Dialog != 0)
            Dialog = DismissDialog(Dialog);
        ShowDialogMessageLang(PackageName, kDialogPackage, OL_ROOM_TEXT_STARTING);
        GiveUpAt = (int32_t)(RealNow() + OL_ROOM_CLIENT_GIVE_UP_SECONDS * kTicksPerSecond);
        GiveUpArmed = 1;
    }
}

// The common start of the create, leave, start and kick replies: it closes the waiting dialog and
// sets the menu state back. Null means the room is gone, and the caller must stop. Kick has its
// own dialog, so its reply does not close another request's message.
UIOLGameRoom *UIOLGameRoom::Answered(void *context, bool kick)
{
    UIOLGameRoom *self = Live(context);
    if (self == nullptr)
        return nullptr;
    FEDialogHandle &dialog = kick ? self->KickDialog : self->Dialog;
    if (dialog != 0)
        dialog = DismissDialog(dialog);
    SetOnlineMenuState(OL_STATE_ONLINE);
    return self;
}

// On success the host has a game for the first time, so the list is rebuilt and the signal held
// back by the constructor goes out. "invp" leads out of the room, other failures to the main menu.
int UIOLGameRoom::OnCreateReply(const LobbyEvent *reply, void *context)
{
    UIOLGameRoom *self = Answered(context, false);
    if (self == nullptr)
        return 0;
    // A missing event must not read as 0, which means success.
    const uint32_t code = reply != nullptr ? reply->Status : LobbyTag("none");
    SysTracePrint(SYS_TRACE_FE, "GAME ROOM: create answered %08x\n", code);
    if (code == 0)
    {
        self->RefreshPlayers(nullptr, true);
        InputScriptSignal("gameroom");
    }
    else if (code == LobbyTag("invp"))
        ShowDialogOneButtonNoBackLang(self->PackageName, kDialogPackage, FE_LABEL_OK, OL_ROOM_LEAVE,
                                      OL_ROOM_TEXT_NOT_INVITED);
    else
        ShowDialogOneButtonNoBackLang(self->PackageName, kDialogPackage, FE_LABEL_OK, FE_MESSAGE_BACK_TO_MAIN_MENU,
                                      OL_ROOM_TEXT_CREATE_FAILED);
    return 0;
}

// "join" and "ugam" count as having left, so the lobby screen opens as on success. "asta" and
// "lock" are passed over and the player stays in the room; any other code shows the refusal.
int UIOLGameRoom::OnLeaveReply(const LobbyEvent *reply, void *context)
{
    UIOLGameRoom *self = Answered(context, false);
    if (self == nullptr)
        return 0;
    const uint32_t code = reply != nullptr ? reply->Status : LobbyTag("none");
    if (code == 0 || code == LobbyTag("join") || code == LobbyTag("ugam"))
        FEngSwitchPackage(self->PackageName, "PC_OL_Lobby.fng", nullptr);
    else if (code != LobbyTag("asta") && code != LobbyTag("lock"))
        ShowDialogOneButtonNoBackLang(self->PackageName, kDialogPackage, FE_LABEL_OK, FE_MESSAGE_BACK_TO_MAIN_MENU,
                                      OL_ROOM_TEXT_LEAVE_REFUSED);
    return 0;
}

// Success needs nothing more here: the race comes with kGameNotifyPlay.
int UIOLGameRoom::OnStartReply(const LobbyEvent *reply, void *context)
{
    UIOLGameRoom *self = Answered(context, false);
    if (self == nullptr)
        return 0;
    SysTracePrint(SYS_TRACE_FE, "GAME ROOM: start answered %08x\n", reply != nullptr ? reply->Status : 1u);
    if (reply == nullptr || reply->Status != 0)
        ShowDialogOKLang(self->PackageName, kDialogPackage, OL_ROOM_TEXT_START_FAILED);
    return 0;
}

int UIOLGameRoom::OnKickReply(const LobbyEvent *reply, void *context)
{
    UIOLGameRoom *self = Answered(context, true);
    if (self == nullptr)
        return 0;
    if (reply == nullptr || reply->Status != 0)
        ShowDialogOKLang(self->PackageName, kDialogPackage, OL_ROOM_TEXT_KICK_FAILED);
    else
    {
        if (self->Players.CurrentRow != nullptr)
            self->Players.CurrentRow->SetScript(self->Players.CurrentRow->UnHighlightScript, nullptr);
        self->RefreshPlayers(nullptr, true);
    }
    return 0;
}

// Redraws the whole list, whichever player the reply is about; ReadPersona then picks up the new
// data.
int UIOLGameRoom::OnPersonaInfo(const LobbyEvent *, void *context)
{
    if (UIOLGameRoom *self = Live(context))
        self->RefreshPlayers(nullptr, true);
    return 0;
}

// Ends a car or track view. ChildOpen is cleared first, because the refresh leaves the indicators
// and the button alone while it is set.
void UIOLGameRoom::CommonReturn()
{
    ChildOpen = 0;
    FEngSetScript(PackageName, OL_ROOM_ROOT, "UNDIM", true);
    RefreshPlayers(nullptr, false);
    FEngSendMessageToPackage(OL_ROOM_CHILD_RETURNED, PackageName);
    OnlineIcons = 1;
}

// Finishes a chat entry, sending the text only when done is set and something was typed. A
// cancelled entry starts the input guard as well.
void UIOLGameRoom::EndTextInputHandling(bool done)
{
    if (IsLan() || LocalReady())
        OnlineIcons = 0;
    ChildOpen = 0;
    HostPopupOpen = ClientPopupOpen = 0;
    FEngSetScript(PackageName, OL_ROOM_ROOT, "UNDIM", true);
    InputEnded = RealNow();
    InputEverEnded = 1;
    if (done)
    {
        const char *typed = GetTextInputBuffer(this);
        if (typed != nullptr && typed[0] != 0)
        {
            char text[OL_ROOM_CHAT_INPUT_LENGTH + 1];
            FEngSPrintf(text, sizeof(text), "%s", typed);
            LobbyChat::Get().SendMessage(text, PrivateMessage ? gGameRoomSelectedName : nullptr, nullptr, nullptr);
        }
    }
    // Cleared only after sending, since it decides whether the text goes to gGameRoomSelectedName
    // or to the room.
    PrivateMessage = 0;
    if (ChatEntry != nullptr)
        FEngSetStringLabel(PackageName, OL_ROOM_CHAT_ENTRY, OL_ROOM_TEXT_CHAT_PROMPT);
    RefreshPlayers(nullptr, false);
    UpdatePlayerInfo(0);
}

// OL_ROOM_LEAVE works even under an open child. Otherwise an open child lets only the messages
// listed first through to the main switch. Most of those also refresh the list, or leave the room
// if its game has gone.
void UIOLGameRoom::NotificationMessage(uint32_t message, FEObject *, uint32_t, FEPackage *)
{
    LobbyGameRoom &lobby = LobbyGameRoom::Get();
    if (message == OL_ROOM_LEAVE)
    {
        LeaveNow();
        return;
    }
    if (ChildOpen)
    {
        switch (message)
        {
        case OL_ROOM_CAR_CHOSEN:
        case OL_ROOM_CHILD_BACK:
        case OL_ROOM_POPUP_CLOSED:
        case FE_MESSAGE_UNDIM_COMPLETE:
        case 0x427304A6u:
        case 0x67BFA959u:
        case 0x97C1B72Fu:
        case FE_MESSAGE_TEXT_ENTRY_DONE:
        case FE_MESSAGE_TEXT_ENTRY_CANCEL:
        case OL_ROOM_INVITE_CHANGED:
        case OL_ROOM_ADD_INVITEE:
            if (lobby.GetCurrentGame() != nullptr)
                RefreshPlayers(nullptr, false);
            else
            {
                FEngSendMessageToPackage(OL_ROOM_LEAVE, PackageName);
                return;
            }
            break;
        case OL_ROOM_RACE_START:
            break;
        case FE_MESSAGE_TICK:
            // RefreshOnReturn is set together with ChildOpen, so this undims once, on the first
            // tick. The tick then goes on to the main switch, which keeps the countdown and the
            // give-up timer running under a child.
            if (RefreshOnReturn)
            {
                RefreshOnReturn = 0;
                FEngSetScript(PackageName, OL_ROOM_ROOT, "UNDIM", true);
            }
            break;
        default:
            return;
        }
    }

    switch (message)
    {
    case OL_ROOM_VIEW_TRACK:
        HelpLabel = kArgumentTrack;
        ChildOpen = RefreshOnReturn = 1;
        if (Players.CurrentEntry != nullptr)
            Players.DisableItem(Players.CurrentEntry);
        OnlineIcons = 0;
        FEngSetPackageControlMask(PackageName, 0);
        FEngPushChildPackage(OL_VIEW_TRACK_PACKAGE, PackageName, 255, nullptr);
        break;
    case OL_ROOM_VIEW_CAR:
        if (PlayerScrollerDatum *item = Selected())
        {
            if (item->CarReceived)
                OpenViewCar(item);
            else
            {
                // The player can cancel the wait; until then the tick looks for the data and opens
                // the view when it comes.
                Dialog = ShowDialogOneButtonNoBackLang(PackageName, "animating", FE_LABEL_CANCEL,
                                                       OL_ROOM_CANCEL_CAR_WAIT, OL_ROOM_TEXT_WAIT_CAR);
                WaitingForCar = 1;
            }
        }
        break;
    case OL_ROOM_CANCEL_CAR_WAIT:
        if (Dialog != 0)
            Dialog = DismissDialog(Dialog);
        WaitingForCar = 0;
        break;
    case OL_ROOM_PRIVATE_MESSAGE:
        if (InputGuardPassed())
        {
            PrivateMessage = ChildOpen = RefreshOnReturn = 1;
            UpdatePlayerInfo(0);
            BeginTextInput(OL_ROOM_CHAT_ENTRY, 255, "", OL_ROOM_CHAT_INPUT_LENGTH);
        }
        break;
    case OL_ROOM_KICK:
    case OL_ROOM_KICK_LAST:
        if (lobby.Kick(gGameRoomSelectedName, OnKickReply, this) <= 0)
            ShowDialogOKLang(PackageName, kDialogPackage, OL_ROOM_TEXT_KICK_REFUSED, gGameRoomSelectedName);
        else
            KickDialog = ShowDialogMessageLang(PackageName, kDialogPackage, OL_ROOM_TEXT_KICKING, gGameRoomSelectedName);
        break;
    case OL_ROOM_REPORT:
        ShowDialogTwoButtonLang(PackageName, kDialogPackage, OL_ROOM_LABEL_REPORT, FE_LABEL_CANCEL, OL_ROOM_REPORT_YES,
                                OL_ROOM_REPORT_NO, OL_ROOM_REPORT_NO, 0, OL_ROOM_TEXT_REPORT);
        break;
    case OL_ROOM_REPORT_YES:
    {
        // The report's type is the chat box's text (a bounded copy).
        char type[64];
        Chat.WindowText(type, (int)sizeof(type));
        LobbyPersona::Get().ReportPlayer(gGameRoomSelectedName, type, nullptr, nullptr);
        ShowDialogMessageLang(PackageName, "animating", OL_ROOM_TEXT_REPORTING);
        break;
    }
    case OL_ROOM_CAR_CHOSEN:
        FEngSetPackageControlMask(PackageName, 255);
        HelpLabel = kArgumentRoom;
        CommonReturn();
        break;
    case OL_ROOM_CHILD_BACK:
        FEngSetPackageControlMask(PackageName, 255);
        HelpLabel = kArgumentRoom;
        CommonReturn();
        break;
    case OL_ROOM_POPUP_CLOSED:
        // Cleared before UpdatePlayerInfo, which does not switch the groups while a popup flag is
        // set.
        HostPopupOpen = ClientPopupOpen = 0;
        for (uint32_t object : kPopupHidden)
            FEngSetScript(PackageName, object, "Show", true);
        FEngSetScript(PackageName, OL_ROOM_INFO_PANEL, "Show", true);
        UpdatePlayerInfo(0);
        break;
    case OL_ROOM_RACE_START:
        HandOver();
        break;
    case OL_ROOM_PRESS_BUTTON_ROW:
        PressButtonRow();
        break;
    case FE_MESSAGE_PAD_ACCEPT:
    case FE_MESSAGE_BUTTON_PRESSED:
    {
        SysTracePrint(SYS_TRACE_FE, "GAME ROOM: accept on %s\n", OnButtonRow() ? "the button row" : "a player row");
        if (OnButtonRow())
        {
            FEngSendMessageToPackage(OL_ROOM_PRESS_BUTTON_ROW, PackageName);
            break;
        }
        PlayerScrollerDatum *item = Selected();
        // Only another player's row opens a popup. The own row, open slots and rows without a name
        // go on to the chat entry test.
        if (item != nullptr && item->Value != OL_ROOM_OPEN_SLOT && item->Name[0] != 0 &&
            std::strcmp(item->Name, LocalName()) != 0)
        {
            FEngSPrintf(gGameRoomSelectedName, sizeof(gGameRoomSelectedName), "%s", item->Name);
            const bool host = IsHost();
            // Over the room: a package pushed first on the stack is drawn under the room.
            FEngPushChildPackage(host ? OL_GAME_ROOM_HOST_PACKAGE : OL_GAME_ROOM_CLIENT_PACKAGE, PackageName, 255,
                                 nullptr);
            (host ? HostPopupOpen : ClientPopupOpen) = 1;
            for (uint32_t object : kPopupHidden)
                FEngSetScript(PackageName, object, "Hide", true);
            FEngSetScriptByName(PackageName, kPanelGroup, "Hide", true);
            FEngSetScript(PackageName, OL_ROOM_INFO_PANEL, "Hide", true);
        }
        else if (FEngGetCurrentButton(PackageName) == ChatEntry && ChatEntry != nullptr && InputGuardPassed())
        {
            // The null test in the condition matters: without it, having no current button would
            // match a missing chat entry.
            OnlineIcons = 0;
            BeginTextInput(OL_ROOM_CHAT_ENTRY, 255, "", OL_ROOM_CHAT_INPUT_LENGTH);
        }
        break;
    }
    case FE_MESSAGE_PAD_UP:
    case FE_MESSAGE_PAD_DOWN:
        // A player who is ready stays on the button row, where the tick puts him.
        if (LocalReady())
            break;
        if (message == FE_MESSAGE_PAD_UP && OnButtonRow())
            break;
        // Done before the move, while CurrentRow is still the old row; otherwise its light would
        // stay on.
        if (Players.CurrentRow != nullptr)
            Players.CurrentRow->SetScript(Players.CurrentRow->UnHighlightScript, nullptr);
        UpdatePlayerInfo(message == FE_MESSAGE_PAD_UP ? -1 : 1);
        SelectedRow = Players.EntryIndex(Players.CurrentEntry);
        break;
    case FE_MESSAGE_PAD_BACK:
        if (!LocalReady() && !ClientLocked)
            ShowLeaveQuestion();
        break;
    case FE_MESSAGE_MOUSE_NEWS:
    {
        if (!LocalReady())
        {
            const ScrollerDatumNode *before = Players.CurrentEntry;
            Players.HandleMouse();
            if (Players.CurrentEntry != before)
                UpdatePlayerInfo(0);
            if (FEObject *light = FEngFindObjectByName(PackageName, kButtonLight))
                if (FEngIsMouseClickOver(light))
                    FEngSendMessageToPackage(OL_ROOM_PRESS_BUTTON_ROW, PackageName);
        }
        // A click on the chat entry within the guard time goes to the chat box, like a click
        // anywhere else.
        if (ChatEntry != nullptr && FEngIsMouseClickOver(ChatEntry) && InputGuardPassed())
            BeginTextInput(OL_ROOM_CHAT_ENTRY, 255, "", OL_ROOM_CHAT_INPUT_LENGTH);
        else
            Chat.HandleMouse();
        break;
    }
    case FE_MESSAGE_TEXT_ENTRY_DONE:
    case FE_MESSAGE_TEXT_ENTRY_CANCEL:
        EndTextInputHandling(message == FE_MESSAGE_TEXT_ENTRY_DONE);
        break;
    case FE_MESSAGE_PAD_BUTTON1:
        FEngHideByName(PackageName, kPrivateGroup);
        if (OnlineIcons)
        {
            ChildOpen = RefreshOnReturn = 1;
            FEngSetScript(PackageName, OL_ROOM_ROOT, "DIM", true);
        }
        break;
    case 0xC519BFC1u: // PAD_BUTTON2
        if (InputGuardPassed())
            BeginTextInput(OL_ROOM_CHAT_ENTRY, 255, GetLanguageString(OL_ROOM_TEXT_CHAT_PREFILL),
                           OL_ROOM_CHAT_INPUT_LENGTH);
        break;
    case OL_ROOM_ADD_INVITEE:
        AddInvitee(nullptr);
        break;
    case FE_MESSAGE_UNDIM_COMPLETE:
        // The undim script can also end while a car or track view is open, and then the room must
        // stay locked.
        if (!FEngIsPackageActive(OL_VIEW_CAR_PACKAGE) && !FEngIsPackageActive(OL_VIEW_TRACK_PACKAGE))
        {
            ChildOpen = 0;
            // Refreshes under the child skipped the indicators, so they are set again from the
            // record.
            if (const LobbyGameRecord *game = lobby.GetCurrentGame())
                for (int i = 0; i < game->Count && i < OL_ROOM_PLAYERS; i++)
                    NumberedScript(PackageName, "Ready_Indicator_%d", i + 1,
                                   i == 0 || Ready(game->Opponents[i]) ? "Ready" : "Not Ready");
            FEngSetScriptByName(PackageName, kPanelGroup, HostPopupOpen || ClientPopupOpen ? "Hide" : "Show", true);
            UpdatePlayerInfo(0);
        }
        break;
    case FE_MESSAGE_INIT_COMPLETE:
        UpdateMessengerIcons();
        FEngSetScriptByName(PackageName, kButton, "UnHighlight", true);
        break;
    case FE_PAD_LTRIGGER:
        Chat.ScrollUp();
        break;
    case FE_PAD_RTRIGGER:
        Chat.ScrollDown();
        break;
    case FE_MESSAGE_BACK_TO_MAIN_MENU:
        ReturnToMainMenu(PackageName);
        break;
    case OL_ROOM_GIVE_UP_OK:
        FEngSwitchPackage(PackageName, "UI_OLMAIN.fng", nullptr);
        break;
    case FE_MESSAGE_TICK:
        TickCountdown();
        TickGiveUp();
        // Moves a ready player one row up per tick until the button row is reached: from the
        // fourth entry that takes three ticks.
        if (LocalReady() && !OnButtonRow() && Players.CurrentEntry != nullptr)
            Players.SelectPrev();
        if (WaitingForCar)
        {
            PlayerScrollerDatum *item = Selected();
            // The entry is looked up anew each tick because a refresh replaces it. Reaching the
            // button row ends the wait.
            if (item == nullptr)
                WaitingForCar = 0;
            else
            {
                if (!item->CarReceived && LobbyGameRoom::Get().GetCurrentGame() != nullptr)
                    ReadPersona(item, *LobbyGameRoom::Get().GetCurrentGame());
                if (item->CarReceived)
                {
                    WaitingForCar = 0;
                    if (Dialog != 0)
                        Dialog = DismissDialog(Dialog);
                    OpenViewCar(item);
                }
            }
        }
        break;
    default:
        break;
    }
}

MenuScreen *CreateUIOLGameRoom(const FEScreenCreateData *data)
{
    return new ("UIOLGameRoom") UIOLGameRoom(data);
}

// Both room packages share one factory, which is why Live has to look under both names.
void RegisterGameRoomScreens()
{
    static const FEScreenRow kRows[] = {
        {OL_GAME_ROOM_UI_PACKAGE, CreateUIOLGameRoom, 0},
        {OL_GAME_ROOM_PC_PACKAGE, CreateUIOLGameRoom, 0x4400},
        {OL_GAME_ROOM_HOST_PACKAGE, CreateUIOLGameRoomHost, 0},
        {OL_GAME_ROOM_CLIENT_PACKAGE, CreateUIOLGameRoomClient, 0},
    };
    FERegisterScreenRows(kRows, (int)(sizeof(kRows) / sizeof(kRows[0])));
}
