#pragma once
// The lobby message channel: framed messages (the 12-byte LobbyMessageHeader
// and a body) between the game and the lobby servers over one
// SecureConnection. It connects and reconnects by itself, queues what is sent
// while the link is down, assembles one incoming message at a time and tells
// its reader about the link through two pseudo-messages. The bytes it
// receives and the link's status pass through the recording links, so a
// recorded session plays back without a network.
#include "platform/Socket.h"

#include <cstdint>

struct SecureConnection;

// Pseudo-messages the channel puts in its own input: tag 0xFFFFFFFF, no body.
constexpr uint32_t kLobbyPseudoTag = 0xFFFFFFFFu;
constexpr uint32_t kLobbyConnected = 0xFFFFFFFFu;
constexpr uint32_t kLobbyLost = 0xFEFEFEFEu;

enum
{
    LOBBY_CHANNEL_CREATED = 0,
    LOBBY_CHANNEL_CONNECTING = 2,
    LOBBY_CHANNEL_CONNECTED = 3,
    LOBBY_CHANNEL_CLOSED = 4,
};

constexpr uint32_t kLobbyAttemptMs = 30000;   // an attempt not up by then is restarted

struct LobbyChannel
{
    SecureConnection *Connection;
    PlatformSocketAddress Peer;    // address 0: connect by host name
    uint32_t LocalAddress;         // host order, learned when the link comes up
    uint16_t LocalPort;
    char HostName[64];
    int32_t State;
    uint32_t NextAttempt;          // tick after which a pending attempt is restarted; 0 at once
    uint8_t *Output;
    int32_t OutputCapacity;
    int32_t OutputUsed;
    int32_t OutputSent;
    uint8_t Header[12];
    int32_t Expected;              // total length of the message being received
    int32_t Received;
    uint8_t *Message;              // Expected + 1 bytes (a terminating zero), or null
    int32_t Secure;                // the next connect asks for TLS
    int32_t Lost;                  // an error closed the link; the next update reports it
};

LobbyChannel *LobbyChannelCreate();
void LobbyChannelDestroy(LobbyChannel *channel);
// Starts connecting (host or null keeps the previous name; address in host
// order, 0 to go by name). -1 while the channel still has a connection, else 0.
// The secure flag is cleared: set it after connecting.
int LobbyChannelConnect(LobbyChannel *channel, const char *host, uint32_t address, int port);
int LobbyChannelDisconnect(LobbyChannel *channel);
void LobbyChannelSetSecure(LobbyChannel *channel, int value);
void LobbyChannelUpdate(LobbyChannel *channel);
// Queues one message (length below 0: a text with its terminating zero).
// 0, or -1 when the queue cannot grow or the message would exceed 32768 bytes.
int LobbyChannelSend(LobbyChannel *channel, uint32_t tag, uint32_t code, const void *data, int length);
// The waiting message's tag, code and zero-terminated body (left in place);
// returns the body length, or -1 when none is complete. All outputs null: -1 at once.
int LobbyChannelPeek(LobbyChannel *channel, uint32_t *tag, uint32_t *code, const char **body);
// As peek, then copies at most maximum body bytes and discards the message.
int LobbyChannelRead(LobbyChannel *channel, uint32_t *tag, uint32_t *code, void *destination, int maximum);
// "addr", "ibuf", "ladr", "lprt", "obuf", "port", "secu", "stat"; others 0.
uint32_t LobbyChannelControl(LobbyChannel *channel, uint32_t selector);
