/*
 * Collects one lobby message at a time from a byte stream and builds outgoing ones. The reader
 * first expects just the header; the commit that completes it swaps in the declared length, so the
 * same space-and-commit cycle then gathers the body. Tag, code and body are read straight from the
 * buffer, so they mean something only once a message is complete. A reset must come before the
 * first message and between messages.
 */
#include "net/lib/LobbyFrame.h"

#include <cstring>

void LobbyFrameReset(LobbyFrameReader *reader)
{
    reader->Used = 0;
    reader->Expected = kLobbyMessageHeaderSize;
}

uint8_t *LobbyFrameSpace(const LobbyFrameReader *reader, uint32_t *wanted)
{
    *wanted = reader->Expected > reader->Used ? reader->Expected - reader->Used : 0;
    return const_cast<uint8_t *>(reader->Data) + reader->Used;
}

bool LobbyFrameDone(const LobbyFrameReader *reader)
{
    return reader->Used >= kLobbyMessageHeaderSize && reader->Used == reader->Expected;
}

// A stream that has gone wrong takes nothing more, and nothing reads as done,
// until a reset.
static LobbyFrameState Break(LobbyFrameReader *reader)
{
    reader->Expected = 0;
    return LOBBY_FRAME_BROKEN;
}

LobbyFrameState LobbyFrameCommit(LobbyFrameReader *reader, uint32_t count)
{
    if (reader->Expected == 0) return LOBBY_FRAME_BROKEN;
    // More than was asked for (a read that claims more bytes than its room,
    // or bytes after a complete message) is a broken stream: the count is
    // never added past the message's end, so it cannot run past the buffer.
    uint32_t wanted = 0;
    LobbyFrameSpace(reader, &wanted);
    if (count > wanted) return Break(reader);
    reader->Used += count;
    // The first request is for the header alone, so the count cannot jump past 12 unseen. A
    // header-only message declares 12, leaves the expected length unchanged and completes below.
    if (reader->Used == kLobbyMessageHeaderSize && reader->Expected == kLobbyMessageHeaderSize)
    {
        LobbyMessageHeader header;
        std::memcpy(&header, reader->Data, sizeof(header));
        const uint32_t length = LobbyMessageHeaderLength(header);
        if (!LobbyMessageLengthAccepted(length)) return Break(reader);
        reader->Expected = length;
    }
    if (reader->Used < reader->Expected) return LOBBY_FRAME_PARTIAL;
    // At the greatest length this index is 32768, the buffer's one extra byte.
    reader->Data[reader->Used] = 0;
    return LOBBY_FRAME_COMPLETE;
}

uint32_t LobbyFrameFeed(LobbyFrameReader *reader, const uint8_t *bytes, uint32_t count, LobbyFrameState *state)
{
    uint32_t used = 0;
    *state = LOBBY_FRAME_PARTIAL;
    // With 30 bytes holding a 20-byte message first, the passes take 12 and 8 and return 20; the
    // other 10 wait for a call after the reset. Without that reset, a complete or broken reader
    // takes nothing and reports its state again.
    while (used < count && *state == LOBBY_FRAME_PARTIAL)
    {
        uint32_t wanted = 0;
        uint8_t *space = LobbyFrameSpace(reader, &wanted);
        const uint32_t take = wanted < count - used ? wanted : count - used;
        std::memcpy(space, bytes + used, take);
        used += take;
        *state = LobbyFrameCommit(reader, take);
    }
    return used;
}

uint32_t LobbyFrameTag(const LobbyFrameReader *reader)
{
    LobbyMessageHeader header;
    std::memcpy(&header, reader->Data, sizeof(header));
    return LobbyMessageHeaderTag(header);
}

uint32_t LobbyFrameCode(const LobbyFrameReader *reader)
{
    LobbyMessageHeader header;
    std::memcpy(&header, reader->Data, sizeof(header));
    return LobbyMessageHeaderCode(header);
}

const char *LobbyFrameBody(LobbyFrameReader *reader)
{
    return (const char *)reader->Data + kLobbyMessageHeaderSize;
}

bool LobbyFrameAppend(std::vector<uint8_t> *out, uint32_t tag, uint32_t code, const char *text)
{
    const size_t body = text != nullptr ? std::strlen(text) + 1 : 0;
    // Checked before anything is appended, so a refusal leaves the output untouched. The longest
    // text is 32755 characters plus its zero.
    if (body > kLobbyMessageMaxLength - kLobbyMessageHeaderSize) return false;
    LobbyMessageHeader header;
    LobbyMessageHeaderWrite(&header, tag, code, uint32_t(kLobbyMessageHeaderSize + body));
    const uint8_t *headerBytes = (const uint8_t *)&header;
    out->insert(out->end(), headerBytes, headerBytes + sizeof(header));
    if (body > 0) out->insert(out->end(), (const uint8_t *)text, (const uint8_t *)text + body);
    return true;
}
