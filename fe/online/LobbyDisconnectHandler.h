#pragma once
// What happens when the lobby connection is lost: every screen is told, the loss is recorded and
// shown to the player at once, or later when the deferred dialog slot is armed (while a race or a
// loading screen runs). It acts once per menu state: the revert flag it sets stops it until the
// menu state changes.
#include <cstdint>

struct LobbyClient;
struct LobbyEvent;

// The loss being handled: kind, the reply's code and the status its text gives; the menu state the
// loss happened in.
struct OnlineDisconnectRecord
{
    int32_t Kind = 0;
    int32_t Code = 0;
    int32_t Status = 0;
    int32_t MenuState = 0;
};
extern OnlineDisconnectRecord gOnlineDisconnectRecord;
// Set by a handled loss (the online main menu then does not start the connection again); cleared
// when the connect sequence connects again.
extern uint8_t gOnlineDisconnectPending;

// The lobby's disconnection callback: the reply supplies the code (its reason) and an optional
// status text, read as a decimal number (0 without one or when it is not a number).
void OnLobbyDisconnect(int kind, const LobbyEvent *reply);
// The deferred slot's callback: reports the recorded loss over the slot's package.
void ShowDeferredDisconnect(void *record);
// The handler in the lobby's lost-handler form (the client is not used).
void OnLobbyLost(LobbyClient *client, const LobbyEvent *event, void *context);
