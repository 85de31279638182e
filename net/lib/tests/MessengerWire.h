#pragma once
// What a messenger roster queued on a channel that never connected: the
// commands in order with their bodies, read from the channel's output and
// then taken out of it.
#include "net/lib/LobbyChannel.h"
#include "net/lib/LobbyMessageHeader.h"
#include "net/lib/TagFieldRecord.h"
#include "net/lib/TagFieldValues.h"

#include <cstring>

#include <string>
#include <vector>

struct WireMessage
{
    std::string Command;
    std::string Body;

    std::string Field(const char *name) const
    {
        char text[512];
        TagFieldReadText(Body.c_str(), name, text, (int)sizeof(text));
        return text;
    }
    bool Has(const char *name) const { return TagFieldFind(Body.c_str(), name) != nullptr; }
};

inline std::vector<WireMessage> TakeSent(LobbyChannel *channel)
{
    std::vector<WireMessage> out;
    int at = channel->OutputSent;
    while (at + (int)kLobbyMessageHeaderSize <= channel->OutputUsed)
    {
        const LobbyMessageHeader &h = *(const LobbyMessageHeader *)(channel->Output + at);
        const uint32_t length = LobbyMessageHeaderLength(h);
        const uint32_t tag = LobbyMessageHeaderTag(h);
        WireMessage m;
        for (int shift = 24; shift >= 0; shift -= 8) m.Command += (char)((tag >> shift) & 0xFF);
        const char *body = (const char *)channel->Output + at + kLobbyMessageHeaderSize;
        m.Body.assign(body, strnlen(body, length - kLobbyMessageHeaderSize));
        out.push_back(m);
        at += (int)length;
    }
    channel->OutputUsed = channel->OutputSent = 0;
    return out;
}
