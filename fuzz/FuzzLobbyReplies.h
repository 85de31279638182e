#pragma once
// What the lobby server's fuzz targets check of a handler's output: a stream
// of whole framed messages. Returns their count; aborts on a broken frame or
// one cut short.
#include "net/lib/LobbyFrame.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

inline int CountLobbyReplies(const std::vector<uint8_t> &out)
{
    static LobbyFrameReader reader;
    LobbyFrameReset(&reader);
    int count = 0;
    size_t at = 0;
    while (at < out.size())
    {
        LobbyFrameState state;
        at += LobbyFrameFeed(&reader, out.data() + at, uint32_t(out.size() - at), &state);
        if (state != LOBBY_FRAME_COMPLETE) std::abort();
        ++count;
        LobbyFrameReset(&reader);
    }
    return count;
}
