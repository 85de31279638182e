// Fuzz target: what a hostile messenger server sends (replies, roster and
// presence updates, chat messages, invitation events, search results, the
// link's notices) into the roster and the client, between the player's own
// requests, with the clock moving so that requests time out. The roster's
// list and index stay one, the client's message count is the buddies' sum,
// and the temporary contacts never pass their limit.
#include "FuzzNetMemory.h"
#include "fuzz/FuzzCommandList.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/MessengerClient.h"

#include <cstdlib>
#include <string>

static const uint32_t kTags[] = {LobbyTag("+rst"), LobbyTag("+prs"), LobbyTag("+msg"), LobbyTag("+inv"),
                                 LobbyTag("auth"), LobbyTag("addu"), LobbyTag("delu"), LobbyTag("send"),
                                 LobbyTag("user"), LobbyTag("brdc"), LobbyTag("epst"), LobbyTag("ginv"),
                                 LobbyTag("~png"), kLobbyPseudoTag};

static uint32_t sNow;
static uint32_t Clock()
{
    return sNow;
}

static void Check(MessengerClient *client)
{
    NetSortedList *list = RosterList(client->Roster);
    int messages = 0, temporary = 0;
    for (int i = 0; i < NetListCount(list); ++i)
    {
        RosterRecord *record = (RosterRecord *)NetListGet(list, i);
        if (RosterFind(client->Roster, record->Name) != record) std::abort();
        if ((record->Flags & ROSTER_KEEPING) == 0 && record->Buddy == nullptr) std::abort();
        messages += BuddyMessageCount(record->Buddy);
        if (record->Flags & ROSTER_TEMPORARY) ++temporary;
    }
    if (messages != client->MessageCount || temporary > client->TemporaryLimit) std::abort();
}

// The player's own requests, by the choice's low bits, with the body as name or text.
static void Request(MessengerClient *client, int which, const std::string &text)
{
    const char *t = text.c_str();
    switch (which)
    {
    case 0: MessengerAddTemporary(client, t, 0x10); break;
    case 1: MessengerRequestFriend(client, t, nullptr, nullptr); break;
    case 2: MessengerAnswerFriend(client, t, (int)(text.size() % 4), nullptr, nullptr); break;
    case 3: MessengerRemove(client, t, ROSTER_FRIEND | ROSTER_IGNORED | ROSTER_TEMPORARY, nullptr, nullptr); break;
    case 4: MessengerSendMessage(client, t, "hello", nullptr, nullptr); break;
    case 5: MessengerSelect(client, t); MessengerSendToSelected(client, t, 1, nullptr, nullptr); break;
    case 6: MessengerSearch(client, t, nullptr, nullptr); break;
    case 7: MessengerSetPresence(client, (int)(text.size() % 8), (int32_t)text.size(), t, (int)text.size()); break;
    case 8: MessengerAnswerInvite(client, text.empty() ? nullptr : t, (int)(text.size() % 5), nullptr, nullptr); break;
    case 9: BuddyTakeEvents(MessengerFindBuddy(client, t)); break;
    case 10: BuddyNextUnread(MessengerFindBuddy(client, t), 0, 1); BuddyDeleteMessages(MessengerFindBuddy(client, t), 1); break;
    case 11: MessengerIgnore(client, t, nullptr, nullptr); break;
    case 12: MessengerCancelWait(client); break;
    default: MessengerDropTemporary(client, t); break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 14) return 0;
    LobbyChannel *channel = LobbyChannelCreate();
    if (channel == nullptr) return 0;
    MessengerClientSetup setup;
    setup.Channel = channel;
    setup.TemporaryLimit = 3;
    setup.OwnResource = "/fuzz/x";
    MessengerClient *client = MessengerClientCreate(setup);
    if (client == nullptr)
    {
        LobbyChannelDestroy(channel);
        return 0;
    }
    sNow = 1;
    client->Roster->Clock = Clock;
    // Each entry: bit 7 a request of the player (bits 0-3 which), else a
    // server message (bits 0-3 its tag, bit 4 the code "full", bit 5 another
    // failure code, bit 6 a second passing first); the body as given.
    ForEachFuzzCommand(data, size, [&](uint8_t choice, const std::string &body) {
        if (choice & 0x80)
            Request(client, choice & 0x0F, body);
        else
        {
            if (choice & 0x40) sNow += 1000;
            const uint32_t tag = kTags[(choice & 0x0F) % (sizeof(kTags) / sizeof(kTags[0]))];
            uint32_t code = (choice & 0x10) ? (uint32_t)kRosterResultFull : (choice & 0x20) ? LobbyTag("fail") : 0;
            if (tag == kLobbyPseudoTag) code = (choice & 0x10) ? kLobbyLost : kLobbyConnected;
            RosterReceive(client->Roster, tag, code, body.c_str());
        }
        RosterUpdate(client->Roster);
        // What the roster sent is of no interest here: the queue is emptied.
        channel->OutputUsed = channel->OutputSent = 0;
        Check(client);
    });
    MessengerClientDestroy(client);
    LobbyChannelDestroy(channel);
    return 0;
}
