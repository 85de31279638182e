// Fuzz target: the lobby channel's framing of what a lobby server sends, in
// pieces of any size: headers, declared lengths from 0 to 2^32 - 1, bodies
// cut anywhere, and the link ending mid-message; a read may claim more bytes
// than it had room for, which must end the link rather than be taken.
#include "FuzzNetMemory.h"
#include "FuzzNetPlayback.h"
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16) return 0;
    FuzzFeedStart(data, size, true);
    LobbyChannel *channel = LobbyChannelCreate();
    if (channel == nullptr) return 0;
    LobbyChannelConnect(channel, "lobby", 0x7F000001u, 20991);
    for (int step = 0; step < 4096 && gFuzzFeed.At < gFuzzFeed.Size; step++)
    {
        uint32_t tag = 0, code = 0;
        const char *body = nullptr;
        const int length = LobbyChannelPeek(channel, &tag, &code, &body);
        if (length < 0) continue;
        if (length > (int)(kLobbyMessageMaxLength - kLobbyMessageHeaderSize) || body == nullptr || body[length] != 0)
            std::abort();
        if (tag == kLobbyPseudoTag && length != 0) std::abort();
        // A keep-alive answer carries the body back while the message is still held.
        if (step % 7 == 0) LobbyChannelSend(channel, LobbyTag("~png"), 0, body, length);
        LobbyChannelRead(channel, nullptr, nullptr, nullptr, 0);
    }
    LobbyChannelDestroy(channel);
    return 0;
}
