// The 12-byte header in front of every lobby message: a four-character tag,
// a code and the message's total length, each big-endian. The game's lobby
// channel and the lobby server read and write it alike.
#pragma once

#include <cstddef>
#include <cstdint>

struct LobbyMessageHeader
{
    uint8_t tag[4];    // the first character first
    uint8_t code[4];
    uint8_t length[4]; // header and body (and a check value, when there is one)
};
static_assert(sizeof(LobbyMessageHeader) == 12, "lobby message header is 12 bytes");
static_assert(offsetof(LobbyMessageHeader, length) == 8, "lobby message length at offset 8");

constexpr uint32_t kLobbyMessageHeaderSize = 12;
constexpr uint32_t kLobbyMessageMaxLength = 32768;

// A tag as a number, its first character the most significant byte: "auth" -> 0x61757468.
constexpr uint32_t LobbyTag(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

void LobbyMessageHeaderWrite(LobbyMessageHeader *header, uint32_t tag, uint32_t code, uint32_t length);
uint32_t LobbyMessageHeaderTag(const LobbyMessageHeader &header);
uint32_t LobbyMessageHeaderCode(const LobbyMessageHeader &header);
uint32_t LobbyMessageHeaderLength(const LobbyMessageHeader &header);

// Whether a declared total length can be taken: 12 (no body) to 32768.
bool LobbyMessageLengthAccepted(uint32_t length);
