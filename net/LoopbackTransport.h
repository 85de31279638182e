#pragma once
// STAND-IN: the network layer's peer connections replace this loopback; until then messages stay on this machine.
// The loopback transport: what the race sends lands in an outbox that tests
// read, and messages that tests post arrive in the next receive pass.
#include <cstdint>

enum
{
    LOOPBACK_MAX_MESSAGE = 2048,
    LOOPBACK_MAX_MESSAGES = 64,
};

struct LoopbackMessage
{
    int32_t MessageId;
    int32_t Sender;
    int32_t Bits;
    uint8_t Reliable;
    float Stamp;          // world seconds the sender stamped
    uint8_t Data[LOOPBACK_MAX_MESSAGE];
};

struct LoopbackTransport
{
    LoopbackMessage Outbox[LOOPBACK_MAX_MESSAGES];
    int32_t OutboxCount;
    LoopbackMessage Inbox[LOOPBACK_MAX_MESSAGES];
    int32_t InboxCount;
    uint8_t LobbyResults[1024];
    int32_t LobbyResultsBytes;
    int32_t HostConnections;
    int32_t ClientConnections;
    uint8_t Host;
    uint8_t LobbyRace;
    uint8_t DroppedUnready;
    uint8_t LeftMatch;
    const char *LobbySettings[8][2];   // field, value

    // Empties both boxes and the connection state.
    void Reset();
    // Queues a message for the next receive pass; false when the inbox is full or it is too long.
    bool Post(int messageId, int sender, const uint8_t *data, int bits, float stamp);
};

extern LoopbackTransport TheLoopbackTransport;

// Installs the loopback as the online race's network links.
void InstallLoopbackTransport();
