#pragma once
// A small TLS client that speaks the lobby's framing, for the server's tests
// and benchmark: it trusts one CA file, checks the server's certificate for
// the address it dials, and gives up on every step after a time limit.
#include <cstdint>

struct LobbyProbeClient;

// Connects and completes the TLS handshake within timeoutMs; null on failure.
LobbyProbeClient *LobbyProbeConnect(const char *caFile, uint32_t address, uint16_t port, int timeoutMs);
// The same from the given local address (host order; 0: any), so that one
// machine's clients may come from many loopback addresses.
LobbyProbeClient *LobbyProbeConnectFrom(const char *caFile, uint32_t from, uint32_t address, uint16_t port,
                                        int timeoutMs);
void LobbyProbeClose(LobbyProbeClient *client);
// Closes at once with a reset (no TLS goodbye, no orderly end of stream), as a
// client that crashes or loses its link would; the server sees the hang-up
// even while it is not reading the connection.
void LobbyProbeAbort(LobbyProbeClient *client);

// Sends one message whose body is text and its terminating zero (none for null).
bool LobbyProbeSend(LobbyProbeClient *client, uint32_t tag, uint32_t code, const char *text);
// Sends bytes as they are (a hand-made or broken frame).
bool LobbyProbeSendRaw(LobbyProbeClient *client, const void *bytes, int count);
// The next message other than a keep-alive, its body as text in body
// (capacity bytes at most); false on time-out, close or a broken frame.
bool LobbyProbeReceive(LobbyProbeClient *client, uint32_t *tag, uint32_t *code, char *body, int capacity);
// Whether the server closes the connection within the time limit; messages
// before the close are skipped, and the keep-alives among them counted into
// keepAlives (when not null).
bool LobbyProbeSeesClose(LobbyProbeClient *client, int *keepAlives);

// For a caller that serves many clients from one thread: the socket to poll,
// and the next message (keep-alives too) without waiting: 1 with the
// message, 0 when none is whole yet, -1 on close or a broken frame.
int LobbyProbeSocket(const LobbyProbeClient *client);
int LobbyProbeTake(LobbyProbeClient *client, uint32_t *tag, uint32_t *code, char *body, int capacity);
