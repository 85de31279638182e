#pragma once
// The online race's network links over the peer session: the race's records
// leave as the session's messages, its phases become the session's states,
// and the session's passes run in the race's receive and send passes. The
// session is opened with the match's set-up below (the lobby's answers, or
// the boot-to-race settings).

enum
{
    ONLINE_PEER_ADDRESS = 16,
};

struct OnlinePeerSetup
{
    bool Host;
    // The host's address as the lobby lists players ("$" and eight hex digits).
    char HostAddress[ONLINE_PEER_ADDRESS];
    // Host: the players expected; their addresses, or none for any address (slot 0 listens).
    int ExpectedClients;
    char PlayerAddresses[5][ONLINE_PEER_ADDRESS];
    unsigned GamePort;     // 0: the game port
    // The game's AUTH: the connections carry its name, so games never pair.
    char Auth[64];
    bool LobbyRace;
};

extern OnlinePeerSetup TheOnlinePeerSetup;

// Fills the online race's network links with the peer session's.
void InstallOnlinePeerLinks();
// Opens the session with TheOnlinePeerSetup (the race's OpenNetwork); false
// when it is open already or the connections could not be made.
bool OnlinePeerOpen();
