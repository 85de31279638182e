// Fuzz target: the lobby client's handling of server messages: a state, a
// tag, a code and a body of any bytes, handed over as the update would, with
// every list slot open so each kind of record is parsed and filed.
#include "FuzzNetMemory.h"
#include "FuzzNetPlayback.h"
#include "net/lib/LobbyClient.h"
#include "net/lib/LobbyMessageHeader.h"

#include <cstring>
#include <vector>

static const uint32_t kStates[] = {LobbyTag("rdir"), LobbyTag("conn"), LobbyTag("skey"), LobbyTag("idle"),
                                   LobbyTag("auth"), LobbyTag("acct")};
static const uint32_t kTags[] = {LobbyTag("@dir"), LobbyTag("~png"), LobbyTag("auth"), LobbyTag("acct"), LobbyTag("snap"),
                                 LobbyTag("pers"), LobbyTag("sele"), LobbyTag("skey"), LobbyTag("+ses"), LobbyTag("+mgm"),
                                 LobbyTag("+msg"), LobbyTag("+who"), LobbyTag("+rom"), LobbyTag("+pop"), LobbyTag("+usr"),
                                 LobbyTag("+uss"), LobbyTag("+ust"), LobbyTag("+usm"), LobbyTag("+rnk"), LobbyTag("+snp"),
                                 LobbyTag("+agm"), LobbyTag("+gam"), LobbyTag("+sst"), LobbyTag("move"), LobbyTag("room"),
                                 LobbyTag("+bud"), LobbyTag("DQUE"), LobbyTag("$rup"), 0xFFFFFFFFu};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1 << 14) return 0;
    FuzzFeedStart(data, 0);
    static LobbyClient *client = nullptr;
    if (client == nullptr)
    {
        client = LobbyClientCreate("VERS=fuzz", nullptr, nullptr);
        if (client == nullptr) return 0;
        for (int slot = 0; slot < kLobbyListSlots; slot++) LobbyClientOpenList(client, slot, nullptr, nullptr);
    }
    LobbyClientReset(client, 0);
    client->State = kStates[data[0] % (sizeof(kStates) / sizeof(kStates[0]))];
    client->SnapshotChannel = 6 + data[1] % 24;
    LobbyClientSend(client, LobbyTag("user"), "PERS=a", nullptr, nullptr);
    // Messages separated by a zero byte, each led by one byte choosing the tag and one the code.
    std::vector<char> text(data + 2, data + size);
    text.push_back(0);
    size_t at = 0;
    while (at + 2 < text.size())
    {
        const uint32_t tag = kTags[(uint8_t)text[at] % (sizeof(kTags) / sizeof(kTags[0]))];
        const uint32_t code = (uint8_t)text[at + 1] < 200 ? 0 : LobbyTag("auth");
        const char *body = text.data() + at + 2;
        const size_t length = std::strlen(body);
        if (client->State == LobbyTag("offl")) client->State = LobbyTag("idle");
        LobbyClientHandleMessage(client, tag, code, body, (int)length);
        at += 2 + length + 1;
    }
    return 0;
}
