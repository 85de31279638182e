// Fuzz target: what a hostile messenger and lobby server send, into the online screens that show
// it: the messenger overlay, the friend dialogue, the search results, the message dialog, the
// complaint screen, the rankings views and the career view, headless over the demo's packages.
// Each input is a list of entries (fuzz/FuzzCommandList.h); the choice byte's low four bits pick
// the step, the others vary it:
//   roster entries (any name, the friend, blocked and request flags from the first byte's low bits)
//   and chat lines with any name and text (built as well-formed records), any raw
//   messenger record under one of the server's tags, a search reply listing any names, the
//   lobby's reply to its oldest request with any body (a ladder request's entries with any names
//   and numbers), any lobby configuration text, a screen opened (the overlay over the lobby, the
//   dialogue, the message dialog, the complaint, a rankings view, the career view of any name),
//   a pad press or a mouse event to an open screen, any text added to the conversation, frames.
// Whatever arrives, the conversation keeps within its history (at most 4095 characters, its
// line count the line feeds it holds, its view inside its lines), the overlay lists at most 100
// users, and the shown dialog's text stays terminated. Each input starts from no screen open and
// a fresh messenger client; the lobby's commands are only queued.
#include "base/MemoryPool.h"
#include "base/core/PrintChannels.h"
#include "fe/online/MessengerUserInfo.h"
#include "fe/online/OnlineChatDialog.h"
#include "fe/online/OnlineMessages.h"
#include "fe/online/OnlineMessenger.h"
#include "fe/online/OnlineScreens.h"
#include "fe/online/RankingsScreens.h"
#include "feng/FEDatabase.h"
#include "feng/FEMessages.h"
#include "feng/FEngine.h"
#include "feng/input/FEPadMessages.h"
#include "feng/screens/FEDialogs.h"
#include "feng/screens/FEngFunctions.h"
#include "feng/screens/ScreenFactory.h"
#include "feng/tests/FEngTestData.h"
#include "tools/FEngPackageWriter.h"
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"
#include "net/lib/MessengerRoster.h"
#include "net/lib/TagFieldValues.h"
#include "net/lobby/LobbyCore.h"
#include "net/lobby/LobbyPersona.h"
#include "net/lobby/LobbyRankings.h"
#include "net/tests/lobby/LobbyTestSession.h"
#include "runstate/FrameClock.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoFrontEndData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kLobby[] = "PC_OL_Lobby.fng";
const char *const kPackages[] = {kLobby,
                                 OL_MESSENGER_OVERLAY_PACKAGE,
                                 OL_FRIEND_DIALOGUE_PACKAGE,
                                 OL_SEARCH_PACKAGE,
                                 OL_FIND_RESULTS_PACKAGE,
                                 OL_MESSAGE_PACKAGE,
                                 OL_FEEDBACK_PACKAGE,
                                 OL_RANKINGS_PACKAGE,
                                 OL_RANKINGS_PERSONAL_PACKAGE,
                                 OL_RANKINGS_OVERALL_PACKAGE,
                                 OL_RANKINGS_MONTHLY_PACKAGE,
                                 OL_VIEW_CAREER_PACKAGE};
constexpr int kPackageCount = (int)(sizeof(kPackages) / sizeof(kPackages[0]));

const uint32_t kPresses[] = {FE_MESSAGE_PAD_UP,     FE_MESSAGE_PAD_DOWN,  FE_MESSAGE_PAD_LEFT,
                             FE_MESSAGE_PAD_RIGHT,  FE_MESSAGE_PAD_ACCEPT, FE_MESSAGE_PAD_BACK,
                             FE_PAD_LTRIGGER,       FE_PAD_RTRIGGER,       FE_MESSAGE_BUTTON_PRESSED,
                             OL_MSG_SEARCH,         FE_DIALOG_OK,          FE_MESSAGE_TICK};
const char *const kRosterTags[] = {"+rst", "+prs", "+msg", "+inv", "user", "addu", "delu", "send", "auth", "epst"};

MessengerClient *sClient = nullptr;
LobbyChannel *sChannel = nullptr;
MessengerClient *FuzzClient()
{
    return sClient;
}

bool Start()
{
    bInitMainPool();
    SysSetPrintChannel(PRINT_CH_ALERT, false);
    InitFrontEndEngine();
    FEScreenClearValues();
    FEResetDialogs();
    static FEngTestFiles files;
    ChunkWriter w;
    for (const char *name : kPackages)
        AddDemoFrontEndPackage(w, name);
    AddDemoDialogPackages(w);
    files.Register(w);
    RegisterOnlineScreens();
    InstallOnlineScreenLinks();
    gOnlineMessengerClient = FuzzClient;
    TheFEDatabase.GameMode = GAME_MODE_ONLINE;
    TheFEDatabase.SetPlayerName("Racer");
    if (!StartTestSession())
        return false;
    std::snprintf(LobbyCore::Get().Client()->Self.Name, 16, "Racer");
    return true;
}

void Frames(int n)
{
    for (int i = 0; i < n; i++)
    {
        TheFrameClock.RealTime4000 += 100;
        FrontEndTick();
        LobbyCore::Get().Update();
    }
}

// A fresh messenger client, connected and logged in, on a channel that never connects.
bool NewClient()
{
    sChannel = LobbyChannelCreate();
    if (sChannel == nullptr)
        return false;
    MessengerClientSetup setup;
    setup.Channel = sChannel;
    setup.OwnResource = "/vx/fuzz";
    sClient = MessengerClientCreate(setup);
    if (sClient == nullptr)
        return false;
    RosterReceive(sClient->Roster, kLobbyPseudoTag, kLobbyConnected, nullptr);
    RosterReceive(sClient->Roster, LobbyTag("auth"), 0, "");
    return true;
}

void DropClient()
{
    MessengerClientDestroy(sClient);
    LobbyChannelDestroy(sChannel);
    sClient = nullptr;
    sChannel = nullptr;
}

// Everything sent so far is taken off the channel, so its room never runs out.
void DrainChannel()
{
    if (sChannel != nullptr)
        sChannel->OutputSent = sChannel->OutputUsed = 0;
}

void CloseEverything()
{
    for (int round = 0; round < 16 && FEngGetFirstActivePackage() != nullptr; round++)
    {
        FEngPopPackage(FEngGetFirstActivePackage()->Name);
        Frames(1);
    }
    if (FEngGetFirstActivePackage() != nullptr)
        std::abort();
    FEResetDialogs();
}

// A name of the input's bytes (at most 80; stops at a zero byte, as the records' texts do).
std::string NameOf(const std::string &body, size_t from = 0)
{
    std::string name = body.size() > from ? body.substr(from, 80) : std::string();
    const size_t zero = name.find('\0');
    return zero == std::string::npos ? name : name.substr(0, zero);
}

// One well-formed field of any text (every character may need escaping).
std::string Field(const char *tag, const std::string &text)
{
    std::vector<char> field(text.size() * 3 + 32, 0);
    TagFieldSetString(field.data(), (int)field.size(), tag, text.c_str());
    return field.data();
}

// The names the input's roster entries and chat lines carried, in order.
std::vector<std::string> sNames;

MessengerBuddy *AnyBuddy(uint8_t pick)
{
    return sNames.empty() ? nullptr : MessengerFindBuddy(sClient, sNames[pick % sNames.size()].c_str());
}

void Open(uint8_t how, const std::string &body)
{
    switch (how % 9)
    {
    case 0: // the overlay over the lobby
        if (!FEngIsPackageActive(kLobby))
            FEngPushPackage(kLobby, nullptr, 1, nullptr);
        Frames(1);
        OpenOnlineMessenger(kLobby);
        break;
    case 1: // a search for the body's name, from the overlay
        std::snprintf(gMessengerSearchName, sizeof(gMessengerSearchName), "%s", NameOf(body).c_str());
        if (FEngIsPackageActive(OL_MESSENGER_OVERLAY_PACKAGE))
            FEngSendMessageToPackage(OL_MSG_SEARCH_NAME, OL_MESSENGER_OVERLAY_PACKAGE);
        break;
    case 2: // the message dialog with a roster user
    case 3: // the complaint about one
        BuildMessengerUserInfo(&gSelectedUser, AnyBuddy(how >> 4));
        if (gSelectedUser.Name[0] == 0)
            std::snprintf(gSelectedUser.Name, sizeof(gSelectedUser.Name), "%s", NameOf(body).c_str());
        FEngPushPackage(how % 9 == 2 ? OL_MESSAGE_PACKAGE : OL_FEEDBACK_PACKAGE, nullptr, 255, nullptr);
        break;
    case 4:
        OpenOnlineRankings(kLobby);
        break;
    case 5:
    case 6:
    case 7:
    {
        const char *views[3] = {OL_RANKINGS_PERSONAL_PACKAGE, OL_RANKINGS_OVERALL_PACKAGE,
                                OL_RANKINGS_MONTHLY_PACKAGE};
        const char *view = views[how % 9 - 5];
        if (!FEngIsPackageActive(view))
            FEngPushPackage(view, nullptr, 1, nullptr);
        break;
    }
    default: // the career view of any name
        SetSelectedUserName(NameOf(body).c_str());
        if (!FEngIsPackageActive(OL_VIEW_CAREER_PACKAGE))
            FEngPushPackage(OL_VIEW_CAREER_PACKAGE, nullptr, 255, nullptr);
        break;
    }
    Frames(2);
}

// The lobby's reply to its oldest request: the body as sent, under the request's own tag, and for
// a ladder request its entries with any names and numbers.
void AnswerLobby(uint8_t choice, const std::string &body)
{
    LobbyCore::Get().Update();
    const LobbyCommand *asked = LobbyCore::Get().InFlight();
    if (asked == nullptr)
        return;
    const uint32_t code = asked->Code;
    const uint32_t status = (choice & 0x40) != 0 ? LobbyTag("fail") : 0;
    if (code == LobbyTag("snap") && (choice & 0x80) != 0)
    {
        const int entries = body.empty() ? 0 : (uint8_t)body[0] % 12;
        char head[64];
        std::snprintf(head, sizeof(head), "CHAN=%d START=0 RANGE=%d", TagFieldReadInt(asked->Body, "CHAN"), entries);
        ReplyToOldest("snap", status, head);
        for (int i = 0; i < entries; i++)
        {
            const size_t at = 1 + (size_t)i * 7;
            auto number = [&](size_t k) { return at + k < body.size() ? (int)(int8_t)body[at + k] * 997 : i; };
            char numbers[96];
            std::snprintf(numbers, sizeof(numbers), "P=%d\nR=%d\nS=%x,%x,%x\n", number(0), number(1), number(2),
                          number(3), number(4));
            const std::string entry = Field("N", NameOf(body, at)) + numbers;
            LobbyClientHandleMessage(LobbyCore::Get().Client(), LobbyTag("+snp"), 0, entry.c_str(), (int)entry.size());
        }
    }
    else
        LobbyClientHandleMessage(LobbyCore::Get().Client(), code, status, body.c_str(), (int)body.size());
    LobbyCore::Get().Update();
}

void Press(uint8_t choice, const std::string &body)
{
    const char *package = kPackages[(choice >> 4) % kPackageCount];
    if (!FEngIsPackageActive(package))
        return;
    const uint32_t message = kPresses[(body.empty() ? 0 : (uint8_t)body[0]) % (sizeof(kPresses) / 4)];
    FEngSendMessageToPackage(message, package);
}

void Mouse(const std::string &body)
{
    auto byte = [&](size_t k) { return k < body.size() ? (uint8_t)body[k] : 0; };
    gFEngMouse = FEngMouseState();
    gFEngMouse.X = byte(0) * 640 / 256;
    gFEngMouse.Y = byte(1) * 480 / 256;
    gFEngMouse.Held[0] = byte(2) & 1;
    gFEngMouse.Clicked[0] = (byte(2) >> 1) & 1;
    gFEngMouse.Wheel = (int8_t)byte(3) % 3;
    gFEngMouse.News = 1;
    Frames(1);
    gFEngMouse = FEngMouseState();
}

void Check()
{
    if (std::memchr(gFECurrentDialog.Text, 0, sizeof(gFECurrentDialog.Text)) == nullptr)
        std::abort();
    if (auto *chat = dynamic_cast<UIOnlineChatDialog *>(FEngFindMenuScreen(OL_MESSAGE_PACKAGE)))
    {
        if (chat->HistoryLength < 0 || chat->HistoryLength > OL_CHAT_HISTORY - 1 || chat->History[chat->HistoryLength] != 0)
            std::abort();
        int feeds = 0;
        for (int i = 0; i < chat->HistoryLength; i++)
            feeds += chat->History[i] == '\n';
        if (feeds != chat->LineCount)
            std::abort();
        if (chat->ViewOffset < OL_CHAT_VIEW_LINES ||
            (chat->ViewOffset > OL_CHAT_VIEW_LINES && chat->ViewOffset > chat->LineCount))
            std::abort();
    }
    if (auto *overlay = dynamic_cast<UIOnlineZJ_Messenger *>(FEngFindMenuScreen(OL_MESSENGER_OVERLAY_PACKAGE)))
        if (overlay->EntryCount > OL_MESSENGER_LIST_MAX || overlay->List.EntryCount > OL_MESSENGER_LIST_MAX)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    if (size > 65536)
        return 0;
    if (!NewClient())
        std::abort();
    LobbyCore::Get().CancelAllCommands();
    LobbyRankings::Get().Reset();
    LobbyPersona::Get().Clear();
    gMessengerRefresh = 0;
    sNames.clear();
    int steps = 0;
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        if (++steps > 200)
            return;
        switch (choice & 15)
        {
        case 0: // a roster entry: any name, any flags
        {
            const uint8_t bits = body.empty() ? 0 : (uint8_t)body[0];
            const uint32_t flags = ((bits & 1) ? ROSTER_FRIEND : 0) | ((bits & 2) ? ROSTER_IGNORED : 0) |
                                   ((bits & 4) ? ROSTER_REQUEST_IN : 0) | ((bits & 8) ? ROSTER_REQUEST_OUT : 0) |
                                   (uint32_t)(bits & 0xF0) << 20;
            sNames.push_back(NameOf(body, 1));
            const std::string record = Field("USER", sNames.back()) + "FLAG=" + std::to_string(flags) + "\n";
            RosterReceive(sClient->Roster, LobbyTag("+rst"), 0, record.c_str());
            break;
        }
        case 1: // a chat line from any name with any text
        {
            const size_t split = body.empty() ? 0 : (uint8_t)body[0] % (body.size() + 1);
            sNames.push_back(NameOf(body.substr(0, split), 1));
            const std::string record =
                Field("USER", sNames.back()) + Field("BODY", body.size() > split ? body.substr(split) : "");
            RosterReceive(sClient->Roster, LobbyTag("+msg"), 0, record.c_str());
            break;
        }
        case 2: // any record under one of the server's tags
        {
            const char *tag = kRosterTags[(choice >> 4) % (sizeof(kRosterTags) / sizeof(kRosterTags[0]))];
            RosterReceive(sClient->Roster, LobbyTag(*(const char(*)[5])tag), (choice & 0x80) ? LobbyTag("fail") : 0,
                          body.c_str());
            break;
        }
        case 3: // the search's reply: up to twenty of the input's names
        {
            char id[32];
            std::snprintf(id, sizeof(id), "ID=%d\n", (int)(choice >> 4));
            std::string record = id;
            for (int n = 0; n < 20 && (size_t)n * 8 < body.size(); n++)
                record += Field(("USER" + std::to_string(n)).c_str(), NameOf(body.substr((size_t)n * 8, 8)));
            RosterReceive(sClient->Roster, LobbyTag("user"), 0, record.c_str());
            break;
        }
        case 4:
            AnswerLobby(choice, body);
            break;
        case 5: // the lobby's configuration (tier points and the like)
            std::snprintf(LobbyCore::Get().Client()->Config, sizeof(LobbyCore::Get().Client()->Config), "%s",
                          body.c_str());
            break;
        case 6:
        case 7:
            Open(choice >> 3, body);
            break;
        case 8:
        case 9:
            Press(choice, body);
            Frames(1);
            break;
        case 10:
            Mouse(body);
            break;
        case 11: // any text added to the conversation, as a typed line or a message is
            if (auto *chat = dynamic_cast<UIOnlineChatDialog *>(FEngFindMenuScreen(OL_MESSAGE_PACKAGE)))
                chat->AppendText(body.c_str());
            break;
        default:
            Frames(1 + (choice >> 4) % 4);
            break;
        }
        DrainChannel();
        Check();
    });
    Frames(2);
    Check();
    CloseEverything();
    LobbyCore::Get().CancelAllCommands();
    gOnlineMessengerClient = FuzzClient;
    DropClient();
    return 0;
}
