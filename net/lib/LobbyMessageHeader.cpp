/*
 * Converts the header's three four-byte fields to and from big-endian numbers, independent of the
 * host's byte order, and checks declared lengths.
 */
#include "net/lib/LobbyMessageHeader.h"

#include "base/core/BigEndian.h"

void LobbyMessageHeaderWrite(LobbyMessageHeader *header, uint32_t tag, uint32_t code, uint32_t length)
{
    WriteBigEndianNumber(header->tag, tag, 4);
    WriteBigEndianNumber(header->code, code, 4);
    WriteBigEndianNumber(header->length, length, 4);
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
    // The length counts the header too; a smaller one would put the message's end before bytes
    // already read.
    return length >= kLobbyMessageHeaderSize && length <= kLobbyMessageMaxLength;
}
