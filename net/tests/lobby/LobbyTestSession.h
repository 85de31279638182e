#pragma once
// A LobbyCore made connected without a server: the connection event is
// raised by hand and the lobby client is put in its idle state, so commands
// go to the client's queue and replies are handed to it directly.
#include "net/lobby/LobbyCore.h"

// Init, Connect and the connection event; the queued "sele" sent and completed.
bool StartTestSession();
// A reply to the oldest request, as if the server had sent it.
void ReplyToOldest(const char (&tag)[5], uint32_t code, const char *body);
void EndTestSession();
// The position-th command queued and not yet sent, or null; how many are queued.
const LobbyCommand *QueuedCommand(int position);
int QueuedCount();
