#pragma once
// The game's messenger connection. Once the login sequence is online, the
// lobby opens a second channel of its own by TLS to the messenger port that
// the lobby server named in its login answer, makes the roster and the
// client with the game's limits (100 friends, 20 temporary contacts, 50
// ignored users), and logs in as the selected persona with the one-use
// ticket of that answer: the player's password is neither sent again nor
// kept. LobbyCore::Update pumps it; LobbyShutdown closes it.
struct MessengerClient;

enum
{
    LOBBY_MESSENGER_FRIENDS = 100,
    LOBBY_MESSENGER_TEMPORARY = 20,
    LOBBY_MESSENGER_IGNORED = 50,
};

// 0 once the connection is under way (or already open); -1 without a lobby
// login answer holding a ticket and port, or without a selected persona; -2
// when memory is refused.
int LobbyMessengerOpen();
// Sends what is queued (waiting at most a quarter of a second), then drops
// the connection; the server tells the friends that the player went.
void LobbyMessengerClose();
// The messenger client, or null while none is open.
MessengerClient *LobbyMessengerClient();
