#include "net/lib/LobbyMessageHeader.h"

#include "base/core/BigEndian.h"

static void WriteBigEndian32(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

void LobbyMessageHeaderWrite(LobbyMessageHeader *header, uint32_t tag, uint32_t code, uint32_t length)
{
    WriteBigEndian32(header->tag, tag);
    WriteBigEndian32(header->code, code);
    WriteBigEndian32(header->length, length);
}

uint32_t LobbyMessageHeaderTag(const LobbyMessageHeader &header)
{
    return ReadBigEndianNumber(header.tag, 4);
}

uint32_t LobbyMessageHeaderCode(const LobbyMessageHeader &header)
{
    return ReadBigEndianNumber(header.code, 4);
}

uint32_t LobbyMessageHeaderLength(const LobbyMessageHeader &header)
{
    return ReadBigEndianNumber(header.length, 4);
}

bool LobbyMessageLengthAccepted(uint32_t length)
{
    return length >= kLobbyMessageHeaderSize && length <= kLobbyMessageMaxLength;
}
